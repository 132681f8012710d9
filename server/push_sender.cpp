/*
 * Waits on a thread of its own until a reminder is due and posts it to the push service. run()
 * alternates between send_due(), which takes due rows from the store in batches, encrypts the
 * message for each and hands it to deliver(), and a sleep timed by the earliest next_at. A row
 * that was handled is removed or given a new next_at, which takes it out of the due set. mutex_
 * guards woken_ and stopping_ and is not held while sending, so wake() does not wait for the
 * network.
 */
#include "push_sender.h"

#include <algorithm>
#include <chrono>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <curl/curl.h>
#include <nlohmann/json.hpp>

#include "base64url.h"
#include "push_encryption.h"
#include "server_clock.h"
#include "server_log.h"
#include "vapid_key.h"

namespace {

// A reminder an hour late is no longer worth showing (the server was down).
constexpr int64_t kStaleAfter = 3600;
// Push services keep an undelivered message this long.
constexpr int kTimeToLive = 3600;
// VAPID allows a token to expire at most 24 hours ahead; half of that leaves room for clocks that
// differ.
constexpr int64_t kTokenLifetime = 12 * 3600;
constexpr size_t kBatch = 100;

// The endpoint names a host by name; what it resolves to must still not be
// this machine or its network, so that no subscription sends the server's
// requests there.
bool public_address(const sockaddr* address) {
    if (address->sa_family == AF_INET) {
        const uint32_t a = ntohl(reinterpret_cast<const sockaddr_in*>(address)->sin_addr.s_addr);
        const auto in = [a](uint32_t net, int bits) { return (a >> (32 - bits)) == (net >> (32 - bits)); };
        return !(in(0x00000000, 8) || in(0x0a000000, 8) || in(0x7f000000, 8) || in(0xa9fe0000, 16) ||
                 in(0xac100000, 12) || in(0xc0a80000, 16) || in(0x64400000, 10) || in(0xe0000000, 3));
    }
    if (address->sa_family == AF_INET6) {
        const in6_addr& a = reinterpret_cast<const sockaddr_in6*>(address)->sin6_addr;
        // A mapped address carries an IPv4 one inside, which would otherwise miss the IPv4 ranges
        // above.
        if (IN6_IS_ADDR_V4MAPPED(&a)) return false;
        return !(IN6_IS_ADDR_LOOPBACK(&a) || IN6_IS_ADDR_UNSPECIFIED(&a) || IN6_IS_ADDR_LINKLOCAL(&a) ||
                 IN6_IS_ADDR_MULTICAST(&a) || (a.s6_addr[0] & 0xfe) == 0xfc);
    }
    return false;
}

// curl calls this with the address it has resolved and is about to connect to, so the check holds
// for that very connection and not for an earlier lookup. CURL_SOCKET_BAD makes the attempt fail.
curl_socket_t open_public_socket(void*, curlsocktype, curl_sockaddr* address) {
    if (!public_address(&address->addr)) return CURL_SOCKET_BAD;
    return socket(address->family, address->socktype, address->protocol);
}

// Claims the whole block as taken; a smaller count would make curl abort the transfer with an
// error.
size_t discard(char*, size_t size, size_t count, void*) { return size * count; }

std::string masked_endpoint(const std::string& endpoint) { return origin_of(endpoint) + "/…"; }

}  // namespace

PushSender::PushSender(PushStore& store, const VapidKey& key, const ServerClock& clock, Settings settings)
    : store_(store), key_(key), clock_(clock), settings_(std::move(settings)) {
    // Started in the body, when the members are ready. The first pass runs at once, so the store,
    // key and clock must be usable by now and outlive this object.
    thread_ = std::thread([this] { run(); });
}

PushSender::~PushSender() {
    {
        std::lock_guard lock(mutex_);
        // Set under the mutex, so that it cannot fall between run()'s test of the flags and its
        // sleep, where the notification would be lost.
        stopping_ = true;
    }
    wake_.notify_all();
    thread_.join();
}

void PushSender::wake() {
    {
        std::lock_guard lock(mutex_);
        woken_ = true;
    }
    wake_.notify_all();
}

std::string PushSender::payload() {
    return nlohmann::ordered_json{{"title", "¡Es tiempo de meditar!"},
                                  {"body", "Tus Ángeles esperan por ti."},
                                  {"icon", "logo.svg"},
                                  {"tag", "velunora-recordatorio"}}
        .dump();
}

