#pragma once

#include <atomic>

#include "accounts.h"
#include "content_store.h"
#include "media_library.h"

// Everything the request handlers share. Handlers run on the HTTP library's worker
// threads: the content and media are read-only after start, the accounts lock.
struct ServerContext {
    ContentStore content;
    MediaLibrary media;
    Accounts accounts;
    std::atomic<bool> stopping{false};
};
