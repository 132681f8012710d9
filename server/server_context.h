#pragma once

#include <atomic>

#include "accounts.h"
#include "content_store.h"
#include "media_library.h"
#include "peer_rate_limit.h"

struct PushService;

// Everything the request handlers share. Handlers run on the HTTP library's worker
// threads: the content and media are read-only after start, the accounts and the push store lock.
struct ServerContext {
    ContentStore content;
    MediaLibrary media;
    Accounts accounts;
    PeerRateLimit registration_rate;
    size_t media_bytes_per_second = 0;  // 0: as fast as the connection goes
    std::atomic<bool> stopping{false};
    PushService* push = nullptr;  // none: no push routes
};
