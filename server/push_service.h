#pragma once

#include <filesystem>
#include <string>

#include "push_sender.h"
#include "push_store.h"
#include "push_subscription.h"
#include "server_clock.h"
#include "vapid_key.h"

// Reminders for web apps that are closed: the key, the subscriptions and the
// sender, as one piece the routes reach through the server's context.
struct PushService {
    PushService(const std::filesystem::path& key_file, const std::filesystem::path& database, std::string subject,
                bool allow_loopback_http)
        : key(VapidKey::load_or_create(key_file)),
          store(database),
          rule{allow_loopback_http},
          sender(store, key, clock, {std::move(subject), allow_loopback_http}) {}

    ServerClock clock;
    VapidKey key;
    PushStore store;
    PushEndpointRule rule;
    PushSender sender;  // last: its thread uses the others
};
