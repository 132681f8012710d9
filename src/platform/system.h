#pragma once

#include <functional>
#include <string>

namespace platform {

// What the device tells about itself, and handing an address to it.
class System {
public:
    // Whether the address reached a browser (or mail program): false when
    // none could be started or it gave up at once. Told later, on the main
    // thread; a desktop may tell nothing until its opener has ended.
    using OpenResult = std::function<void(bool opened)>;

    virtual ~System() = default;
    virtual bool internet_reachable() = 0;
    virtual std::string app_version() = 0;
    virtual std::string device_id() = 0;
    // `on_result` may be empty.
    virtual void open_url(const std::string& url, OpenResult on_result) = 0;
};

}  // namespace platform
