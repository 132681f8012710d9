#include "platform/desktop/late/net/curl_http_client.h"

#include <curl/curl.h>

#include <sys/mman.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <mutex>

#include "platform/desktop/render/sdl_image_decoder.h"
#include "platform/engine/engine.h"

namespace platform {

namespace {

// A Content-Length above this is not trusted for reserving memory up front.
constexpr curl_off_t kMaxReserve = curl_off_t(1) << 30;
constexpr int kPollIdleMs = 1000;

void init_curl_once() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

bool is_token(const std::string& s) {
    if (s.empty()) return false;
    for (unsigned char c : s)
        if (c <= ' ' || c >= 0x7f || std::string_view("()<>@,;:\\\"/[]?={}").find(char(c)) != std::string_view::npos)
            return false;
    return true;
}

bool is_header_value(const std::string& s) {
    for (unsigned char c : s)
        if (c == '\r' || c == '\n' || c == '\0') return false;
    return true;
}

// Addresses are built from data without escaping (a query may hold spaces);
// bytes that can never stand in a URL are escaped here, everything else,
// '%', '&', '=' and '#' included, goes as it is.
std::string sendable_url(const std::string& url) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(url.size());
    for (unsigned char c : url) {
        if (c <= ' ' || c >= 0x7f || std::string_view("\"<>\\^`{|}").find(char(c)) != std::string_view::npos) {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        } else {
            out += char(c);
        }
    }
    return out;
}

// Large bodies get huge pages where the system offers them on request: a
// 50 MB download then costs a few dozen page faults instead of thousands.
void reserve_body(std::vector<std::uint8_t>& body, size_t length) {
    body.reserve(length);
    constexpr std::uintptr_t kHuge = std::uintptr_t(2) << 20;
    if (length < 4 * kHuge) return;
    auto begin = (reinterpret_cast<std::uintptr_t>(body.data()) + kHuge - 1) & ~(kHuge - 1);
    auto end = (reinterpret_cast<std::uintptr_t>(body.data()) + length) & ~(kHuge - 1);
    if (end > begin) madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
}

std::string trim(std::string_view s) {
    while (!s.empty() && (s.back() == '\r' || s.back() == '\n' || s.back() == ' ')) s.remove_suffix(1);
    return std::string(s);
}

}  // namespace

struct CurlHttpClient::Job {
    std::shared_ptr<HttpTransfer> transfer;
    HttpRequest request;
    CURL* easy = nullptr;
    curl_slist* headers = nullptr;
    char error[CURL_ERROR_SIZE] = {};
    std::vector<std::uint8_t> body;
    std::FILE* file = nullptr;
    std::string part_path;
    std::string status_line;
    bool write_failed = false;

    ~Job() {
        if (easy) curl_easy_cleanup(easy);
        if (headers) curl_slist_free_all(headers);
        close_file(false);
    }

    // Keeps the file only when `keep`; the answer replaces the old file in one
    // rename, so a reader never sees half of it.
    bool close_file(bool keep) {
        if (!file) return true;
        bool ok = std::fclose(file) == 0;
        file = nullptr;
        std::error_code ec;
        if (keep && ok) {
            std::filesystem::rename(part_path, request.file, ec);
            if (!ec) return true;
        }
        std::filesystem::remove(part_path, ec);
        return false;
    }

    static size_t on_body(char* data, size_t size, size_t count, void* user) {
        auto* job = static_cast<Job*>(user);
        const size_t n = size * count;
        if (job->file) {
            if (std::fwrite(data, 1, n, job->file) != n) {
                job->write_failed = true;
                return 0;
            }
            return n;
        }
        if (job->body.empty() && job->body.capacity() == 0) {
            curl_off_t length = -1;
            if (curl_easy_getinfo(job->easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length) == CURLE_OK && length > 0 &&
                length <= kMaxReserve)
                reserve_body(job->body, size_t(length));
        }
        job->body.insert(job->body.end(), data, data + n);
        return n;
    }

    static size_t on_header(char* data, size_t size, size_t count, void* user) {
        auto* job = static_cast<Job*>(user);
        const size_t n = size * count;
        std::string_view line(data, n);
        if (line.starts_with("HTTP/")) {
            // A new answer (after a redirect or an interim 100): start over.
            job->status_line = trim(line);
            job->body.clear();
        }
        return n;
    }

    static int on_progress(void* user, curl_off_t dltotal, curl_off_t dlnow, curl_off_t, curl_off_t) {
        auto* job = static_cast<Job*>(user);
        job->transfer->report_progress(std::uint64_t(dlnow), dltotal > 0 ? std::int64_t(dltotal) : -1);
        return 0;
    }
};

CurlHttpClient::CurlHttpClient(Engine& engine, CurlHttpOptions options, std::shared_ptr<ImageDecoder> images)
    : engine_(engine), options_(options), images_(images ? std::move(images) : std::make_shared<SdlImageDecoder>()) {
    init_curl_once();
    multi_ = curl_multi_init();
    worker_ = std::thread([this] { run(); });
}

CurlHttpClient::~CurlHttpClient() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    curl_multi_wakeup(multi_);
    worker_.join();
    for (auto& [easy, job] : active_) curl_multi_remove_handle(multi_, easy);
    active_.clear();
    incoming_.clear();
    curl_multi_cleanup(multi_);
}

std::shared_ptr<HttpTransfer> CurlHttpClient::start(HttpRequest request) {
    auto job = std::make_unique<Job>();
    job->transfer = std::make_shared<HttpTransfer>();
    job->request = std::move(request);
    auto transfer = job->transfer;
    {
        std::lock_guard lock(mutex_);
        incoming_.push_back(std::move(job));
    }
    curl_multi_wakeup(multi_);
    return transfer;
}

