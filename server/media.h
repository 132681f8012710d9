#pragma once

#include <string>

#include "body_faults.h"

namespace httplib {
class Server;
struct Request;
struct Response;
}
struct ServerContext;

// The meditation audio under /media/ (see MediaLibrary for the accepted names).
void add_media_routes(httplib::Server& server, ServerContext& context);

// Answers with the media file `name`, or 400 / 404; the test downloads reuse it
// with their faults. With `validators`, the answer carries a strong ETag and
// Last-Modified, If-None-Match gets 304 and an If-Range that no longer holds
// gets the whole file.
void serve_media(const httplib::Request& request, httplib::Response& response, ServerContext& context,
                 const std::string& name, const BodyFaults& faults, bool validators);
