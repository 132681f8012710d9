/*
 * Runs HTTP requests through the browser's fetch and feeds the answers back into C++. start()
 * records a job under a new id and hands it to the page script, which calls back through the
 * exported functions with that id: head first, then the chunks, then end. A refusal from head or
 * chunk makes the script abort and still call end, so end() is where a job's result is settled,
 * posted to the engine and the job erased. Calls for an id no longer in the map do nothing.
 */
#include "platform/web/fetch_http_client.h"

#include <emscripten.h>

#include <filesystem>

#include "platform/atomic_file.h"
#include "platform/engine/engine.h"
#include "platform/json.h"
#include "platform/log.h"
#include "platform/sdl/render/sdl_image_decoder.h"
#include "platform/web/data_sync.h"

namespace {

// The exported functions carry only an id, so they find the client here. While it is null, head
// and chunk answer 0, which stops the transfer.
platform::FetchHttpClient* the_client = nullptr;

// The strings are decoded and the body is copied out of the heap before this returns, so the
// caller's pointers need to last only for the call.
EM_JS(void, web_fetch, (int id, const char* method, const char* url, const char* headers, const char* body,
                        int body_len, int send_body, double timeout_ms), {
    var reqs = Module.velunoraFetch || (Module.velunoraFetch = {});
    var ctl = new AbortController();
    var why = "";
    reqs[id] = function(reason) { why = reason; ctl.abort(); };
    var text = function(s) {
        // lengthBytesUTF8 leaves out the closing zero, hence the extra byte.
        var size = lengthBytesUTF8(s) + 1;
        var p = _malloc(size);
        stringToUTF8(s, p, size);
        return p;
    };
    var ended = false;
    var end = function(error) {
        // Only the first end is reported. Removing the entry in reqs then turns a later cancel
        // into a no-op.
        if (ended) return;
        ended = true;
        if (timer) clearTimeout(timer);
        delete reqs[id];
        var p = text(error);
        _velunora_web_fetch_end(id, p);
        _free(p);
    };
    var init = {method: UTF8ToString(method), headers: JSON.parse(UTF8ToString(headers)), signal: ctl.signal,
                redirect: 'follow', credentials: 'omit'};
    if (send_body) init.body = HEAPU8.slice(body, body + body_len);
    var timer = timeout_ms > 0 ? setTimeout(function() { why = 'timed out'; ctl.abort(); }, timeout_ms) : 0;
    fetch(UTF8ToString(url), init).then(function(resp) {
        var length = resp.headers.get('Content-Length');
        var type = text(resp.headers.get('Content-Type') || "");
        // A missing Content-Length is passed as -1, which head() keeps as an unknown total.
        var go = _velunora_web_fetch_head(id, resp.status, type, length === null ? -1 : Number(length));
        _free(type);
        // After a refusal the error stays empty, because the C++ side already holds the reason in
        // the job's status or stop_reason.
        if (!go || !resp.body) {
            if (!go) ctl.abort();
            end("");
            return;
        }
        var reader = resp.body.getReader();
        var pump = function() {
            return reader.read().then(function(r) {
                if (r.done) { end(""); return; }
                var n = r.value.length;
                // The chunk is lent to C++ for one call and freed right after it, so chunk() has
                // to write or copy the bytes before it returns.
                var p = _malloc(n);
                HEAPU8.set(r.value, p);
                var more = _velunora_web_fetch_chunk(id, p, n);
                _free(p);
                if (!more) { ctl.abort(); end(""); return; }
                return pump();
            });
        };
        // Returning the promise brings a failed read to the catch below, where a reason set by a
        // cancel or the timeout wins over the browser's own abort message.
        return pump();
    }).catch(function(e) { end(why || String(e && e.message || e) || 'the transfer failed'); });
});

// Downloads land in IndexedDB, which the browser may clear to make room
// unless the site's storage is persistent.
EM_JS(void, web_persist_storage, (), {
    if (!navigator.storage || !navigator.storage.persist) return;
    navigator.storage.persisted().then(function(already) {
        if (already) return;
        return navigator.storage.persist().then(function(granted) {
            console.log('velunora: persistent storage ' + (granted ? 'granted' : 'not granted'));
        });
    }).catch(function() {});
});

EM_JS(void, web_fetch_cancel, (int id), {
    var reqs = Module.velunoraFetch;
    if (reqs && reqs[id]) reqs[id]('cancelled');
});

}  // namespace

