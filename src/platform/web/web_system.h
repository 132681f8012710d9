#pragma once

#include <string>

#include "platform/system.h"

namespace platform {

// The browser as the device: reachability from navigator.onLine, a device
// id made once and kept in the page's localStorage, addresses opened in a
// new tab.
class WebSystem : public System {
public:
    bool internet_reachable() override;
    std::string app_version() override;
    std::string device_id() override;
    void open_url(const std::string& url, OpenResult on_result) override;
};

}  // namespace platform
