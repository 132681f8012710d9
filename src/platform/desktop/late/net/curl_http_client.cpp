/*
 * Carries HTTP requests on one worker thread, from a queue to a posted result. start() queues a
 * Job under mutex_; the worker in run() gives it an easy handle in add(), drives it, and turns its
 * end into an HttpResult in finish(). While curl_multi_perform runs, libcurl calls the Job's
 * static callbacks on the worker: they record headers, send the body to memory or to a part file,
 * and notice a cancel. The active, busy and waiting tables belong to the worker and take no lock.
 * One job at a time holds a file name, and a job that ends passes through release_file() so the
 * next one waiting for that name can start.
 */
#include "platform/desktop/late/net/curl_http_client.h"

#include <curl/curl.h>

#include <sys/mman.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <optional>

#include "platform/atomic_file.h"
#include "platform/sdl/render/sdl_image_decoder.h"
#include "platform/engine/engine.h"

namespace platform {

namespace {

// A Content-Length above this is not trusted for reserving memory up front.
constexpr curl_off_t kMaxReserve = curl_off_t(1) << 30;
// The longest that one poll sleeps with nothing to do; a new request, a cancel or the destructor
// cuts it short through curl_multi_wakeup.
constexpr int kPollIdleMs = 1000;
// Of an error page, only the start is kept: it goes to the log, nowhere else.
constexpr size_t kErrorBodyKept = 16 * 1024;

// curl_global_init runs once in the process however many clients are made, and before the first
// handle exists.
void init_curl_once() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// Checks a method or header name: visible ASCII without separators, and not empty. "X-Id" passes,
// "X Id" and "X:Id" do not.
bool is_token(const std::string& s) {
    if (s.empty()) return false;
    for (unsigned char c : s)
        if (c <= ' ' || c >= 0x7f || std::string_view("()<>@,;:\\\"/[]?={}").find(char(c)) != std::string_view::npos)
            return false;
    return true;
}

// A CR or LF would end the header line and let the value begin another, and a NUL would cut the
// line short where it is passed on as a C string. An empty value passes; add() has its own form
// for it.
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
            // The high four bits, then the low four: a space (0x20) becomes "%20". Since '%'
            // itself is let through, an address that already holds "%20" is not escaped twice.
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
    // Only capacity is reserved and the size stays 0, so on_body can go on appending. It comes
    // first because the alignment below needs the final address.
    body.reserve(length);
    constexpr std::uintptr_t kHuge = std::uintptr_t(2) << 20;
    // Below 8 MiB (four pages of 2 MiB) the advice is skipped.
    if (length < 4 * kHuge) return;
    // The start is rounded up and the end down to 2 MiB, so only whole huge pages inside the
    // buffer are advised. A buffer of 10 MiB at 0x200010 gives 0x400000 to 0xC00000, which is 8
    // MiB. madvise is a hint here, so its result does not matter.
    auto begin = (reinterpret_cast<std::uintptr_t>(body.data()) + kHuge - 1) & ~(kHuge - 1);
    auto end = (reinterpret_cast<std::uintptr_t>(body.data()) + length) & ~(kHuge - 1);
    if (end > begin) madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
}

// Cuts only the end, where libcurl leaves the line's CRLF; header_value() removes the blanks in
// front itself.
std::string trim(std::string_view s) {
    while (!s.empty() && (s.back() == '\r' || s.back() == '\n' || s.back() == ' ')) s.remove_suffix(1);
    return std::string(s);
}

// The value of a header line "Name: value" when its name is `name` (lower case).
std::optional<std::string> header_value(std::string_view line, std::string_view name) {
    // The length test comes first so that line[name.size()] and the loop below stay inside the
    // line. The colon must follow the name directly: "etag" matches "ETag: x" but not "ETag-Old:
    // x".
    if (line.size() <= name.size() || line[name.size()] != ':') return std::nullopt;
    for (size_t i = 0; i < name.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(line[i])) != name[i]) return std::nullopt;
    std::string_view v = line.substr(name.size() + 1);
    while (!v.empty() && (v.front() == ' ' || v.front() == '\t')) v.remove_prefix(1);
    return trim(v);
}

}  // namespace

