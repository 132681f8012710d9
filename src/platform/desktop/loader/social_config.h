#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace platform {

// How the desktop reaches the social network.
struct SocialConfig {
    std::string base_url;                // scheme and host of the network, no trailing slash
    std::string client_id = "velunora";  // the app's identifier with the network
    // The browser: a program and its first arguments; the address goes last,
    // as one argument of its own. Empty: the desktop's opener.
    std::vector<std::string> browser;
    // How long a page in the browser may take before its attempt fails.
    std::chrono::milliseconds timeout = std::chrono::minutes(5);
    // Replaces the browser (tests play the user in-process).
    std::function<void(const std::string& url)> open_browser;
};

}  // namespace platform
