#include "range_scope.h"

#include <httplib.h>

#include "byte_ranges.h"

void add_range_scope(httplib::Server& server) {
    server.set_pre_routing_handler([](const httplib::Request& request, httplib::Response&) {
        // The request is the library's own object, handed to us before routing.
        if (!honours_ranges(request.method, request.path)) const_cast<httplib::Request&>(request).ranges.clear();
        return httplib::Server::HandlerResponse::Unhandled;
    });
}
