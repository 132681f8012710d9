#pragma once

namespace httplib {
class Server;
}
struct ServerContext;

// /api/push/key and /api/push/subscription, when the server sends pushes;
// with the test routes also /test/clock and /test/push.
void add_push_routes(httplib::Server& server, ServerContext& context, bool test_endpoints);