// Shared with the cancel hooks of transfers, which may outlive the client. The mutex is held
// through the wakeup, so the destructor cannot clear the pointer and free the multi handle while a
// wake is using it. Once multi is null, wake() does nothing.
struct CurlHttpClient::Waker {
    std::mutex mutex;
    CURLM* multi = nullptr;
    void wake() {
        std::lock_guard lock(mutex);
        if (multi) curl_multi_wakeup(multi);
    }
};

// One request and all its state. libcurl holds raw pointers into it (error buffer, header list,
// request body, callback argument), so a Job must stay at its address while its easy handle lives;
// moving the unique_ptr around is fine, moving the Job is not.
struct CurlHttpClient::Job {
    std::shared_ptr<HttpTransfer> transfer;
    HttpRequest request;
    CURL* easy = nullptr;
    curl_slist* headers = nullptr;
    char error[CURL_ERROR_SIZE] = {};
    std::vector<std::uint8_t> body;
    AtomicFile file;
    // Where the body starts in the file: the part's size when resuming.
    std::uint64_t offset = 0;
    // The answer now arriving (a redirect or an interim 100 starts another).
    std::string status_line, content_type, content_range, etag, last_modified;
    // Parsed from the status line by on_header; 0 until then, which counts as no success.
    long status = 0;
    bool body_started = false;
    // Set once begin_body() has opened the part for a good answer. finish() reads it to know
    // whether this transfer touched the part at all.
    bool to_file = false;
    // Why the body callback stopped the transfer, when it did.
    std::string stop_reason;
    // The file's disk had no room for it.
    bool no_space = false;
    // The server would not continue the part: start over from byte 0.
    bool restart = false;
    // This job owns its file among the client's busy files.
    bool holds_file = false;

    ~Job() {
        // A client going away mid-transfer (the app quits) leaves what can
        // go on later.
        if (file.is_open() && request.resume && std::filesystem::exists(resume_path())) file.keep();
        // The handle goes before the header list and the error buffer it points to. It must have
        // left the multi handle by now, which finish() and the client's destructor see to.
        if (easy) curl_easy_cleanup(easy);
        if (headers) curl_slist_free_all(headers);
    }

    // The record beside the part holds two lines, the address and the validator. begin_body()
    // writes it and resumable_validator() reads it back.
    std::string resume_path() const { return request.file + AtomicFile::kPartSuffix + HttpRequest::kResumeSuffix; }
    std::string part_path() const { return request.file + AtomicFile::kPartSuffix; }

    // The validator of an earlier part of this address, when it can go on.
    std::string resumable_validator() const {
        // An empty result means the download starts from byte 0: the record is missing, incomplete
        // or for another address, whose bytes must not be joined to these.
        std::ifstream in(resume_path());
        std::string url, validator;
        if (!std::getline(in, url) || !std::getline(in, validator) || url != request.url) return {};
        return validator;
    }

    // A step of the file failed: that is why the transfer ends.
    void file_failed() {
        stop_reason = file.error();
        // A used-up quota (EDQUOT) counts as a full disk, and the flag stays set once it was
        // raised.
        no_space = no_space || file.error_number() == ENOSPC || file.error_number() == EDQUOT;
    }

    void forget_resume() const {
        // With the error_code overload, a record that does not exist is no exception.
        std::error_code ec;
        std::filesystem::remove(resume_path(), ec);
    }

