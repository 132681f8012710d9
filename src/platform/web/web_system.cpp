#include "platform/web/web_system.h"

#include <emscripten.h>

#include <cstdlib>

#include "platform/engine/engine.h"
#include "platform/log.h"
#include "platform/services.h"

namespace {

EM_JS(int, web_online, (), { return navigator.onLine ? 1 : 0; });

// A random id on the first call, the same one afterwards.
EM_JS(char*, web_device_id, (), {
    var key = 'velunora.device_id';
    var id = null;
    try { id = localStorage.getItem(key); } catch (e) {}
    if (!id) {
        var bytes = new Uint8Array(16);
        crypto.getRandomValues(bytes);
        id = Array.prototype.map.call(bytes, function(b) { return (b + 256).toString(16).slice(1); }).join("");
        try { localStorage.setItem(key, id); } catch (e) {}
    }
    var size = lengthBytesUTF8(id) + 1;
    var out = _malloc(size);
    stringToUTF8(id, out, size);
    return out;
});

EM_JS(void, web_open_url, (const char* url), {
    window.open(UTF8ToString(url), '_blank', 'noopener');
});

}  // namespace

namespace platform {

bool WebSystem::internet_reachable() { return web_online() != 0; }

std::string WebSystem::app_version() { return VELUNORA_VERSION; }

std::string WebSystem::device_id() {
    char* id = web_device_id();
    std::string out = id ? id : "";
    std::free(id);
    return out;
}

void WebSystem::open_url(const std::string& url, OpenResult on_result) {
    // Only web addresses leave the app.
    bool web = url.rfind("https://", 0) == 0 || url.rfind("http://", 0) == 0;
    if (!web) {
        warn("not opening " + url + ": not a web address");
    } else {
        // A tab opened with noopener tells nothing back: it counts as opened.
        web_open_url(url.c_str());
    }
    if (on_result) engine().post([on_result, web] { on_result(web); });
}

}  // namespace platform
