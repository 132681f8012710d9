#pragma once

#include <functional>

namespace platform {

// The data folder lives in the page's memory and is kept in the browser's
// IndexedDB: the page mounts it and reads it back before main() runs
// (page/pre.js). This writes what changed since back, in the background; a
// write asked for while one runs starts again once it ends.
void sync_data_folder();

// Writes the folder back now and calls `done` once it, and whatever changed
// while it was written, is in IndexedDB: the page may then be left.
void save_data_folder(std::function<void()> done);

}  // namespace platform
