// velunora-recordatorios: shows the app's pending reminders on the desktop
// at their time, while the app is closed too. The app starts it whenever
// something is pending; the autostart entry starts it at login. It ends by
// itself when nothing is left and the last reminder shown has been closed.
// A click on a reminder starts the app on the same folder, or brings the
// running one forward.
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>

#include "platform/desktop/agent/chime.h"
#include "platform/desktop/agent/dbus_notifier.h"
#include "platform/desktop/agent/reminder_agent.h"
#include "platform/desktop/app/command_line.h"
#include "platform/log.h"

namespace {

// A reminder left open longer than this is no longer waited for.
constexpr std::chrono::hours kLongestOpen{1};

// The app beside this program, on the agent's folder: its single-instance
// guard brings a running app forward instead of opening a second one.
void open_app(const std::string& data_dir) {
    std::error_code ec;
    std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
    const std::string app = (self.parent_path() / "velunora").string();
    gchar* argv[] = {const_cast<gchar*>(app.c_str()), const_cast<gchar*>("--data-dir"),
                     const_cast<gchar*>(data_dir.c_str()), nullptr};
    GError* e = nullptr;
    // Without G_SPAWN_DO_NOT_REAP_CHILD the app is nobody's child to wait for.
    if (g_spawn_async(nullptr, argv, nullptr, G_SPAWN_STDOUT_TO_DEV_NULL, nullptr, nullptr, nullptr, &e)) {
        platform::log("reminders: a click on a reminder opens " + app);
    } else {
        platform::warn("reminders: cannot open " + app + ": " + (e ? e->message : "?"));
        if (e) g_error_free(e);
    }
}

}  // namespace

int main(int argc, char** argv) {
    std::string data_dir, error;
    int ready_fd = -1;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--help") {
            std::cout << "Usage: velunora-recordatorios [--data-dir DIR]\n"
                         "Shows the app's pending reminders at their time, then ends.\n";
            return 0;
        }
        if ((a == "--data-dir" || a == "--ready-fd") && i + 1 < argc) {
            std::string v = argv[++i];
            if (a == "--data-dir")
                data_dir = v;
            else
                ready_fd = std::atoi(v.c_str());
            continue;
        }
        std::cerr << "velunora-recordatorios: unexpected argument " << a << "\n";
        return 2;
    }
    if (data_dir.empty()) data_dir = platform::default_data_dir([](const char* n) { return std::getenv(n); }, error);
    if (data_dir.empty()) {
        std::cerr << "velunora-recordatorios: " << error << "\n";
        return 2;
    }
    std::error_code ec;
    data_dir = std::filesystem::absolute(data_dir, ec).string();
    // A daemon keeps no folder busy.
    if (chdir("/") != 0) return 1;
    platform::set_log_file(data_dir + "/reminders.log");
    platform::DbusNotifier notifier({[data_dir] { open_app(data_dir); },
                                     [](const std::string& file) { platform::play_chime(file); }});
    int status = platform::run_reminder_agent(data_dir, notifier, ready_fd);
    // The last reminder may still be clicked.
    notifier.wait_closed(kLongestOpen);
    return status;
}
