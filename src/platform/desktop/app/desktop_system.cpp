/*
 * Answers the app's questions about the device and hands web and mail addresses to an outside
 * program. The device id is read from the data folder on first use, made and stored when it is
 * missing or malformed, then kept in memory. open_url filters an address through openable and
 * passes it to the launcher given to set_opener; until that call every address fails.
 */
#include "platform/desktop/app/desktop_system.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>

#include "platform/desktop/app/program_launcher.h"
#include "platform/engine/engine.h"
#include "platform/log.h"
#include "platform/services.h"

namespace platform {
namespace {

// Accepts just the form random_id makes: 32 hex digits in lower case. A cut-off or upper-case id
// counts as none, and device_id then replaces it.
bool is_hex_id(const std::string& s) {
    if (s.size() != 32) return false;
    for (char c : s)
        if (!std::isxdigit(static_cast<unsigned char>(c)) || std::isupper(static_cast<unsigned char>(c))) return false;
    return true;
}

std::string random_id() {
    std::random_device rd;
    std::string id;
    char buf[9];
    // Four 32-bit draws, each padded to 8 digits, give the 32 characters is_hex_id asks for; a
    // draw of 0x2a becomes 0000002a.
    for (int i = 0; i < 4; ++i) {
        std::snprintf(buf, sizeof buf, "%08x", unsigned(rd()));
        id += buf;
    }
    return id;
}

// Only `s` is lowered, so `prefix` must be given in lower case.
bool starts_with_nocase(const std::string& s, std::string_view prefix) {
    if (s.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(s[i])) != prefix[i]) return false;
    return true;
}

}  // namespace

DesktopSystem::DesktopSystem(std::string data_dir, bool offline) : data_dir_(std::move(data_dir)), offline_(offline) {}

std::string DesktopSystem::app_version() { return VELUNORA_VERSION; }

std::string DesktopSystem::device_id() {
    if (!device_id_.empty()) return device_id_;
    std::filesystem::path file = std::filesystem::path(data_dir_) / "device-id";
    std::string id;
    if (std::ifstream in(file); in) in >> id;
    if (!is_hex_id(id)) {
        id = random_id();
        // Written beside and renamed over, so a crash never leaves half an id.
        std::filesystem::path tmp = file;
        tmp += ".tmp";
        std::ofstream(tmp, std::ios::trunc) << id << "\n";
        std::error_code ec;
        std::filesystem::rename(tmp, file, ec);
        if (ec) warn("cannot store the device id in " + file.string() + ": " + ec.message());
    }
    // Kept even when the rename failed, so the id stays the same for the rest of this run.
    device_id_ = id;
    return id;
}

bool DesktopSystem::openable(const std::string& url) {
    for (char c : url)
        if (static_cast<unsigned char>(c) <= 0x20 || c == 0x7f) return false;
    for (std::string_view scheme : {"http://", "https://"})
        if (starts_with_nocase(url, scheme)) return url.size() > scheme.size();
    return starts_with_nocase(url, "mailto:") && url.size() > 7;
}

void DesktopSystem::set_opener(ProgramLauncher* launcher, std::vector<std::string> browser) {
    launcher_ = launcher;
    browser_ = browser.empty() ? std::vector<std::string>{"xdg-open"} : std::move(browser);
}

void DesktopSystem::open_url(const std::string& url, OpenResult on_result) {
    auto fail = [&](const std::string& why) {
        warn(why);
        // Posted rather than called, so a refusal reaches the caller the same way as a launched
        // program's result.
        if (on_result) engine().post([on_result] { on_result(false); });
    };
    if (!openable(url)) return fail("not opening an address that is not a web or mail address: " + url);
    if (!launcher_) return fail("no way to open " + url);
    // The address is one argument of its own: no shell ever parses it. The
    // opener exits with an error when it finds no browser (xdg-open: 3 or 4).
    std::vector<std::string> words = browser_;
    words.push_back(url);
    std::string error;
    bool started = launcher_->launch(
        words,
        [on_result, program = words[0]](bool ok) {
            if (!ok) warn("the browser " + program + " could not open the page");
            if (on_result) on_result(ok);
        },
        error);
    // The launcher never calls the callback when the start fails, so the failure is reported from
    // here.
    if (!started) fail(error);
}

}  // namespace platform
