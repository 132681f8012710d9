#include "media.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <ctime>
#include <memory>
#include <string_view>

#include <httplib.h>

#include "json_reply.h"
#include "server_context.h"
#include "server_log.h"
#include "streamed_body.h"

namespace {

struct OpenFile {
    int fd;
    explicit OpenFile(int descriptor) : fd(descriptor) {}
    ~OpenFile() {
        if (fd >= 0) ::close(fd);
    }
    OpenFile(const OpenFile&) = delete;
    OpenFile& operator=(const OpenFile&) = delete;
};

// What tells one version of a file from another: a strong tag from its size
// and modification time (a file rewritten in place gets another), and the
// time itself as an HTTP date.
struct Validators {
    std::string etag, last_modified;
};

Validators validators_of(const struct stat& info) {
    char tag[64];
    std::snprintf(tag, sizeof tag, "\"%llx-%llx\"", static_cast<unsigned long long>(info.st_size),
                  static_cast<unsigned long long>(info.st_mtim.tv_sec) * 1000000000ull +
                      static_cast<unsigned long long>(info.st_mtim.tv_nsec));
    std::tm utc{};
    gmtime_r(&info.st_mtim.tv_sec, &utc);
    char date[40];
    std::strftime(date, sizeof date, "%a, %d %b %Y %H:%M:%S GMT", &utc);
    return {tag, date};
}

std::string_view trimmed(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

// If-None-Match compares weakly: "W/" is left aside on both sides.
bool none_match_hits(std::string_view list, std::string_view etag) {
    if (trimmed(list) == "*") return true;
    while (!list.empty()) {
        const size_t comma = list.find(',');
        std::string_view tag = trimmed(list.substr(0, comma));
        if (tag.starts_with("W/")) tag.remove_prefix(2);
        if (tag == etag) return true;
        if (comma == std::string_view::npos) break;
        list.remove_prefix(comma + 1);
    }
    return false;
}

// If-Range compares strongly: the very tag, or the very date, of this file.
bool if_range_holds(std::string_view value, const Validators& current) {
    value = trimmed(value);
    if (value.starts_with("\"")) return value == current.etag;
    if (value.starts_with("W/")) return false;
    return value == current.last_modified;
}

}  // namespace

void serve_media(const httplib::Request& request, httplib::Response& response, ServerContext& context,
                 const std::string& name, const BodyFaults& faults, bool validators) {
    const MediaLibrary::Result found = context.media.find(name);
    if (found.lookup == MediaLibrary::Lookup::bad_name) {
        reply_error(response, 400, "not a media file name");
        return;
    }
    if (found.lookup == MediaLibrary::Lookup::missing) {
        reply_error(response, 404, "no such media file");
        return;
    }

    // The size and time are read from the open file, so the tag always
    // names the bytes that go out, even while the file is being replaced.
    auto file = std::make_shared<OpenFile>(::open(found.file.c_str(), O_RDONLY | O_CLOEXEC));
    struct stat info {};
    if (file->fd < 0 || ::fstat(file->fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        reply_error(response, 404, "no such media file");
        return;
    }
    if (validators) {
        const Validators current = validators_of(info);
        response.set_header("ETag", current.etag);
        response.set_header("Last-Modified", current.last_modified);
        if (request.has_header("If-None-Match") &&
            none_match_hits(request.get_header_value("If-None-Match"), current.etag)) {
            response.status = 304;
            return;
        }
        if (request.has_header("Range") && request.has_header("If-Range")) {
            const bool holds = if_range_holds(request.get_header_value("If-Range"), current);
            // What a resuming client asked for, in the log: a part goes on, or starts over.
            log_line("media " + found.file.filename().string() + ": Range " + request.get_header_value("Range") +
                     (holds ? ", If-Range matches" : ", If-Range stale, whole file"));
            if (!holds) const_cast<httplib::Request&>(request).ranges.clear();
        }
    }
    ByteSource source = [file](size_t offset, char* out, size_t length) {
        while (length > 0) {
            const ssize_t n = ::pread(file->fd, out, length, static_cast<off_t>(offset));
            if (n <= 0) return false;
            out += n;
            offset += static_cast<size_t>(n);
            length -= static_cast<size_t>(n);
        }
        return true;
    };
    stream_body(request, response, static_cast<size_t>(info.st_size), "audio/mpeg", std::move(source), faults,
                context.stopping);
}

void add_media_routes(httplib::Server& server, ServerContext& context) {
    server.Get("/media/(.*)", [&context](const httplib::Request& request, httplib::Response& response) {
        BodyFaults pace;
        pace.bytes_per_second = context.media_bytes_per_second;
        serve_media(request, response, context, request.matches[1].str(), pace, true);
    });
}
