#pragma once

#include <memory>

#include "platform/http_client.h"

namespace platform {

class Engine;
class LateModule;

// The HTTP client of the late module, made on the first request (which
// loads the module if it is not loaded yet). Without the module every
// request fails, reported like any failed transfer. Main thread, like the
// interface; destroy it before the engine.
class LateHttpClient : public HttpClient {
public:
    LateHttpClient(LateModule& module, Engine& engine);
    ~LateHttpClient() override;
    LateHttpClient(const LateHttpClient&) = delete;
    LateHttpClient& operator=(const LateHttpClient&) = delete;

    std::shared_ptr<HttpTransfer> start(HttpRequest request) override;

private:
    LateModule& module_;
    Engine& engine_;
    std::unique_ptr<HttpClient> client_;
    bool unavailable_ = false;
};

}  // namespace platform