void PushSender::run() {
    std::unique_lock lock(mutex_);
    while (!stopping_) {
        // Cleared before the store is read: a wake() during the pass sets it again, and the test
        // below then starts another pass instead of sleeping.
        woken_ = false;
        lock.unlock();
        const int64_t now = clock_.now();
        send_due(now);
        const auto next = store_.earliest();
        lock.lock();
        if (stopping_ || woken_) continue;
        // At least once a minute, in case the wall clock jumped; never less
        // than a second, so that a row that could not be moved on is not
        // sent again and again.
        const int64_t wait = next ? std::clamp<int64_t>(*next - clock_.now(), 1, 60) : 60;
        // With the earliest row 300 seconds off the wait is 60, with one already due 1, with an
        // empty store 60. The predicate sends spurious wakeups back to sleep.
        wake_.wait_for(lock, std::chrono::seconds(wait), [this] { return stopping_ || woken_; });
    }
}

void PushSender::send_due(int64_t now) {
    const std::string message = payload();
    for (;;) {
        const auto rows = store_.due(now, kBatch);
        for (const auto& row : rows) {
            // Counted from now and not from row.next_at, so reminders missed during a long stop
            // are not made up one by one.
            const int64_t next = next_reminder(row.subscription.times, now);
            if (now - row.next_at > kStaleAfter) {
                log_line("push to " + masked_endpoint(row.subscription.endpoint) + ": the reminder is stale, skipped");
                store_.set_next(row.subscription.endpoint, next);
                continue;
            }
            const auto p256dh = base64url_decode(row.subscription.p256dh);
            const auto auth = base64url_decode(row.subscription.auth);
            const auto body = p256dh && auth ? encrypt_push_message(message, {*p256dh, *auth}) : std::nullopt;
            const long status = body ? deliver(row, *body) : 0;
            log_line("push to " + masked_endpoint(row.subscription.endpoint) + ": " +
                     (status ? std::to_string(status) : std::string("no answer")));
            // These two mean that the subscription is gone for good. Any other outcome, a 500 or
            // no answer included, moves the row on to its next time; the missed message is not
            // tried again.
            if (status == 404 || status == 410) {
                store_.remove(row.subscription.endpoint);
            } else {
                store_.set_next(row.subscription.endpoint, next);
            }
        }
        // A short batch was the last: 250 due rows come as 100, 100 and 50.
        if (rows.size() < kBatch) return;
    }
}

long PushSender::deliver(const PushStore::Row& row, const std::string& body) {
    const std::string& endpoint = row.subscription.endpoint;
    std::string error;
    // Checked again: a row written by an older server, or under another rule.
    if (!push_endpoint_allowed(endpoint, {settings_.allow_loopback_http}, error)) {
        log_line("push to " + masked_endpoint(endpoint) + " refused: " + error);
        return 0;
    }
    const int64_t expires =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count() +
        kTokenLifetime;
    std::string authorization;
    // An exception that left the thread's function would end the whole process.
    try {
        authorization = "Authorization: " + key_.authorization(origin_of(endpoint), settings_.subject, expires);
    } catch (const std::exception& e) {
        log_line(std::string("push not signed: ") + e.what());
        return 0;
    }
    std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(), curl_easy_cleanup);
    if (!curl) return 0;
    curl_slist* headers = nullptr;
    for (const std::string& h : {authorization, std::string("Content-Encoding: aes128gcm"),
                                 std::string("Content-Type: application/octet-stream"),
                                 "TTL: " + std::to_string(kTimeToLive), std::string("Urgency: normal")}) {
        headers = curl_slist_append(headers, h.c_str());
    }
    CURL* c = curl.get();
    curl_easy_setopt(c, CURLOPT_URL, endpoint.c_str());
    curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers);
    // curl keeps the pointer and does not copy, so body must live until the transfer ends. The
    // size is given because encrypted bytes may include zeros.
    curl_easy_setopt(c, CURLOPT_POSTFIELDS, body.data());
    curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE, static_cast<long>(body.size()));
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, settings_.allow_loopback_http ? "http,https" : "https");
    // A redirect's target would not have passed push_endpoint_allowed(); the 3xx itself becomes
    // the status.
    curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, 10L);
    curl_easy_setopt(c, CURLOPT_TIMEOUT, 20L);
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, discard);
    if (!settings_.allow_loopback_http) curl_easy_setopt(c, CURLOPT_OPENSOCKETFUNCTION, open_public_socket);
    long status = 0;
    if (curl_easy_perform(c) == CURLE_OK) curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status);
    // Freed after the transfer, since the handle refers to the list until then.
    curl_slist_free_all(headers);
    return status;
}
