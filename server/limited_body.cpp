#include "limited_body.h"

#include "json_reply.h"

void on_body(httplib::Server& server, const std::string& method, const std::string& pattern,
             httplib::Server::Handler handler) {
    auto limited = [handler](const httplib::Request& request, httplib::Response& response,
                             const httplib::ContentReader& reader) {
        std::string body;
        bool too_large = false;
        const bool read = reader([&](const char* data, size_t length) {
            if (body.size() + length > kMaxRequestBody) {
                too_large = true;
                return false;
            }
            body.append(data, length);
            return true;
        });
        if (!read) {
            response.set_header("Connection", "close");
            if (too_large) {
                reply_error(response, 413, "the body is too large");
            } else {
                reply_error(response, 400, "the body could not be read");
            }
            return;
        }
        // The request is the library's own object, handed to us for this call.
        auto& mutable_request = const_cast<httplib::Request&>(request);
        mutable_request.body = std::move(body);
        // As the library does for a body it reads itself.
        if (request.get_header_value("Content-Type").rfind("application/x-www-form-urlencoded", 0) == 0) {
            httplib::detail::parse_query_text(request.body, mutable_request.params);
        }
        handler(request, response);
    };
    // The library takes the reading route whenever a body is expected, the plain
    // one otherwise (a DELETE without one).
    if (method == "POST") server.Post(pattern, limited).Post(pattern, handler);
    else if (method == "PUT") server.Put(pattern, limited).Put(pattern, handler);
    else if (method == "PATCH") server.Patch(pattern, limited).Patch(pattern, handler);
    else if (method == "DELETE") server.Delete(pattern, limited).Delete(pattern, handler);
}
