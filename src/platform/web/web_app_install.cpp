/*
 * Passes questions about installing and storage from C++ to the browser and brings the answers
 * back. Each question's callback is kept in a map under a number; the number travels through the
 * JavaScript, and an exported C function hands it with the answer to the object the_install points
 * to. That object takes the callback out of its map and posts it to the engine. An answer that
 * comes when no object is registered is dropped.
 */
#include "platform/web/web_app_install.h"

#include <emscripten.h>

#include "platform/engine/engine.h"

namespace {

platform::WebAppInstall* the_install = nullptr;

// clang-format off
EM_JS(void, web_install_listen, (), {
    window.addEventListener('velunora-install-change', function() { _velunora_web_install_changed(); });
});

EM_JS(int, web_install_offered, (), { return window.velunoraInstallPrompt ? 1 : 0; });

// A prompt shows once: the browser offers another one later, if ever.
EM_JS(void, web_install_prompt, (int id), {
    var prompt = window.velunoraInstallPrompt;
    if (!prompt) { _velunora_web_install_done(id, 0); return; }
    window.velunoraInstallPrompt = null;
    prompt.prompt();
    prompt.userChoice.then(function(choice) {
        // Any outcome other than 'accepted', and a failed promise too, reaches the callback as
        // false.
        _velunora_web_install_done(id, choice.outcome === 'accepted' ? 1 : 0);
    }, function() { _velunora_web_install_done(id, 0); });
    _velunora_web_install_changed();
});

// A usage of -1 means no estimate could be had, which keeps that case apart from a site that uses
// 0 bytes.
EM_JS(void, web_storage_estimate, (int id), {
    if (!navigator.storage || !navigator.storage.estimate) { _velunora_web_storage_done(id, -1, 0); return; }
    navigator.storage.estimate().then(function(e) {
        _velunora_web_storage_done(id, e.usage || 0, e.quota || 0);
    }, function() { _velunora_web_storage_done(id, -1, 0); });
});
// clang-format on

}  // namespace

extern "C" {
EMSCRIPTEN_KEEPALIVE void velunora_web_install_changed() {
    if (the_install) the_install->changed();
}
EMSCRIPTEN_KEEPALIVE void velunora_web_install_done(int id, int accepted) {
    if (the_install) the_install->installed(id, accepted != 0);
}
// The byte counts cross as doubles, the JavaScript number type, since a quota can be larger than a
// 32-bit int holds.
EMSCRIPTEN_KEEPALIVE void velunora_web_storage_done(int id, double used, double quota) {
    if (the_install) the_install->stored(id, used, quota);
}
}

namespace platform {

WebAppInstall::WebAppInstall(Engine& engine) : engine_(engine) {
    the_install = this;
    web_install_listen();
}

WebAppInstall::~WebAppInstall() {
    // Cleared only by its owner: a newer object that has taken the pointer keeps it.
    if (the_install == this) the_install = nullptr;
}

bool WebAppInstall::can_install() { return web_install_offered() != 0; }

void WebAppInstall::install(std::function<void(bool)> done) {
    const int id = next_id_++;
    // Stored before the prompt is asked for: with no prompt on offer, the answer comes back inside
    // web_install_prompt itself, and installed() has to find the id by then.
    installs_[id] = std::move(done);
    web_install_prompt(id);
}

void WebAppInstall::set_on_change(std::function<void()> changed) { on_change_ = std::move(changed); }

void WebAppInstall::storage(std::function<void(std::optional<Storage>)> done) {
    // One counter numbers both kinds of question, so an id is never shared between the two maps.
    const int id = next_id_++;
    estimates_[id] = std::move(done);
    web_storage_estimate(id);
}

// The page's events may come in the middle of a frame: the app hears them
// at the next one.
void WebAppInstall::changed() {
    engine_.post([this] {
        if (on_change_) on_change_();
    });
}

void WebAppInstall::installed(int id, bool accepted) {
    auto it = installs_.find(id);
    if (it == installs_.end()) return;
    auto done = std::move(it->second);
    // Out of the map before the callback is posted, so a second answer for the same id finds
    // nothing.
    installs_.erase(it);
    if (done) engine_.post([done = std::move(done), accepted] { done(accepted); });
}

void WebAppInstall::stored(int id, double used, double quota) {
    auto it = estimates_.find(id);
    if (it == estimates_.end()) return;
    auto done = std::move(it->second);
    estimates_.erase(it);
    std::optional<Storage> s;
    // Usage 0 still gives a Storage; only the negative mark leaves the optional empty.
    if (used >= 0) s = Storage{std::int64_t(used), std::int64_t(quota)};
    if (done) engine_.post([done = std::move(done), s] { done(s); });
}

}  // namespace platform