void CurlHttpClient::run() {
    for (;;) {
        std::vector<std::unique_ptr<Job>> jobs;
        {
            std::lock_guard lock(mutex_);
            if (stopping_) return;
            jobs.swap(incoming_);
        }
        for (auto& job : jobs) add(std::move(job));

        int running = 0;
        curl_multi_perform(multi_, &running);
        int left = 0;
        while (CURLMsg* m = curl_multi_info_read(multi_, &left))
            if (m->msg == CURLMSG_DONE) finish(m->easy_handle, m->data.result);

        curl_multi_poll(multi_, nullptr, 0, kPollIdleMs, nullptr);
    }
}

void CurlHttpClient::add(std::unique_ptr<Job> job) {
    const HttpRequest& r = job->request;
    if (!is_token(r.method)) return fail(std::move(job), "invalid method");
    for (const auto& [name, value] : r.headers) {
        if (!is_token(name) || !is_header_value(value)) return fail(std::move(job), "invalid header " + name);
        // "Name:" alone would remove a header; "Name;" sends it empty.
        std::string line = value.empty() ? name + ";" : name + ": " + value;
        job->headers = curl_slist_append(job->headers, line.c_str());
    }
    // Bodies go at once, without waiting for a "100 Continue".
    job->headers = curl_slist_append(job->headers, "Expect:");

    if (r.sink == HttpRequest::Sink::File) {
        job->part_path = r.file + ".part";
        job->file = std::fopen(job->part_path.c_str(), "wb");
        if (!job->file) return fail(std::move(job), "cannot write " + r.file);
    }

    CURL* e = job->easy = curl_easy_init();
    if (!e) return fail(std::move(job), "out of memory");
    std::string url = sendable_url(r.url);
    curl_easy_setopt(e, CURLOPT_URL, url.c_str());
    curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(e, CURLOPT_MAXREDIRS, 10L);
    curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(e, CURLOPT_ERRORBUFFER, job->error);
    curl_easy_setopt(e, CURLOPT_HTTPHEADER, job->headers);
    curl_easy_setopt(e, CURLOPT_BUFFERSIZE, options_.buffer_size);
    curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, options_.connect_timeout_ms);
    curl_easy_setopt(e, CURLOPT_LOW_SPEED_LIMIT, options_.low_speed_limit);
    curl_easy_setopt(e, CURLOPT_LOW_SPEED_TIME, options_.low_speed_time_s);
    curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &Job::on_body);
    curl_easy_setopt(e, CURLOPT_WRITEDATA, job.get());
    curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, &Job::on_header);
    curl_easy_setopt(e, CURLOPT_HEADERDATA, job.get());
    curl_easy_setopt(e, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(e, CURLOPT_XFERINFOFUNCTION, &Job::on_progress);
    curl_easy_setopt(e, CURLOPT_XFERINFODATA, job.get());
    curl_easy_setopt(e, CURLOPT_PRIVATE, job.get());

    if (r.method == "GET") {
        curl_easy_setopt(e, CURLOPT_HTTPGET, 1L);
    } else if (r.method == "HEAD") {
        curl_easy_setopt(e, CURLOPT_NOBODY, 1L);
    } else {
        if (r.method == "POST")
            curl_easy_setopt(e, CURLOPT_POST, 1L);
        else
            curl_easy_setopt(e, CURLOPT_CUSTOMREQUEST, r.method.c_str());
        if (r.method == "POST" || !r.body.empty()) {
            // The job keeps the body alive for the whole transfer.
            curl_easy_setopt(e, CURLOPT_POSTFIELDS, r.body.data());
            curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(r.body.size()));
        }
    }

    if (curl_multi_add_handle(multi_, e) != CURLM_OK) return fail(std::move(job), "cannot start the transfer");
    active_.emplace(e, std::move(job));
}

void CurlHttpClient::finish(CURL* easy, int code) {
    auto it = active_.find(easy);
    if (it == active_.end()) return;
    std::unique_ptr<Job> job = std::move(it->second);
    active_.erase(it);
    curl_multi_remove_handle(multi_, easy);

    HttpResult result;
    curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &result.status);
    if (code != CURLE_OK) {
        result.error = job->write_failed ? "cannot write " + job->request.file
                       : job->error[0]   ? std::string(job->error)
                                         : std::string(curl_easy_strerror(CURLcode(code)));
    } else if (result.status >= 400) {
        result.error = job->status_line.empty() ? "HTTP " + std::to_string(result.status) : job->status_line;
    }
    if (job->file && !job->close_file(result.error.empty()) && result.error.empty())
        result.error = "cannot write " + job->request.file;

    result.body = std::move(job->body);
    if (job->request.sink == HttpRequest::Sink::Image && result.error.empty() && images_)
        result.image = images_->decode(result.body);
    deliver(job->transfer, std::move(result));
}

void CurlHttpClient::fail(std::unique_ptr<Job> job, std::string error) {
    HttpResult result;
    result.error = std::move(error);
    deliver(job->transfer, std::move(result));
}

void CurlHttpClient::deliver(const std::shared_ptr<HttpTransfer>& transfer, HttpResult result) {
    // Shared, so the task stays cheap to move whatever the body's size.
    auto r = std::make_shared<HttpResult>(std::move(result));
    engine_.post([transfer, r] { transfer->finish(std::move(*r)); });
}

}  // namespace platform
