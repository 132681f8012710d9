/*
 * Writes the data folder to IndexedDB, one sync at a time: a request made during a running sync
 * sets a flag that makes it run once more. Callbacks queued by save_data_folder() are called
 * together when a sync ends with no further request.
 */
#include "platform/web/data_sync.h"

#include <emscripten.h>

#include <utility>
#include <vector>

namespace {

std::vector<std::function<void()>>& waiting() {
    static std::vector<std::function<void()>> w;
    return w;
}

EM_JS(void, web_sync_data, (), {
    if (Module.velunoraSync) {
        Module.velunoraSync.again = true;
        return;
    }
    var run = function() {
        Module.velunoraSync = {again: false};
        FS.syncfs(false, function(err) {
            if (err) console.warn('velunora: the data folder was not saved: ' + err);
            var again = Module.velunoraSync.again;
            Module.velunoraSync = null;
            if (again) run();
            else _velunora_web_data_saved();
        });
    };
    run();
});

}  // namespace

// Nothing left to write: whoever waited for it goes on.
extern "C" EMSCRIPTEN_KEEPALIVE void velunora_web_data_saved() {
    // Taking the list first lets a callback call save_data_folder() without changing the vector
    // this loop walks.
    auto done = std::move(waiting());
    waiting().clear();
    for (auto& f : done)
        if (f) f();
}

namespace platform {

void sync_data_folder() { web_sync_data(); }

void save_data_folder(std::function<void()> done) {
    waiting().push_back(std::move(done));
    web_sync_data();
}

}  // namespace platform
