#pragma once

#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/http_client.h"

namespace platform {

class Engine;

// HTTP through the browser's fetch, streamed: a file sink writes each chunk
// into `<file>.part` in the data folder as it arrives and renames it once
// complete and checked, then has the folder saved to IndexedDB. Results
// arrive on the frame, as posted tasks. What the browser does not let a
// page do is left to it: redirects, TLS, the connection's deadlines. A
// transfer cut short starts over next time (no resume yet), and the request
// must be allowed by the server's CORS when it is on another origin.
class FetchHttpClient : public HttpClient {
public:
    explicit FetchHttpClient(Engine& engine);
    ~FetchHttpClient() override;
    FetchHttpClient(const FetchHttpClient&) = delete;
    FetchHttpClient& operator=(const FetchHttpClient&) = delete;

    std::shared_ptr<HttpTransfer> start(HttpRequest request) override;

    // From the page, for transfer `id`; false stops the transfer.
    bool head(int id, long status, const std::string& content_type, double total);
    bool chunk(int id, const std::uint8_t* data, std::size_t size);
    void end(int id, const std::string& error);

private:
    struct Job {
        HttpRequest request;
        std::shared_ptr<HttpTransfer> transfer;
        long status = 0;
        std::string content_type;
        std::int64_t total = -1;
        std::uint64_t received = 0;
        std::vector<std::uint8_t> body;
        std::FILE* part = nullptr;
        std::string stop_reason;  // why this side stopped it
    };
    void finish(int id, Job& job, std::string error);

    Engine& engine_;
    int next_id_ = 1;
    // Persistent storage is asked for once, before the first download.
    bool asked_persistence_ = false;
    std::map<int, Job> jobs_;
};

}  // namespace platform
