/*
 * Turns the NeverSleep mode into a wanted flag on the page and takes or releases a screen wake
 * lock to match it.
 */
#include "platform/web/wake_lock_screen_sleep.h"

#include <emscripten.h>

namespace {

EM_JS(void, web_wake_lock, (int on), {
    var w = Module.velunoraWake || (Module.velunoraWake = {wanted: false, lock: null, listening: false});
    w.wanted = !!on;
    var take = function() {
        // Also runs on each visibility change, so it skips when a lock is held.
        if (!w.wanted || w.lock || !navigator.wakeLock || document.hidden) return;
        navigator.wakeLock.request('screen').then(function(lock) {
            w.lock = lock;
            lock.addEventListener('release', function() { if (w.lock === lock) w.lock = null; });
            // The request is asynchronous: if the mode changed meanwhile, there was no lock yet to
            // release, so it is released here.
            if (!w.wanted) { lock.release(); }
        }).catch(function(e) { console.warn('velunora: no wake lock: ' + e); });
    };
    if (!w.listening) {
        w.listening = true;
        document.addEventListener('visibilitychange', take);
    }
    if (w.wanted) take();
    else if (w.lock) { var l = w.lock; w.lock = null; l.release(); }
});

}  // namespace

namespace platform {

void WakeLockScreenSleep::set_mode(Mode mode) { web_wake_lock(mode == Mode::NeverSleep ? 1 : 0); }

}  // namespace platform
