// The app in a browser: installs the web services and hands the frame loop
// to the page. The page (platform/web/page/) has mounted the data
// folder from IndexedDB before this runs; the content, fonts and music come
// preloaded in the page's file system.
#include <emscripten.h>

#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <memory>
#include <string>

#include "app/pantallas.h"
#include "platform/engine/engine.h"
#include "platform/file_resources.h"
#include "platform/log.h"
#include "platform/sdl/app/script_runner.h"
#include "platform/services.h"
#include "platform/web/fetch_http_client.h"
#include "platform/web/on_demand_audio.h"
#include "platform/web/web_app_install.h"
#include "platform/web/session_credential_store.h"
#include "platform/web/wake_lock_screen_sleep.h"
#include "platform/web/web_app.h"
#include "platform/web/web_apple_sign_in.h"
#include "platform/web/web_clock.h"
#include "platform/web/web_notifications.h"
#include "platform/web/web_preference_store.h"
#include "platform/web/web_social_sdk.h"
#include "platform/web/web_system.h"
#include "ui/selector_hora.h"

namespace {

// Where the page put things (cmake/velunora-web.cmake, page/pre.js).
constexpr const char* kDataDir = "/data";
constexpr const char* kContentDir = "/content";
constexpr const char* kMediaDir = "/media";
constexpr const char* kFontDir = "/fonts";
// The page's ?script=, fetched from its own origin by page/pre.js.
constexpr const char* kScriptFile = "/script/run.script";

// The app's server: the page's ?server= when given, else the page's own
// origin, which serves the app under /app/.
EM_JS(char*, web_api_host, (), {
    var host = new URLSearchParams(location.search).get('server') || location.origin;
    while (host.length && host.charAt(host.length - 1) == "/") host = host.slice(0, -1);
    var size = lengthBytesUTF8(host) + 1;
    var out = _malloc(size);
    stringToUTF8(host, out, size);
    return out;
});

std::string api_host() {
    char* host = web_api_host();
    std::string out = host ? host : "";
    std::free(host);
    return out;
}

// Everything lives for the page's lifetime: the browser runs the loop after
// main() has returned to it.
struct WebRun {
    platform::WebPreferenceStore preferences{std::string(kDataDir) + "/preferences.db"};
    platform::SessionCredentialStore credentials;
    platform::WebClock clock;
    platform::WebSystem system;
    platform::FileResources resources{kContentDir};
    platform::Engine engine;
    platform::FetchHttpClient http{engine};
    platform::WakeLockScreenSleep screen_sleep;
    platform::WebNotifications notifications{clock, "logo.svg"};
    platform::WebSocialSdk social{engine};
    platform::WebAppleSignIn apple_sign_in{engine};
    platform::WebAppInstall app_install{engine};
    SelectorHora time_picker;
    platform::WebApp app{engine, resources};
    // Opened on first use, after SDL has started.
    platform::OnDemandAudio audio{engine, {kMediaDir}};
    platform::ScriptRunner script{std::cout};
};

}  // namespace

int main() {
    setenv("VELUNORA_FONT_DIR", kFontDir, 1);
    // The page's console is the log.
    platform::set_stderr_level(platform::LogLevel::Info);
    auto* run = new WebRun;

    platform::Services& s = platform::services();
    s.engine = &run->engine;
    s.preferences = &run->preferences;
    s.sessions = &run->preferences;
    s.credentials = &run->credentials;
    s.clock = &run->clock;
    s.system = &run->system;
    s.resources = &run->resources;
    s.http = &run->http;
    s.screen_sleep = &run->screen_sleep;
    s.notifications = &run->notifications;
    s.social = &run->social;
    s.apple_sign_in = &run->apple_sign_in;
    s.time_picker = &run->time_picker;
    s.app_install = &run->app_install;
    s.settings.api_host = api_host();
    // The local server stands in for the network at the same address.
    run->social.set_base_url(s.settings.api_host);
    s.settings.data_dir = kDataDir;
    platform::log("the app's server is " + s.settings.api_host);

    std::string error;
    if (!run->app.init(error)) {
        std::cerr << "velunora: " << error << "\n";
        return 1;
    }
    // The browser lets it sound only after a touch.
    s.music = &run->audio;
    s.audio = &run->audio;

    std::error_code ec;
    if (std::filesystem::exists(kScriptFile, ec)) {
        if (run->script.load_file(kScriptFile))
            run->app.set_script(&run->script);
        else
            std::cerr << run->script.error() << std::endl;
    }

    run->app.after_each_frame([run] { run->preferences.flush(); });
    RegistrarPantallas(run->engine);
    run->engine.load_screen(kPantallaInicial);
    run->app.run();
}