extern "C" {
EMSCRIPTEN_KEEPALIVE int velunora_web_fetch_head(int id, int status, const char* type, double total) {
    return the_client && the_client->head(id, status, type ? type : "", total) ? 1 : 0;
}
EMSCRIPTEN_KEEPALIVE int velunora_web_fetch_chunk(int id, const std::uint8_t* data, int size) {
    return the_client && the_client->chunk(id, data, std::size_t(size)) ? 1 : 0;
}
EMSCRIPTEN_KEEPALIVE void velunora_web_fetch_end(int id, const char* error) {
    if (the_client) the_client->end(id, error ? error : "");
}
}

namespace platform {

FetchHttpClient::FetchHttpClient(Engine& engine) : engine_(engine) { the_client = this; }

FetchHttpClient::~FetchHttpClient() {
    // Cleared before the cancels, since the ends they cause arrive later and must not reach a
    // destroyed client.
    if (the_client == this) the_client = nullptr;
    for (auto& [id, job] : jobs_) {
        web_fetch_cancel(id);
        if (job.part) std::fclose(job.part);
    }
}

std::shared_ptr<HttpTransfer> FetchHttpClient::start(HttpRequest request) {
    auto transfer = std::make_shared<HttpTransfer>();
    if (request.url.rfind("http://", 0) != 0 && request.url.rfind("https://", 0) != 0) {
        HttpResult r;
        r.error = "not an http or https address: " + request.url;
        // Posted rather than finished here, so the caller holds the transfer before its result
        // arrives.
        engine_.post([transfer, r = std::move(r)]() mutable { transfer->finish(std::move(r)); });
        return transfer;
    }
    if (request.sink == HttpRequest::Sink::File && !asked_persistence_) {
        asked_persistence_ = true;
        web_persist_storage();
    }
    int id = next_id_++;
    // References into a std::map stay valid while other jobs come and go.
    Job& job = jobs_[id];
    job.transfer = transfer;
    job.request = std::move(request);
    const HttpRequest& r = job.request;
    Json headers = Json::array();
    for (const auto& [name, value] : r.headers) headers.push_back({name, value});
    // The hook holds only the id, so it does no harm once the job is gone. The result still comes
    // through end().
    transfer->set_cancel_hook([id] { web_fetch_cancel(id); });
    // A POST sends its body even when empty; other methods send one only when there are bytes.
    const bool send_body = !r.body.empty() || r.method == "POST";
    web_fetch(id, r.method.c_str(), r.url.c_str(), headers.dump().c_str(), r.body.data(), int(r.body.size()),
              send_body ? 1 : 0, double(r.timeout_ms));
    return transfer;
}

bool FetchHttpClient::head(int id, long status, const std::string& content_type, double total) {
    auto it = jobs_.find(id);
    if (it == jobs_.end()) return false;
    Job& job = it->second;
    job.status = status;
    job.content_type = content_type;
    job.total = total >= 0 ? std::int64_t(total) : -1;
    // With no stop_reason set, finish() reports the status itself, such as "HTTP 404".
    if (status >= 400) return false;  // its body goes nowhere
    const HttpRequest& r = job.request;
    // Refuses early when the announced size is too large: with max_body 1000, a total of 1500
    // stops here. An unknown total of -1 passes and is caught by the count in chunk(). A max_body
    // of 0 means no limit.
    if (r.sink != HttpRequest::Sink::File && r.max_body && job.total > std::int64_t(r.max_body)) {
        job.stop_reason = "the answer is larger than " + std::to_string(r.max_body) + " bytes";
        return false;
    }
    if (r.sink == HttpRequest::Sink::File) {
        const std::string part = r.file + AtomicFile::kPartSuffix;
        std::error_code ec;
        // A failure here is not checked, because fopen then fails too and gives the reason.
        std::filesystem::create_directories(std::filesystem::path(r.file).parent_path(), ec);
        job.part = std::fopen(part.c_str(), "wb");
        if (!job.part) {
            job.stop_reason = "cannot write " + part;
            return false;
        }
    }
    job.transfer->report_progress(0, job.total);
    return true;
}

bool FetchHttpClient::chunk(int id, const std::uint8_t* data, std::size_t size) {
    auto it = jobs_.find(id);
    if (it == jobs_.end()) return false;
    Job& job = it->second;
    job.received += size;
    const HttpRequest& r = job.request;
    if (job.part) {
        if (std::fwrite(data, 1, size, job.part) != size) {
            job.stop_reason = "cannot write " + r.file + AtomicFile::kPartSuffix;
            return false;
        }
    } else {
        // Checked before the bytes are kept: with max_body 1000, two chunks of 600 make 1200 and
        // the second is not added.
        if (r.max_body && job.received > r.max_body) {
            job.stop_reason = "the answer is larger than " + std::to_string(r.max_body) + " bytes";
            return false;
        }
        job.body.insert(job.body.end(), data, data + size);
    }
    job.transfer->report_progress(job.received, job.total);
    return true;
}

void FetchHttpClient::end(int id, const std::string& error) {
    auto it = jobs_.find(id);
    if (it == jobs_.end()) return;
    finish(id, it->second, error);
    jobs_.erase(it);
}

void FetchHttpClient::finish(int, Job& job, std::string error) {
    HttpResult result;
    result.status = job.status;
    result.content_type = job.content_type;
    const HttpRequest& r = job.request;
    // The order matters: a cancel also shows up as an error from the page, so it is tested first,
    // and this side's own reason comes before the page's. A status of 0 means head() never ran for
    // this job.
    if (job.transfer->cancel_requested())
        result.error = HttpTransfer::kCancelled;
    else if (!job.stop_reason.empty())
        result.error = job.stop_reason;
    else if (!error.empty())
        result.error = error;
    else if (job.status >= 400)
        result.error = "HTTP " + std::to_string(job.status);
    else if (job.status == 0)
        result.error = "no answer";

    if (r.sink == HttpRequest::Sink::File) {
        const std::string part = r.file + AtomicFile::kPartSuffix;
        bool written = job.part != nullptr;
        // Closing flushes buffered bytes, so a write error may show only now. It also has to come
        // before the check, which reads the part by its path.
        if (job.part && std::fclose(job.part) != 0 && result.error.empty()) result.error = "cannot write " + part;
        job.part = nullptr;
        // An empty body never opened the part.
        if (result.error.empty() && !written) {
            if (std::FILE* f = std::fopen(part.c_str(), "wb")) std::fclose(f);
        }
        // The check sees the part before the rename, so a rejected download leaves an earlier file
        // at the target as it was.
        if (result.error.empty() && r.check) result.error = r.check(part, job.content_type);
        std::error_code ec;
        if (result.error.empty()) {
            std::filesystem::rename(part, r.file, ec);
            if (ec) result.error = "cannot rename " + part + ": " + ec.message();
        }
        // Any error up to here, a failed rename included, drops the part; the folder is saved only
        // after a successful rename.
        if (!result.error.empty()) std::filesystem::remove(part, ec);
        else sync_data_folder();
    } else {
        result.body = std::move(job.body);
        if (r.sink == HttpRequest::Sink::Image && result.error.empty()) {
            SdlImageDecoder decoder;
            result.image = decoder.decode(result.body);
            if (!result.image) result.error = "not a picture";
        }
    }
    // When the total is unknown, the received count stands in for it, so 700 bytes end as 700 of
    // 700.
    if (result.error.empty()) job.transfer->report_progress(job.received, job.total < 0 ? std::int64_t(job.received) : job.total);
    // The task owns the transfer and the result, since end() erases the job right after this.
    engine_.post([transfer = job.transfer, result = std::move(result)]() mutable { transfer->finish(std::move(result)); });
}

}  // namespace platform
