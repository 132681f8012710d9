#include "platform/web/data_sync.h"

#include <emscripten.h>

namespace {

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
        });
    };
    run();
});

}  // namespace

namespace platform {

void sync_data_folder() { web_sync_data(); }

}  // namespace platform
