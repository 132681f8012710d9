/*
 * Turns a media path into a streamed answer: the route passes what follows /media/ to serve_media,
 * which looks it up in the MediaLibrary, opens the file and hands stream_body a function that
 * reads from it.
 */
#include "media.h"

#include <fstream>
#include <memory>

#include <httplib.h>

#include "json_reply.h"
#include "server_context.h"
#include "streamed_body.h"

void serve_media(const httplib::Request& request, httplib::Response& response, ServerContext& context,
                 const std::string& name, const BodyFaults& faults) {
    const MediaLibrary::Result found = context.media.find(name);
    if (found.lookup == MediaLibrary::Lookup::bad_name) {
        reply_error(response, 400, "not a media file name");
        return;
    }
    if (found.lookup == MediaLibrary::Lookup::missing) {
        reply_error(response, 404, "no such media file");
        return;
    }

    // Shared with the lambda below, so the file stays open for as long as the reader exists.
    auto file = std::make_shared<std::ifstream>(found.file, std::ios::binary);
    if (!*file) {
        reply_error(response, 404, "no such media file");
        return;
    }
    ByteSource source = [file](size_t offset, char* out, size_t length) {
        // A read past the end sets failbit, and seekg does nothing until it is cleared.
        file->clear();
        file->seekg(static_cast<std::streamoff>(offset));
        file->read(out, static_cast<std::streamsize>(length));
        // A short read counts as a failure, for instance when the file shrank after find took its
        // size.
        return file->gcount() == static_cast<std::streamsize>(length);
    };
    stream_body(request, response, found.size, "audio/mpeg", std::move(source), faults, context.stopping);
}

void add_media_routes(httplib::Server& server, ServerContext& context) {
    server.Get("/media/(.*)", [&context](const httplib::Request& request, httplib::Response& response) {
        serve_media(request, response, context, request.matches[1].str(), BodyFaults{});
    });
}
