#include "streamed_body.h"

#include <algorithm>
#include <chrono>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

#include <httplib.h>

#include "connection_socket.h"
#include "json_reply.h"

namespace {

constexpr size_t kChunk = 64 * 1024;
constexpr auto kTick = std::chrono::milliseconds(50);

// What one response has sent so far; the library calls the provider repeatedly.
struct Progress {
    size_t sent = 0;
    bool stalled = false;
    int socket = -1;
    std::vector<char> buffer;
};

// Waits `seconds`, giving up early when the server stops or the client leaves.
bool stall(int seconds, int socket, const std::atomic<bool>& stopping) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (std::chrono::steady_clock::now() < until) {
        if (stopping || (socket >= 0 && peer_gone(socket))) return false;
        std::this_thread::sleep_for(kTick);
    }
    return true;
}

// The HTTP library (0.11) answers a Range request on a body of known length without
// clamping the ranges to it: a range running past the end declares bytes that do
// not exist. So the ranges are made exact here, or dropped when they miss the body;
// the request object is the library's own, not const, so rewriting it is sound.
// Returns how many body bytes the answer carries (for several ranges, the whole
// length, near enough), or nothing when no range fits: the answer is then 416.
std::optional<size_t> settle_ranges(const httplib::Request& request, size_t length) {
    auto& ranges = const_cast<httplib::Request&>(request).ranges;
    if (ranges.empty()) return length;
    httplib::Ranges exact;
    size_t total = 0;
    for (auto [first, last] : ranges) {
        ssize_t start, end;
        if (first < 0) {  // the last `last` bytes
            if (last <= 0 || length == 0) continue;
            start = static_cast<ssize_t>(length) - std::min<ssize_t>(last, static_cast<ssize_t>(length));
            end = static_cast<ssize_t>(length) - 1;
        } else {
            if (static_cast<size_t>(first) >= length) continue;
            start = first;
            end = (last < 0 || static_cast<size_t>(last) >= length) ? static_cast<ssize_t>(length) - 1 : last;
            if (end < start) continue;
        }
        exact.emplace_back(start, end);
        total += static_cast<size_t>(end - start + 1);
    }
    ranges = exact;
    if (exact.empty()) return std::nullopt;
    return exact.size() == 1 ? total : length;
}

}  // namespace

void stream_body(const httplib::Request& request, httplib::Response& response, size_t length,
                 const std::string& content_type, ByteSource source, const BodyFaults& faults,
                 const std::atomic<bool>& stopping) {
    auto progress = std::make_shared<Progress>();
    if (faults.stall_seconds > 0 || faults.reset) progress->socket = connection_socket(request);

    if (faults.etag) {
        // The same body always has the same tag; an If-Range with another
        // one asks for the whole body.
        const std::string tag = "\"v-" + std::to_string(length) + "\"";
        response.set_header("ETag", tag);
        if (request.has_header("If-Range") && request.get_header_value("If-Range") != tag) {
            const_cast<httplib::Request&>(request).ranges.clear();
        }
    }
    if (faults.ignore_range) const_cast<httplib::Request&>(request).ranges.clear();
    const bool ranged = !request.ranges.empty();
    const std::optional<size_t> body_length = settle_ranges(request, length);
    if (!body_length) {
        response.set_header("Content-Range", "bytes */" + std::to_string(length));
        reply_error(response, 416, "the range lies outside the file");
        return;
    }
    const size_t reset_at = std::max<size_t>(1, *body_length / 2);
    std::optional<size_t> truncate_after = faults.truncate_after;
    if (faults.cut_after && !ranged) truncate_after = faults.cut_after;

    response.set_header("Accept-Ranges", "bytes");
    response.set_content_provider(
        length, content_type,
        [progress, source = std::move(source), faults, reset_at, truncate_after, &stopping](
            size_t offset, size_t wanted, httplib::DataSink& sink) {
            if (!progress->stalled && faults.stall_seconds > 0) {
                progress->stalled = true;
                if (!stall(faults.stall_seconds, progress->socket, stopping)) return false;
            }

            size_t count = std::min(wanted, kChunk);
            if (faults.bytes_per_second > 0) {
                count = std::min(count, std::max<size_t>(1, faults.bytes_per_second / 20));
            }
            if (truncate_after) {
                if (progress->sent >= *truncate_after) return false;
                count = std::min(count, *truncate_after - progress->sent);
            }
            if (faults.reset) {
                if (progress->sent >= reset_at) {
                    // Let the bytes already written reach the client before the reset.
                    std::this_thread::sleep_for(kTick);
                    if (progress->socket >= 0) reset_connection(progress->socket);
                    return false;
                }
                count = std::min(count, reset_at - progress->sent);
            }

            progress->buffer.resize(count);
            if (!source(offset, progress->buffer.data(), count)) return false;
            if (!sink.write(progress->buffer.data(), count)) return false;
            progress->sent += count;

            if (faults.bytes_per_second > 0) {
                std::this_thread::sleep_for(std::chrono::duration<double>(
                    static_cast<double>(count) / static_cast<double>(faults.bytes_per_second)));
            }
            return true;
        });
}
