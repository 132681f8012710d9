#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/http_client.h"
#include "platform/image_decoder.h"

typedef void CURL;
typedef void CURLM;

namespace platform {

class Engine;

struct CurlHttpOptions {
    long connect_timeout_ms = 15000;
    // A transfer slower than low_speed_limit bytes per second for
    // low_speed_time_s seconds ends as failed: a person would call it
    // stalled, and an interrupted download goes on where it stopped.
    long low_speed_limit = 1024;
    long low_speed_time_s = 20;
    // Receive buffer: large, so a fast download costs few callbacks.
    long buffer_size = 512 * 1024;
};

// Transfers on libcurl's multi interface, on one worker thread that sleeps
// in curl_multi_poll. Results and progress reach the main thread through
// Engine::post. Destroy the client before the engine: transfers still in
// flight are dropped and never finish.
class CurlHttpClient : public HttpClient {
public:
    explicit CurlHttpClient(Engine& engine, CurlHttpOptions options = {},
                            std::shared_ptr<ImageDecoder> images = nullptr);
    ~CurlHttpClient() override;
    CurlHttpClient(const CurlHttpClient&) = delete;
    CurlHttpClient& operator=(const CurlHttpClient&) = delete;

    std::shared_ptr<HttpTransfer> start(HttpRequest request) override;

    struct Job;

private:
    void run();
    void add(std::unique_ptr<Job> job);
    void finish(CURL* easy, int code);
    void fail(std::unique_ptr<Job> job, std::string error);
    void deliver(const std::shared_ptr<HttpTransfer>& transfer, HttpResult result);
    void drop_cancelled();

    Engine& engine_;
    CurlHttpOptions options_;
    std::shared_ptr<ImageDecoder> images_;
    CURLM* multi_ = nullptr;
    // Lets a transfer's cancel() wake the worker for as long as the client lives.
    struct Waker;
    std::shared_ptr<Waker> waker_;

    std::mutex mutex_;
    std::vector<std::unique_ptr<Job>> incoming_;
    bool stopping_ = false;

    // Worker thread only.
    std::map<CURL*, std::unique_ptr<Job>> active_;
    // Two transfers into one file would write one part: the later one waits.
    std::set<std::string> busy_files_;
    std::multimap<std::string, std::unique_ptr<Job>> waiting_;
    void release_file(Job& job);
    std::thread worker_;
};

}  // namespace platform
