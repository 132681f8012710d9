// The desktop app: parses the command line, installs the desktop services
// and runs the frame loop on the app's screens.
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/desktop/app/command_line.h"
#include "platform/desktop/app/desktop_app.h"
#include "platform/desktop/app/desktop_apple_sign_in.h"
#include "platform/desktop/app/desktop_clock.h"
#include "platform/desktop/app/desktop_system.h"
#include "platform/desktop/app/program_launcher.h"
#include "platform/desktop/app/offline_http_client.h"
#include "platform/desktop/app/local_server.h"
#include "platform/desktop/app/log_setup.h"
#include "platform/desktop/app/single_instance.h"
#include "platform/desktop/loader/late_audio.h"
#include "platform/desktop/loader/late_credential_store.h"
#include "platform/desktop/loader/late_http_client.h"
#include "platform/desktop/loader/late_media_session.h"
#include "platform/desktop/loader/late_module.h"
#include "platform/desktop/notifications/desktop_notifications.h"
#include "platform/desktop/loader/late_social_sdk.h"
#include "platform/sdl/app/script_runner.h"
#include "platform/desktop/loader/sdl_image_library.h"
#include "platform/desktop/loader/sdl_ttf_library.h"
#include "platform/desktop/app/sdl_screen_sleep.h"
#include "platform/desktop/stores/sqlite_preference_store.h"
#include "platform/engine/engine.h"
#include "platform/file_resources.h"
#include "platform/log.h"
#include "platform/services.h"
#include "app/pantallas.h"
#include "shell/services/controlador_notificaciones.h"
#include "ui/selector_hora.h"

