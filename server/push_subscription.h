#pragma once

#include <optional>
#include <string>

#include "reminder_time.h"

// A browser's push subscription with the reminder times it wants, as a page
// PUTs it to /api/push/subscription.
struct PushSubscription {
    std::string endpoint;  // where the push service takes messages for the browser
    std::string p256dh;    // base64url, as sent
    std::string auth;      // base64url, as sent
    ReminderTimes times;
};

// Which push services the server will send to. The endpoint is an address
// from outside that the server then requests: only https on port 443 to a
// host name, or, for the tests, plain http to 127.0.0.1.
struct PushEndpointRule {
    bool allow_loopback_http = false;
};

// Whether `endpoint` may be sent to; when not, the reason goes in `error`.
bool push_endpoint_allowed(const std::string& endpoint, const PushEndpointRule& rule, std::string& error);

// Reads and checks the body of a PUT; on a mistake, nothing, with the reason.
std::optional<PushSubscription> parse_push_subscription(const std::string& body, const PushEndpointRule& rule,
                                                        std::string& error);

// Reads the endpoint of a DELETE's body.
std::optional<std::string> parse_push_unsubscription(const std::string& body, std::string& error);
