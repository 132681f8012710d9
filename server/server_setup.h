#pragma once

#include <httplib.h>

struct ServerContext;
class SocialNetwork;

// Every route, limit and handler of the server, on `server`; the test routes
// only when asked for.
void configure_server(httplib::Server& server, ServerContext& context, SocialNetwork& social, bool test_endpoints);