    // Once the final answer's first body byte (or its end) is here: where
    // the body goes.
    bool begin_body() {
        // Returning false makes on_body return 0, which libcurl takes as a write error that ends
        // the transfer. stop_reason or restart then tells finish() what really happened.
        body_started = true;
        const bool ok_status = status >= 200 && status < 300;
        if (request.sink != HttpRequest::Sink::File || !ok_status) {
            curl_off_t length = -1;
            curl_easy_getinfo(easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
            // A declared length above the limit is refused before a byte is stored. A length of
            // -1, as with a chunked answer, passes here and is caught by the count in on_body. A
            // max_body of 0 sets no limit.
            if (ok_status && request.max_body && length > 0 && std::uint64_t(length) > request.max_body) {
                stop_reason = "answer larger than " + std::to_string(request.max_body) + " bytes";
                return false;
            }
            if (ok_status && length > 0 && length <= kMaxReserve) reserve_body(body, size_t(length));
            return true;
        }
        if (status == 206) {
            // Only the range asked for, from where the part ends, goes on.
            const std::string expected = "bytes " + std::to_string(offset) + "-";
            // With a part of 1000 bytes the range must start with "bytes 1000-". The dash matters:
            // without it "bytes 10000-" would match too.
            if (offset == 0 || !content_range.starts_with(expected)) {
                restart = true;
                return false;
            }
            // The part must still have the size that add() measured, or the new bytes would land
            // in the wrong place.
            if (!file.open(request.file, true) || file.size() != offset) {
                restart = true;
                return false;
            }
        } else {
            // A full answer to a ranged request means the server ignored the range or has a
            // changed file. The body then starts at 0, and progress must no longer add the old
            // part's size.
            offset = 0;
            if (!file.open(request.file)) {
                file_failed();
                return false;
            }
        }
        to_file = true;
        // A strong ETag, else the date, lets an interrupted body go on later.
        const std::string validator = !etag.empty() && !etag.starts_with("W/") ? etag : last_modified;
        // The record is written before the first body byte, so an interruption at any later point
        // finds it. Without a validator an old record has to go, or it would vouch for a part it
        // does not describe.
        if (request.resume && !validator.empty())
            std::ofstream(resume_path(), std::ios::trunc) << request.url << '\n' << validator << '\n';
        else
            forget_resume();
        return true;
    }

    // Returns the number of bytes taken; anything other than n makes libcurl end the transfer.
    static size_t on_body(char* data, size_t size, size_t count, void* user) {
        auto* job = static_cast<Job*>(user);
        const size_t n = size * count;
        if (!job->body_started && !job->begin_body()) return 0;
        if (job->to_file) {
            if (!job->file.write(data, n)) {
                job->file_failed();
                return 0;
            }
            return n;
        }
        // An error page meant for a file is dropped: its status says enough.
        if (job->request.sink == HttpRequest::Sink::File) return n;
        const bool ok_status = job->status >= 200 && job->status < 300;
        if (!ok_status) {
            // An error page is kept for the log, never whole.
            const size_t room = kErrorBodyKept > job->body.size() ? kErrorBodyKept - job->body.size() : 0;
            // With 10000 bytes held and 8000 arriving, 6384 are added to reach 16384. All n are
            // still reported as taken, so the transfer ends normally and the result names the HTTP
            // status instead of a write error.
            job->body.insert(job->body.end(), data, data + std::min(n, room));
            return n;
        }
        // Counts what really arrived, which also covers answers that declared no length.
        if (job->request.max_body && job->body.size() + n > job->request.max_body) {
            job->stop_reason = "answer larger than " + std::to_string(job->request.max_body) + " bytes";
            return 0;
        }
        job->body.insert(job->body.end(), data, data + n);
        return n;
    }

    // libcurl calls this for each header line, the status line included, and for each answer on
    // the way through redirects.
    static size_t on_header(char* data, size_t size, size_t count, void* user) {
        auto* job = static_cast<Job*>(user);
        const size_t n = size * count;
        std::string_view line(data, n);
        if (line.starts_with("HTTP/")) {
            job->status_line = trim(line);
            job->status = 0;
            // In "HTTP/1.1 404 Not Found" parsing starts after the first space and stops at the
            // next, giving 404.
            if (auto space = line.find(' '); space != std::string_view::npos)
                std::from_chars(line.data() + space + 1, line.data() + line.size(), job->status);
            // A new status line starts a new answer, so a redirect's ETag or type must not be
            // credited to the one that follows it.
            job->content_type.clear();
            job->content_range.clear();
            job->etag.clear();
            job->last_modified.clear();
            job->body.clear();
        } else if (auto v = header_value(line, "content-type")) {
            job->content_type = *v;
        } else if (auto r = header_value(line, "content-range")) {
            job->content_range = *r;
        } else if (auto e = header_value(line, "etag")) {
            job->etag = *e;
        } else if (auto m = header_value(line, "last-modified")) {
            job->last_modified = *m;
        }
        return n;
    }

    // A return other than 0 aborts the transfer; finish() then finds the cancel request and
    // reports it as such. Counts include the part already on disk: with an offset of 1000, 500 of
    // 4000 bytes received is reported as 1500 of 5000. An unknown total is passed as -1.
    static int on_progress(void* user, curl_off_t dltotal, curl_off_t dlnow, curl_off_t, curl_off_t) {
        auto* job = static_cast<Job*>(user);
        if (job->transfer->cancel_requested()) return 1;
        job->transfer->report_progress(job->offset + std::uint64_t(dlnow),
                                       dltotal > 0 ? std::int64_t(job->offset + std::uint64_t(dltotal)) : -1);
        return 0;
    }
};

CurlHttpClient::CurlHttpClient(Engine& engine, CurlHttpOptions options, std::shared_ptr<ImageDecoder> images)
    : engine_(engine), options_(options), images_(images ? std::move(images) : std::make_shared<SdlImageDecoder>()) {
    init_curl_once();
    multi_ = curl_multi_init();
    waker_ = std::make_shared<Waker>();
    waker_->multi = multi_;
    // Started last, because run() uses multi_ at once.
    worker_ = std::thread([this] { run(); });
}

// The order matters. stopping_ is set before the wakeup so that run() sees it, the waker is cut
// off before the multi handle goes away, and the worker is joined before its tables are touched
// without a lock.
CurlHttpClient::~CurlHttpClient() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    {
        std::lock_guard lock(waker_->mutex);
        waker_->multi = nullptr;
    }
    curl_multi_wakeup(multi_);
    worker_.join();
    // Handles leave the multi handle before the Jobs clean them up, and the multi handle is freed
    // last. Destroying a Job here may keep its part for a later resume.
    for (auto& [easy, job] : active_) curl_multi_remove_handle(multi_, easy);
    active_.clear();
    waiting_.clear();
    incoming_.clear();
    curl_multi_cleanup(multi_);
}