namespace {

constexpr int kBadUsage = 2;
constexpr int kFailed = 1;

int usage_error(const std::string& message) {
    std::cerr << "velunora: " << message << "\nTry 'velunora --help'.\n";
    return kBadUsage;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    platform::ParsedCommandLine parsed = platform::parse_command_line(args, [](const char* n) { return std::getenv(n); });
    if (!parsed.ok()) return usage_error(parsed.error);
    const platform::CommandLine& opts = parsed.options;
    if (opts.help) {
        std::cout << platform::usage_text();
        return 0;
    }
    platform::start_log(opts);
    if (opts.list_reminders) {
        if (platform::DesktopNotifications::print_pending(opts.data_dir, std::cout)) return 0;
        std::cerr << "velunora: cannot read the reminders in " << opts.data_dir << "\n";
        return kFailed;
    }

    std::error_code ec;
    std::filesystem::create_directories(opts.data_dir, ec);
    if (!std::filesystem::is_directory(opts.data_dir))
        return usage_error("cannot create the data folder " + opts.data_dir + (ec ? ": " + ec.message() : ""));
    if (!std::filesystem::is_directory(opts.content_dir, ec))
        return usage_error("the content folder " + opts.content_dir + " does not exist");

    // A second start on the same folder brings the first window forward.
    platform::SingleInstance instance(opts.data_dir);
    if (!instance.first()) {
        bool shown = instance.hand_over();
        std::cerr << "velunora: already running on " << opts.data_dir
                  << (shown ? "; its window was brought forward\n" : "; it did not answer\n");
        return shown ? 0 : kFailed;
    }

    // The menu entry starts the app with no --server: when the build's
    // address is this machine and nothing is there, the bundled server
    // stands in for this run, as `make run` does.
    std::unique_ptr<platform::LocalServer> local_server;
    if (std::optional<int> port = platform::LocalServer::port_to_serve(opts, VELUNORA_API_HOST))
        local_server = std::make_unique<platform::LocalServer>(
            platform::LocalServer::binary_beside_executable(), *port,
            (opts.state_dir.empty() ? opts.data_dir : opts.state_dir) + "/server.log");

    // Read before anything starts, so a typo costs no window.
    platform::ScriptRunner script(std::cout);
    if (!opts.script.empty() && !script.load_file(opts.script)) return usage_error(script.error());

    // HTTP, the keyring and audio pull libraries that the first frame does
    // not need: their backends come from a module loaded after it. It
    // outlives every service made from it.
    platform::LateModule late(platform::LateModule::file(platform::LateModule::path_beside_executable()));

    // The services outlive the engine: components may use them while the
    // scene is torn down.
    platform::SqlitePreferenceStore preferences(opts.data_dir + "/preferences.db");
    platform::LateCredentialStore credentials(late);
    platform::DesktopClock clock;
    platform::DesktopSystem system(opts.data_dir, opts.offline);
    platform::FileResources resources(opts.content_dir);
    platform::Engine engine;
    // A scripted run with a fixed frame time repeats, timers included.
    if (opts.fixed_dt) clock.follow_frames(&engine);
    // Tells the engine how a browser it started ended, so it goes before it.
    platform::ProgramLauncher launcher(engine);
    system.set_opener(&launcher, opts.browser);
    // Posts its answers to the engine, so it goes first at exit.
    platform::LateHttpClient http(late, engine);
    // Offline is a device without a network, for every request.
    platform::OfflineHttpClient offline(engine);
    platform::SdlScreenSleep screen_sleep;
    // Headless runs (scripts, tests) leave no agent behind them, nor do runs
    // with VELUNORA_REMINDER_AGENT=0 (the end-to-end tests in a real window).
    const char* agent_setting = std::getenv("VELUNORA_REMINDER_AGENT");
    bool start_agent = !opts.headless && !(agent_setting && std::string(agent_setting) == "0");
    platform::DesktopNotifications notifications(
        {opts.data_dir, start_agent ? platform::DesktopNotifications::agent_beside_executable() : std::string(),
         std::filesystem::absolute(opts.content_dir + "/img/logo.svg").string(), std::string(VELUNORA_MEDIA_DIR) + "/audio",
         std::filesystem::absolute(opts.content_dir + "/img").string()},
        &engine);
    const std::string api_host = opts.server.empty() ? std::string(VELUNORA_API_HOST) : opts.server;
    platform::SocialConfig social_config;
    social_config.base_url = opts.social.empty() ? api_host : opts.social;
    social_config.browser = opts.browser;
    // Uses the HTTP client and the keyring, so it goes before them.
    platform::HttpClient& network = opts.offline ? static_cast<platform::HttpClient&>(offline) : http;
    platform::LateSocialSdk social(late, engine, network, credentials, social_config);
    platform::DesktopAppleSignIn apple_sign_in(engine);
    // The desktop has no time picker of its own: the app's modal stands in.
    SelectorHora time_picker;

    platform::Services& s = platform::services();
    s.engine = &engine;
    s.preferences = &preferences;
    s.sessions = &preferences;
    s.credentials = &credentials;
    s.clock = &clock;
    s.system = &system;
    s.resources = &resources;
    s.http = &network;
    s.screen_sleep = &screen_sleep;
    s.notifications = &notifications;
    s.social = &social;
    s.apple_sign_in = &apple_sign_in;
    s.time_picker = &time_picker;
    s.settings.api_host = api_host;
    s.settings.data_dir = opts.data_dir;

    platform::DesktopAppConfig config;
    config.width = opts.width;
    config.height = opts.height;
    config.headless = opts.headless;
    config.fixed_dt = opts.fixed_dt;
    config.frames = opts.frames;
    config.quit_after = opts.quit_after;
    config.list_nodes = opts.list_nodes;
    if (!opts.state_dir.empty()) config.window_file = opts.state_dir + "/" + platform::kWindowGeometryFile;
    config.size_given = opts.size_given;
    platform::DesktopApp app(engine, resources, config);
    std::string error;
    if (!app.init(error)) {
        std::cerr << "velunora: " << error << "\n";
        return kFailed;
    }
    // After SDL has started, and gone before the app shuts SDL down.
    platform::LateAudio audio(s, late, {VELUNORA_MEDIA_DIR});
    // The desktop's media controls, on the session bus once the module is in.
    platform::LateMediaSession media(late, engine, [&app] { app.bring_forward(); });
    s.media_session = &media;
    script.set_screenshot([&app](const std::string& path) { return app.screenshot(path); });
    app.after_first_frame([&late, &engine, &audio, &notifications, &social, &media] {
        // Reminders left pending by the last run arrive while this one runs;
        // if a damaged file lost them, the settings give them again.
        if (notifications.take_lost()) ControladorNotificaciones::ReponerPerdidas();
        notifications.start_agent_if_pending();
        late.load_in_background([&engine, w = audio.watch(), &audio, &social, &media] {
            // Still on the worker: the picture and font libraries too,
            // before a screen asks for what is not in the disk cache.
            platform::preload_sdl_image();
            platform::preload_sdl_ttf();
            // The output opens on the main thread as soon as the module is
            // in, well before the main menu starts its music.
            engine.post(platform::guarded(w, [&audio] { audio.prepare(); }));
            // A start of the social SDK asked for in the first frame goes through.
            engine.post([&social] { social.module_loaded(); });
            engine.post([&media] { media.module_loaded(); });
        });
    });

    instance.listen([&engine, &app] {
        engine.post([&app] { app.bring_forward(); });
    });

    RegistrarPantallas(engine);
    engine.load_screen(kPantallaInicial);
    int status = app.run(opts.script.empty() ? nullptr : &script);
    instance.stop();
    // Its bus thread posts to the engine; the screens torn down with the
    // engine find no session.
    s.media_session = nullptr;
    media.close();
    // The background load posts to the engine: it ends while the engine is there.
    late.wait();
    return status;
}
