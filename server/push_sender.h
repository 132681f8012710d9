#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>

#include "push_store.h"

class ServerClock;
class VapidKey;

// Sends each subscription its reminder when the time comes, as an encrypted
// Web Push message with the server's VAPID signature, from a thread of its
// own; a push service that no longer knows the subscription (404, 410) gets
// it dropped.
class PushSender {
public:
    struct Settings {
        std::string subject;               // the mailto: address push services may write to
        bool allow_loopback_http = false;  // tests: a push service on 127.0.0.1 over http
    };

    PushSender(PushStore& store, const VapidKey& key, const ServerClock& clock, Settings settings);
    ~PushSender();
    PushSender(const PushSender&) = delete;
    PushSender& operator=(const PushSender&) = delete;

    // Looks at the subscriptions again now: one changed, or the clock moved.
    void wake();

    // The message every reminder carries, as the app's reminder says it.
    static std::string payload();

private:
    void run();
    void send_due(int64_t now);
    // The HTTP status of the push service's answer, or 0 when none came.
    long deliver(const PushStore::Row& row, const std::string& body);

    PushStore& store_;
    const VapidKey& key_;
    const ServerClock& clock_;
    Settings settings_;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool woken_ = false;
    bool stopping_ = false;
    std::thread thread_;
};