// Touches only the queue, under mutex_. Bad input is not refused here: the worker finds it in
// add() and reports it through the transfer like any other failure.
std::shared_ptr<HttpTransfer> CurlHttpClient::start(HttpRequest request) {
    auto job = std::make_unique<Job>();
    job->transfer = std::make_shared<HttpTransfer>();
    job->request = std::move(request);
    auto transfer = job->transfer;
    // The hook holds the waker weakly, so a transfer kept after the client is gone has nothing to
    // wake.
    transfer->set_cancel_hook([waker = std::weak_ptr<Waker>(waker_)] {
        if (auto w = waker.lock()) w->wake();
    });
    {
        std::lock_guard lock(mutex_);
        incoming_.push_back(std::move(job));
    }
    // If the worker is not in curl_multi_poll at this moment, the wakeup makes its next poll
    // return at once, so the new job does not wait out the idle time.
    curl_multi_wakeup(multi_);
    return transfer;
}

void CurlHttpClient::run() {
    for (;;) {
        std::vector<std::unique_ptr<Job>> jobs;
        {
            std::lock_guard lock(mutex_);
            if (stopping_) return;
            // Taking the whole queue in one swap lets add() work without the lock, and start() is
            // not held up by it.
            jobs.swap(incoming_);
        }
        for (auto& job : jobs) add(std::move(job));

        int running = 0;
        curl_multi_perform(multi_, &running);
        int left = 0;
        // finish() removes the handle, after which m is no longer valid; its handle and result are
        // passed by value for that reason.
        while (CURLMsg* m = curl_multi_info_read(multi_, &left))
            if (m->msg == CURLMSG_DONE) finish(m->easy_handle, m->data.result);
        drop_cancelled();

        curl_multi_poll(multi_, nullptr, 0, kPollIdleMs, nullptr);
    }
}

