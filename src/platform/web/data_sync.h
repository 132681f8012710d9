#pragma once

namespace platform {

// The data folder lives in the page's memory and is kept in the browser's
// IndexedDB: the page mounts it and reads it back before main() runs
// (web_pre.js). This writes what changed since back, in the background; a
// write asked for while one runs starts again once it ends.
void sync_data_folder();

}  // namespace platform
