/*
 * Forwards requests to the late module's HTTP client, made by the first start(); a failed attempt
 * is remembered, so the module is asked only once.
 */
#include "platform/desktop/loader/late_http_client.h"

#include <utility>

#include "platform/desktop/loader/late_backends.h"
#include "platform/desktop/loader/late_module.h"
#include "platform/engine/engine.h"

namespace platform {

LateHttpClient::LateHttpClient(LateModule& module, Engine& engine) : module_(module), engine_(engine) {}

LateHttpClient::~LateHttpClient() = default;

std::shared_ptr<HttpTransfer> LateHttpClient::start(HttpRequest request) {
    if (!client_ && !unavailable_) {
        if (LateBackends* backends = module_.backends()) client_ = backends->make_http_client(engine_);
        unavailable_ = !client_;
    }
    if (client_) return client_->start(std::move(request));
    // Finished from the queue like a real failure, so no caller sees its
    // completion run inside start().
    auto transfer = std::make_shared<HttpTransfer>();
    // The lambda shares ownership of the transfer, so it still exists when the queue gets here
    // even if the caller has dropped the returned pointer.
    engine_.post([transfer] {
        HttpResult result;
        result.error = "the network backend is not available";
        transfer->finish(std::move(result));
    });
    return transfer;
}

}  // namespace platform
