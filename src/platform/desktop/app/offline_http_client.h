#pragma once

#include <memory>

#include "platform/http_client.h"

namespace platform {

class Engine;

// What --offline installs: a device without a network. Every transfer fails,
// from the engine's queue like a real failure, and nothing leaves the machine.
class OfflineHttpClient : public HttpClient {
public:
    explicit OfflineHttpClient(Engine& engine) : engine_(engine) {}
    std::shared_ptr<HttpTransfer> start(HttpRequest request) override;

    static constexpr const char* kError = "no network (offline)";

private:
    Engine& engine_;
};

}  // namespace platform
