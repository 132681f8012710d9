#pragma once

#include <string>

namespace platform {

// What the device tells about itself, and handing an address to it.
class System {
public:
    virtual ~System() = default;
    virtual bool internet_reachable() = 0;
    virtual std::string app_version() = 0;
    virtual std::string device_id() = 0;
    virtual void open_url(const std::string& url) = 0;
};

}  // namespace platform