// Takes new jobs, jobs that waited for their file, and restarts made by finish(). A job that
// cannot start goes to fail(), so its caller still gets a result.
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

    std::string range;
    if (r.sink == HttpRequest::Sink::File) {
        // A failed insert means another job is writing this file; this one waits until
        // release_file() calls add() for it again. A restart already holds the name and skips the
        // insert.
        if (!job->holds_file && !busy_files_.insert(r.file).second) {
            waiting_.emplace(r.file, std::move(job));
            return;
        }
        job->holds_file = true;
        std::error_code ec;
        const auto part_size = std::filesystem::file_size(job->part_path(), ec);
        const std::string validator = r.resume && !ec && part_size > 0 ? job->resumable_validator() : std::string();
        // For a part of 1000 bytes the range is "1000-". If-Range asks the server to honour it
        // only while the validator still matches, and to send the whole body otherwise, so old and
        // new bytes are not mixed.
        if (!validator.empty()) {
            job->offset = part_size;
            range = std::to_string(part_size) + "-";
            job->headers = curl_slist_append(job->headers, ("If-Range: " + validator).c_str());
        }
    }

    CURL* e = job->easy = curl_easy_init();
    if (!e) return fail(std::move(job), "out of memory");
    std::string url = sendable_url(r.url);
    // libcurl copies string options, so url and range may be locals. The header list, error buffer
    // and request body are not copied and live in the Job.
    curl_easy_setopt(e, CURLOPT_URL, url.c_str());
    curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
    // Redirects keep to HTTP as well, so an answer cannot lead to a file: address.
    curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(e, CURLOPT_MAXREDIRS, 10L);
    // Keeps libcurl from using signals for its timeouts, which do not suit a program with several
    // threads.
    curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(e, CURLOPT_ERRORBUFFER, job->error);
    curl_easy_setopt(e, CURLOPT_HTTPHEADER, job->headers);
    curl_easy_setopt(e, CURLOPT_BUFFERSIZE, options_.buffer_size);
    curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, options_.connect_timeout_ms);
    curl_easy_setopt(e, CURLOPT_LOW_SPEED_LIMIT, options_.low_speed_limit);
    curl_easy_setopt(e, CURLOPT_LOW_SPEED_TIME, options_.low_speed_time_s);
    if (r.timeout_ms > 0) curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, r.timeout_ms);
    if (!range.empty()) curl_easy_setopt(e, CURLOPT_RANGE, range.c_str());
    curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &Job::on_body);
    curl_easy_setopt(e, CURLOPT_WRITEDATA, job.get());
    curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, &Job::on_header);
    curl_easy_setopt(e, CURLOPT_HEADERDATA, job.get());
    // Progress is off by default in libcurl, and on_progress would not be called without this.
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
        // An empty POST still sets its size to 0, while a DELETE without a body skips this, since
        // POSTFIELDS would give it one. For a PUT with a body, CUSTOMREQUEST keeps the method's
        // name on the wire.
        if (r.method == "POST" || !r.body.empty()) {
            // The job keeps the body alive for the whole transfer.
            curl_easy_setopt(e, CURLOPT_POSTFIELDS, r.body.data());
            curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(r.body.size()));
        }
    }

    if (curl_multi_add_handle(multi_, e) != CURLM_OK) return fail(std::move(job), "cannot start the transfer");
    active_.emplace(e, std::move(job));
}

