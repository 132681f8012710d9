#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/engine/sprite.h"

namespace platform {

using HttpHeaders = std::vector<std::pair<std::string, std::string>>;

struct HttpRequest {
    // Where the response body goes.
    enum class Sink {
        Memory,  // body()
        File,    // written to `file` as it arrives; nothing kept in memory
        Image,   // kept and decoded as a picture once complete: image()
    };

    std::string method = "GET";
    std::string url;
    HttpHeaders headers;  // sent in this order
    std::string body;     // sent as it is when not empty, or when the method is POST
    Sink sink = Sink::Memory;
    // For Sink::File: the body streams to `file` + AtomicFile::kPartSuffix
    // and takes the name only once complete, successful and accepted by
    // `check`; a failed transfer leaves any earlier file alone. The body of
    // an error status goes nowhere.
    std::string file;
    // For Sink::File: a part left by an interrupted transfer of the same
    // address goes on from where it stopped (Range, with If-Range on the
    // validator the server sent); a server that answers with the whole body
    // starts it over. Without this, or without a validator, every transfer
    // starts from the first byte.
    bool resume = false;
    // For Sink::File: runs on the client's thread once the body is complete,
    // with the part's path and the answer's Content-Type; a non-empty result
    // fails the transfer with that text and the part is removed. It must not
    // touch anything of the main thread.
    std::function<std::string(const std::string& part, const std::string& content_type)> check;
    // Memory and Image sinks: a larger body (declared or received) fails the
    // transfer; 0 for no limit.
    std::uint64_t max_body = 0;
    // The whole transfer may take this long; 0 for no limit.
    long timeout_ms = 0;

    // Beside a resumable part: the address and the validator it came with.
    static constexpr const char* kResumeSuffix = ".resume";
};

// What a finished transfer gave.
struct HttpResult {
    long status = 0;    // 0 when no answer arrived
    std::string error;  // empty on success: transfer complete and status below 400
    // The failure was a file sink finding no room on its disk (or over the
    // user's quota): freeing space, not trying again, is what helps.
    bool no_space = false;
    // No connection to the server could be made (refused, no such host, no
    // route, or no network at all): the server, not this transfer, is what
    // is missing.
    bool unreachable = false;
    std::vector<std::uint8_t> body;
    std::shared_ptr<const PixelImage> image;  // Sink::Image only, when it decoded
    std::string content_type;                 // of the final answer, as sent
};

// One transfer in flight, shared by the client and whoever waits for it.
// Everything except the progress counters is read and set on the main
// thread; the client hands its results over through the engine's queue.
class HttpTransfer {
public:
    // ---- main thread --------------------------------------------------------
    bool done() const { return done_; }
    long status() const { return result_.status; }
    const std::string& error() const { return result_.error; }
    bool succeeded() const { return done_ && result_.error.empty(); }
    bool no_space() const { return result_.no_space; }
    bool unreachable() const { return result_.unreachable; }
    const std::vector<std::uint8_t>& body() const { return result_.body; }
    const std::shared_ptr<const PixelImage>& image() const { return result_.image; }
    const std::string& content_type() const { return result_.content_type; }
    // received / total; 0 while the size is not known, 1 once done.
    float progress() const;

    // Called once, on the main thread, when the transfer ends (at once when
    // it already has).
    void on_complete(std::function<void(HttpTransfer&)> f);

    // Ends the transfer as failed with the error kCancelled, soon, unless it
    // has already ended. What a file sink had received stays for a resume.
    void cancel();
    static constexpr const char* kCancelled = "cancelled";

    // ---- any thread ---------------------------------------------------------
    // Progress is read, not called back: a frame-stepped waiter looks once per
    // frame, and a transfer never wakes the frame loop before it ends.
    std::uint64_t received() const { return received_.load(std::memory_order_relaxed); }
    // -1 while the size is not known.
    std::int64_t total() const { return total_.load(std::memory_order_relaxed); }
    bool cancel_requested() const { return cancelled_.load(std::memory_order_relaxed); }

    // ---- for clients --------------------------------------------------------
    // Any thread.
    void report_progress(std::uint64_t received, std::int64_t total);
    // Main thread.
    void finish(HttpResult result);
    // Called by cancel() (main thread), to wake the client's worker.
    void set_cancel_hook(std::function<void()> hook) { cancel_hook_ = std::move(hook); }

private:
    bool done_ = false;
    HttpResult result_;
    std::function<void(HttpTransfer&)> on_complete_;
    std::function<void()> cancel_hook_;
    std::atomic<bool> cancelled_{false};
    std::atomic<std::uint64_t> received_{0};
    std::atomic<std::int64_t> total_{-1};
};

// Starts HTTP(S) transfers. Only http and https addresses are fetched, TLS
// peers are always verified, redirects are followed.
class HttpClient {
public:
    virtual ~HttpClient() = default;
    // Main thread. The transfer starts at once and runs by itself.
    virtual std::shared_ptr<HttpTransfer> start(HttpRequest request) = 0;
};

}  // namespace platform
