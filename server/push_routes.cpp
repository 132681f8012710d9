/*
 * Registers the routes with which a browser fetches the push key and stores or removes its
 * subscription, plus a few for tests. The handlers share one PushService: its store keeps each
 * subscription with the time of its next reminder, and its clock supplies the current time. Its
 * sender is woken after a subscription is stored or the clock is set.
 */
#include "push_routes.h"

#include <httplib.h>

#include "json_reply.h"
#include "limited_body.h"
#include "push_service.h"
#include "server_context.h"
#include "server_log.h"

using json = nlohmann::ordered_json;

void add_push_routes(httplib::Server& server, ServerContext& context, bool test_endpoints) {
    // The handlers keep this pointer, not the context, so the service must outlive the server's
    // use of them. When it is null no push route is registered, not even the test ones.
    PushService* push = context.push;
    if (!push) return;

    // The one answer without the envelope: the page hands the key to the
    // browser as it is.
    server.Get("/api/push/key", [push](const httplib::Request&, httplib::Response& response) {
        reply_json(response, {{"publicKey", push->key.public_key()}});
    });

    on_body(server, "PUT", "/api/push/subscription", [push](const httplib::Request& request,
                                                            httplib::Response& response) {
        std::string error;
        auto subscription = parse_push_subscription(request.body, push->rule, error);
        if (!subscription) {
            log_line("push subscription refused: " + error);
            reply_error(response, 400, error);
            return;
        }
        // Counted from the service's own clock, so a time set through /test/clock also decides the
        // reminder stored here.
        const int64_t next = next_reminder(subscription->times, push->clock.now());
        if (!push->store.put(*subscription, next)) {
            reply_error(response, 503, "the subscriptions cannot be stored now");
            return;
        }
        // Comes after the store has accepted the row; woken earlier, the sender could look before
        // the new reminder is there.
        push->sender.wake();
        reply_data(response, {{"nextReminder", next}});
    });

    on_body(server, "DELETE", "/api/push/subscription", [push](const httplib::Request& request,
                                                               httplib::Response& response) {
        std::string error;
        auto endpoint = parse_push_unsubscription(request.body, error);
        if (!endpoint) {
            reply_error(response, 400, error);
            return;
        }
        // No result of remove() is turned into an error here; what it returns goes into the reply
        // as "removed".
        reply_data(response, {{"removed", push->store.remove(*endpoint)}});
    });

    // Everything below is registered only with the test endpoints on, so a route meant for normal
    // use belongs above this line.
    if (!test_endpoints) return;

    // Moves the reminders' clock: {"now": seconds since 1970}.
    on_body(server, "PUT", "/test/clock", [push](const httplib::Request& request, httplib::Response& response) {
        // With exceptions switched off, malformed JSON gives a discarded value, which is not an
        // object and so gets the same 400 as a wrong shape.
        const json data = json::parse(request.body, nullptr, false);
        // The order matters: `data` is const, and reading a key that is absent from a const object
        // is undefined, so contains() has to come first. 5.0 and "5" are refused, as neither is a
        // JSON integer.
        if (!data.is_object() || !data.contains("now") || !data["now"].is_number_integer()) {
            reply_error(response, 400, "the body must be {\"now\": seconds since 1970}");
            return;
        }
        // The clock moves before the sender is woken, so the sender works with the new time.
        push->clock.set(data["now"].get<int64_t>());
        push->sender.wake();
        reply_data(response, {{"now", push->clock.now()}});
    });
    server.Get("/test/clock", [push](const httplib::Request&, httplib::Response& response) {
        reply_data(response, {{"now", push->clock.now()}});
    });

    // The subscriptions with their next reminders (no keys).
    server.Get("/test/push", [push](const httplib::Request&, httplib::Response& response) {
        // Started as an array, so an empty store is answered with [] and not null.
        json list = json::array();
        for (const auto& row : push->store.all()) {
            list.push_back({{"endpoint", row.subscription.endpoint}, {"nextReminder", row.next_at}});
        }
        reply_data(response, list);
    });
}
