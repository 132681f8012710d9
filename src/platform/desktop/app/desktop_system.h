#pragma once

#include <string>
#include <vector>

#include "platform/system.h"

namespace platform {

class ProgramLauncher;

// The desktop as the device: reachability is a command-line switch, the
// device id a random number kept in the data folder, and addresses open in
// the user's browser or mail program.
class DesktopSystem : public System {
public:
    DesktopSystem(std::string data_dir, bool offline);

    bool internet_reachable() override { return !offline_; }
    std::string app_version() override;
    std::string device_id() override;
    void open_url(const std::string& url, OpenResult on_result) override;

    // Addresses open with `browser` (a program and its first words, the
    // address going last; empty: xdg-open), started by `launcher`. Without a
    // launcher every address fails to open.
    void set_opener(ProgramLauncher* launcher, std::vector<std::string> browser = {});

    // Only web and mail addresses are handed to the desktop, never files or
    // other schemes a page could smuggle in.
    static bool openable(const std::string& url);

private:
    std::string data_dir_;
    bool offline_;
    std::string device_id_;
    ProgramLauncher* launcher_ = nullptr;
    std::vector<std::string> browser_;
};

}  // namespace platform
