/*
 * Answers each request with a transfer that fails from a posted task, which shares ownership and
 * so keeps the transfer alive until then.
 */
#include "platform/desktop/app/offline_http_client.h"

#include "platform/engine/engine.h"

namespace platform {

std::shared_ptr<HttpTransfer> OfflineHttpClient::start(HttpRequest) {
    auto transfer = std::make_shared<HttpTransfer>();
    engine_.post([transfer] {
        HttpResult result;
        result.error = kError;
        result.unreachable = true;
        transfer->finish(std::move(result));
    });
    return transfer;
}

}  // namespace platform
