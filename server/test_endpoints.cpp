/*
 * Registers HTTP routes that give a client predictable material to test against: bodies computed
 * from a byte's position, chosen status codes, and its own request echoed as JSON. The download
 * routes first turn the query into a BodyFaults, and answer 400 instead of streaming when it does
 * not parse. The handlers keep a reference to the ServerContext, so it must outlive the server's
 * routes.
 */
#include "test_endpoints.h"

#include <charconv>
#include <string>

#include <httplib.h>

#include "json_reply.h"
#include "limited_body.h"
#include "media.h"
#include "server_context.h"
#include "streamed_body.h"

using json = nlohmann::ordered_json;

namespace {

constexpr size_t kMebibyte = 1024 * 1024;

// Takes three bytes at a time as a 24-bit number and writes it as four 6-bit digits, with '=' for
// digits that have no input byte. The single byte "M" (0x4d) becomes 0x4d0000, whose digits 19 and
// 16 give "TQ==".
std::string base64(const std::string& bytes) {
    static const char* alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    for (size_t i = 0; i < bytes.size(); i += 3) {
        // The cast to uint8_t matters where char is signed: a byte from 0x80 up would otherwise
        // extend its sign over the other bits of the chunk.
        uint32_t chunk = static_cast<uint8_t>(bytes[i]) << 16;
        if (i + 1 < bytes.size()) chunk |= static_cast<uint8_t>(bytes[i + 1]) << 8;
        if (i + 2 < bytes.size()) chunk |= static_cast<uint8_t>(bytes[i + 2]);
        out += alphabet[(chunk >> 18) & 63];
        out += alphabet[(chunk >> 12) & 63];
        out += i + 1 < bytes.size() ? alphabet[(chunk >> 6) & 63] : '=';
        out += i + 2 < bytes.size() ? alphabet[chunk & 63] : '=';
    }
    return out;
}

// The headers as the client sent them; the library adds a few of its own
// (REMOTE_ADDR and the like), which are left out.
json sent_headers(const httplib::Request& request) {
    json headers = json::object();
    for (const auto& [name, value] : request.headers) {
        if (name == "REMOTE_ADDR" || name == "REMOTE_PORT" || name == "LOCAL_ADDR" || name == "LOCAL_PORT") {
            continue;
        }
        // The library keeps a repeated header as separate entries, while a JSON object holds one
        // value per name, so the values are joined with ", ".
        if (headers.contains(name)) headers[name] = headers[name].get<std::string>() + ", " + value;
        else headers[name] = value;
    }
    return headers;
}

void echo(const httplib::Request& request, httplib::Response& response) {
    json query = json::object();
    // A parameter given more than once keeps only the last value visited.
    for (const auto& [name, value] : request.params) query[name] = value;
    // The body goes out twice: as text for easy reading, and in base64 so that a test can compare
    // the exact bytes. body_length counts bytes, not characters.
    reply_json(response, {{"method", request.method},
                          {"path", request.path},
                          {"target", request.target},
                          {"query", query},
                          {"headers", sent_headers(request)},
                          {"body", request.body},
                          {"body_base64", base64(request.body)},
                          {"body_length", request.body.size()}});
}

// On false the 400 answer is already in place and `faults` is untouched, so the caller has only to
// return.
bool faults_of(const httplib::Request& request, httplib::Response& response, BodyFaults& faults) {
    std::string error;
    auto parsed = BodyFaults::from_query(request, error);
    if (!parsed) {
        reply_error(response, 400, error);
        return false;
    }
    faults = *parsed;
    return true;
}

}  // namespace

void add_test_routes(httplib::Server& server, ServerContext& context) {
    server.Get("/test/media/(.*)", [&context](const httplib::Request& request, httplib::Response& response) {
        BodyFaults faults;
        if (faults_of(request, response, faults)) {
            // Validators only when asked for (etag=1), so a test can have a
            // server that offers nothing to resume with.
            serve_media(request, response, context, request.matches[1].str(), faults, false);
        }
    });

    server.Get("/test/big", [&context](const httplib::Request& request, httplib::Response& response) {
        BodyFaults faults;
        if (!faults_of(request, response, faults)) return;
        size_t mebibytes = 1;
        if (request.has_param("mb")) {
            const std::string text = request.get_param_value("mb");
            auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), mebibytes);
            // The whole text must be a number: "8x" stops before the end, and an empty value or
            // "-1" is an error for an unsigned type. The upper limit also keeps the multiplication
            // by kMebibyte small: 4096 gives 4 GiB.
            if (ec != std::errc() || end != text.data() + text.size() || mebibytes < 1 || mebibytes > 4096) {
                reply_error(response, 400, "mb wants a size from 1 to 4096");
                return;
            }
        }
        if (request.has_param("mp3") && request.get_param_value("mp3") != "1") {
            reply_error(response, 400, "mp3 wants 1");
            return;
        }
        if (request.has_param("mp3")) {
            // Silent frames that any MP3 reader plays: a meditation as long as asked.
            ByteSource frames = [](size_t offset, char* out, size_t length) {
                // Each byte depends only on its absolute position, so a range or a resumed
                // download gets the same bytes as the whole body would, and nothing is kept
                // between calls.
                for (size_t i = 0; i < length; ++i) out[i] = static_cast<char>(silent_mp3_byte(offset + i));
                return true;
            };
            // The length is counted in bytes, not frames: 1 MiB holds 2730 whole frames of 384
            // bytes, about 65 seconds of sound, and ends 256 bytes into another.
            stream_body(request, response, mebibytes * kMebibyte, "audio/mpeg", std::move(frames), faults,
                        context.stopping);
            return;
        }
        ByteSource source = [](size_t offset, char* out, size_t length) {
            for (size_t i = 0; i < length; ++i) out[i] = static_cast<char>(big_byte(offset + i));
            return true;
        };
        stream_body(request, response, mebibytes * kMebibyte, "application/octet-stream", std::move(source),
                    faults, context.stopping);
    });

    auto status = [](const httplib::Request& request, httplib::Response& response) {
        // The route's pattern lets through exactly three digits, so stoi can neither fail nor
        // overflow; values such as 000 or 999 are left for the range check.
        const int code = std::stoi(request.matches[1].str());
        if (code < 200 || code > 599) {
            reply_error(response, 400, "status codes from 200 to 599 only");
            return;
        }
        response.status = code;
        // HTTP allows no body with 204 or 304, so these go out with the status alone.
        if (code != 204 && code != 304) {
            response.set_content("estado " + std::to_string(code), "text/plain; charset=utf-8");
        }
    };
    server.Get(R"(/test/status/(\d{3}))", status);
    on_body(server, "POST", R"(/test/status/(\d{3}))", status);

    server.Get("/test/echo", echo);
    on_body(server, "POST", "/test/echo", echo);
    on_body(server, "PUT", "/test/echo", echo);
    on_body(server, "PATCH", "/test/echo", echo);
    on_body(server, "DELETE", "/test/echo", echo);
    server.Options("/test/echo", echo);

    server.Get("/test/registrations", [&context](const httplib::Request&, httplib::Response& response) {
        // Made an array from the start, so that with no registrations the client reads [] and not
        // null.
        json list = json::array();
        for (const auto& r : context.accounts.registrations()) {
            list.push_back({{"user_id", r.user_id},
                            {"appversion", r.app_version},
                            {"app_id", r.app_id},
                            {"tokendevice", r.device}});
        }
        reply_json(response, {{"status", "ok"}, {"data", list}, {"logouts", context.accounts.logouts()}});
    });
}
