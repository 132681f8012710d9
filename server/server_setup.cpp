#include "server_setup.h"

#include <exception>

#include <sys/socket.h>

#include "api.h"
#include "json_reply.h"
#include "limited_body.h"
#include "media.h"
#include "push_routes.h"
#include "range_scope.h"
#include "server_context.h"
#include "server_log.h"
#include "social_routes.h"
#include "test_endpoints.h"

namespace {

// Enough workers that stalled test downloads, idle keep-alive connections and
// clients dribbling their headers (each held at most the head deadline) do not
// starve the app's own requests.
constexpr size_t kWorkers = 160;

}  // namespace

void configure_server(httplib::Server& server, ServerContext& context, SocialNetwork& social, bool test_endpoints) {
    server.new_task_queue = [] { return new httplib::ThreadPool(kWorkers); };
    server.set_keep_alive_timeout(2);
    // An app syncing its lists, or a page loading its files, keeps one connection.
    server.set_keep_alive_max_count(1000);
    server.set_payload_max_length(kMaxRequestBody);
    // The library's default also sets SO_REUSEPORT, which would let a second server
    // share a busy port silently instead of failing to start.
    server.set_socket_options([](socket_t sock) {
        int on = 1;
        setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    });

    add_range_scope(server);
    add_api_routes(server, context);
    add_media_routes(server, context);
    add_social_routes(server, social);
    add_push_routes(server, context, test_endpoints);
    if (test_endpoints) add_test_routes(server, context);

    server.set_error_handler([](const httplib::Request&, httplib::Response& response) {
        if (response.body.empty()) reply_error(response, response.status, "no such thing here");
    });
    server.set_exception_handler([](const httplib::Request&, httplib::Response& response, std::exception_ptr) {
        reply_error(response, 500, "internal error");
    });
    // The path only: queries are harmless, but headers (Authorization) and bodies
    // (the access token) stay out of the log.
    server.set_logger([](const httplib::Request& request, const httplib::Response& response) {
        log_line(request.method + " " + request.path + " " + std::to_string(response.status));
    });
}