// Reached when libcurl is done with a transfer and from drop_cancelled(). It decides between a
// restart and a result, settles the file, posts the result and frees the file name.
void CurlHttpClient::finish(CURL* easy, int code) {
    auto it = active_.find(easy);
    if (it == active_.end()) return;
    std::unique_ptr<Job> job = std::move(it->second);
    active_.erase(it);
    curl_multi_remove_handle(multi_, easy);
    const HttpRequest& r = job->request;

    long status = 0;
    curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
    // 416: the part is no prefix of what the server has now.
    if (job->offset > 0 && status == 416) job->restart = true;
    // A cancel wins over a restart.
    if (job->restart && !job->transfer->cancel_requested()) {
        // The part cannot go on: the same request again, from byte 0.
        job->file.discard();
        std::error_code ec;
        std::filesystem::remove(job->part_path(), ec);
        job->forget_resume();
        // A new Job gives the callbacks clean state, while the caller's transfer object carries
        // over. With resume off it asks for no range. The hold on the file passes across without
        // leaving busy_files_, so a waiting job cannot slip in between.
        auto again = std::make_unique<Job>();
        again->transfer = std::move(job->transfer);
        again->request = std::move(job->request);
        again->request.resume = false;
        again->holds_file = true;
        job->holds_file = false;
        again->transfer->report_progress(0, -1);
        return add(std::move(again));
    }

    HttpResult result;
    result.status = status;
    result.content_type = job->content_type;
    // Tested first, so a cancel is reported as one even if the transfer had just completed.
    if (job->transfer->cancel_requested()) {
        result.error = HttpTransfer::kCancelled;
    } else if (code != CURLE_OK) {
        // The callback's own reason comes first, because libcurl knows it only as a write error;
        // then libcurl's detailed message, then its general text for the code.
        result.error = !job->stop_reason.empty() ? job->stop_reason
                       : job->error[0]           ? std::string(job->error)
                                                 : std::string(curl_easy_strerror(CURLcode(code)));
        result.unreachable = code == CURLE_COULDNT_CONNECT || code == CURLE_COULDNT_RESOLVE_HOST ||
                             code == CURLE_COULDNT_RESOLVE_PROXY;
    } else if (result.status >= 400) {
        // To libcurl a 404 is a completed transfer, so the status has to be turned into an error
        // here.
        result.error = job->status_line.empty() ? "HTTP " + std::to_string(result.status) : job->status_line;
    }

    if (r.sink == HttpRequest::Sink::File) {
        // True when the network or a cancel ended the transfer, false when a callback refused the
        // data. Only the first leaves a part worth going on with; a full disk, for example, does
        // not.
        const bool transfer_broke = code != CURLE_OK && job->stop_reason.empty();
        if (result.error.empty()) {
            // An empty body never opened the part.
            if (!job->file.is_open() && !job->file.open(r.file)) {
                job->file_failed();
                result.error = job->stop_reason;
            }
            // The check sees the finished part before commit(), and it runs on the worker thread.
            if (result.error.empty() && r.check) result.error = r.check(job->file.part_path(), job->content_type);
            if (result.error.empty() && !job->file.commit()) {
                job->file_failed();
                result.error = job->stop_reason;
            }
            // The part was complete but refused, so resuming it could not help; it goes together
            // with its record.
            if (!result.error.empty()) job->file.discard();
            job->forget_resume();
        } else if (job->to_file && transfer_broke && r.resume && std::filesystem::exists(job->resume_path())) {
            job->file.keep();
        } else if (job->to_file) {
            job->file.discard();
            job->forget_resume();
        }
        // An error answer never touched an earlier part.
        result.no_space = !result.error.empty() && job->no_space && !job->transfer->cancel_requested();
    }

    result.body = std::move(job->body);
    // Decoded here on the worker, so the thread that receives the result does not spend time on
    // it.
    if (r.sink == HttpRequest::Sink::Image && result.error.empty() && images_)
        result.image = images_->decode(result.body);
    deliver(job->transfer, std::move(result));
    // Last, because it may start the next job for the same file, whose part must be settled by
    // then.
    release_file(*job);
}

void CurlHttpClient::release_file(Job& job) {
    // A job refused before it claimed its file must not free the name for another that holds it.
    if (!job.holds_file) return;
    job.holds_file = false;
    const std::string file = job.request.file;
    busy_files_.erase(file);
    auto next = waiting_.find(file);
    if (next == waiting_.end()) return;
    std::unique_ptr<Job> waited = std::move(next->second);
    waiting_.erase(next);
    // The waiting job claims the name again in add(). If it fails there, fail() comes back here
    // and the next one gets its turn.
    add(std::move(waited));
}

void CurlHttpClient::drop_cancelled() {
    // Collected first, because finish() erases from active_ and may add to it, which would upset
    // the loop.
    std::vector<CURL*> cancelled;
    for (auto& [easy, job] : active_)
        if (job->transfer->cancel_requested()) cancelled.push_back(easy);
    for (CURL* easy : cancelled) finish(easy, CURLE_ABORTED_BY_CALLBACK);
}

// Ends a job that did not get into active_; the Job and any handle it has are freed on return.
void CurlHttpClient::fail(std::unique_ptr<Job> job, std::string error) {
    HttpResult result;
    result.error = std::move(error);
    deliver(job->transfer, std::move(result));
    release_file(*job);
}

void CurlHttpClient::deliver(const std::shared_ptr<HttpTransfer>& transfer, HttpResult result) {
    // Shared, so the task stays cheap to move whatever the body's size.
    auto r = std::make_shared<HttpResult>(std::move(result));
    // The task holds the transfer itself, so it needs neither the Job nor the client when it runs.
    engine_.post([transfer, r] { transfer->finish(std::move(*r)); });
}

}  // namespace platform
