#pragma once

namespace httplib {
class Server;
}
struct ServerContext;

// The app's JSON API under /api: the three lists it syncs and the account exchanges.
void add_api_routes(httplib::Server& server, ServerContext& context);
