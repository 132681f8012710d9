// velunora-recordatorios: shows the app's pending reminders on the desktop
// at their time, while the app is closed too. The app starts it whenever
// something is pending; the autostart entry starts it at login. It ends by
// itself when nothing is left.
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>

#include "platform/desktop/agent/dbus_notifier.h"
#include "platform/desktop/agent/reminder_agent.h"
#include "platform/desktop/app/command_line.h"
#include "platform/log.h"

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
    platform::DbusNotifier notifier;
    return platform::run_reminder_agent(data_dir, notifier, ready_fd);
}
