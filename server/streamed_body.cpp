/*
 * Sends a body piece by piece from a ByteSource, answering ranges and applying the requested
 * faults on the way. stream_body settles everything that depends on the request first: tag,
 * ranges, status and the points where the body breaks off. It then installs a provider that the
 * library calls until the body is complete or the provider returns false. Progress between those
 * calls lives in a shared object.
 */
#include "streamed_body.h"

#include <algorithm>
#include <chrono>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

#include <httplib.h>

#include "byte_ranges.h"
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

}  // namespace

void stream_body(const httplib::Request& request, httplib::Response& response, size_t length,
                 const std::string& content_type, ByteSource source, const BodyFaults& faults,
                 const std::atomic<bool>& stopping) {
    // Held by pointer because the provider's own captures are const, and copies of it must share
    // one count.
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
    // Read before the ranges are cleared below, since cut_after applies only to requests for the
    // whole body.
    const bool ranged = !request.ranges.empty();
    // The ranges are answered here, not by the library (0.11): it neither clamps
    // nor merges them, and its multipart parts declare a total of 0.
    std::optional<BodyPlan> plan = plan_body(request.ranges, length, content_type, std::move(source));
    const_cast<httplib::Request&>(request).ranges.clear();
    if (!plan) {
        response.set_header("Content-Range", "bytes */" + std::to_string(length));
        reply_error(response, 416, "the range lies outside the file");
        return;
    }
    // Half of what this response will send, not of the full file: 1000 planned bytes reset at 500.
    const size_t reset_at = std::max<size_t>(1, plan->length / 2);
    std::optional<size_t> truncate_after = faults.truncate_after;
    if (faults.cut_after && !ranged) truncate_after = faults.cut_after;

    response.status = plan->status;
    if (!plan->content_range.empty()) response.set_header("Content-Range", plan->content_range);
    response.set_header("Accept-Ranges", "bytes");
    // The provider keeps `stopping` by reference, so the flag must outlive the response.
    response.set_content_provider(
        plan->length, plan->content_type,
        [progress, source = std::move(plan->source), faults, reset_at, truncate_after, &stopping](
            size_t offset, size_t wanted, httplib::DataSink& sink) {
            // Happens once, before the first byte of the body.
            if (!progress->stalled && faults.stall_seconds > 0) {
                progress->stalled = true;
                if (!stall(faults.stall_seconds, progress->socket, stopping)) return false;
            }

            size_t count = std::min(wanted, kChunk);
            // Sends about a twentieth of a second's worth per call, then sleeps for the time those
            // bytes should take. At 100000 bytes per second that is 5000 bytes and 50 ms; at 10
            // the division gives 0, so 1 byte goes out every 100 ms.
            if (faults.bytes_per_second > 0) {
                count = std::min(count, std::max<size_t>(1, faults.bytes_per_second / 20));
            }
            if (truncate_after) {
                if (progress->sent >= *truncate_after) return false;
                // Trims the last piece so the body stops exactly at the limit: with 100000, pieces
                // of 65536 and 34464 go out, and the next call returns false.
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
            // Counted only after a successful write, as the limits above rely on it.
            progress->sent += count;

            if (faults.bytes_per_second > 0) {
                std::this_thread::sleep_for(std::chrono::duration<double>(
                    static_cast<double>(count) / static_cast<double>(faults.bytes_per_second)));
            }
            return true;
        });
}
