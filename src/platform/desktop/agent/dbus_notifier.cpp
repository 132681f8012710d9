/*
 * Shows notifications by calling the desktop's service over D-Bus and keeps track of which are
 * still open. show() connects when needed, sends the request from the caller's thread and records
 * the id it gets back, while a second thread runs a GLib main loop that delivers the close and
 * click signals. The two threads share open_, guarded by mutex_, and closed_ wakes wait_closed()
 * when ids leave that set.
 */
#include "platform/desktop/agent/dbus_notifier.h"

#include <algorithm>
#include <future>
#include <string_view>

namespace platform {
namespace {

constexpr int kCallTimeoutMs = 10000;
constexpr const char* kService = "org.freedesktop.Notifications";
constexpr const char* kPath = "/org/freedesktop/Notifications";

// Takes ownership of the error and frees it, so the pointer must not be used afterwards; null
// gives a generic text.
std::string take_message(GError* e) {
    std::string m = e ? e->message : "unknown error";
    if (e) g_error_free(e);
    return m;
}

}  // namespace

DbusNotifier::DbusNotifier(Hooks hooks) : hooks_(std::move(hooks)) {
    context_ = g_main_context_new();
    loop_ = g_main_loop_new(context_, FALSE);
    thread_ = std::thread([this] {
        g_main_context_push_thread_default(context_);
        g_main_loop_run(loop_);
        g_main_context_pop_thread_default(context_);
    });
}

DbusNotifier::~DbusNotifier() {
    // Quitting from inside the loop works even if the thread has not reached g_main_loop_run()
    // yet: the request waits in the context until the loop runs it.
    g_main_context_invoke(
        context_, [](gpointer loop) { g_main_loop_quit(static_cast<GMainLoop*>(loop)); return G_SOURCE_REMOVE; }, loop_);
    thread_.join();
    // After the join no callback can be running, so the handlers and the connection can go. The
    // connection is this object's own, not the shared one of g_bus_get(), so closing it cuts off
    // nobody else.
    if (bus_) {
        g_signal_handlers_disconnect_by_data(bus_, this);
        if (subscription_) g_dbus_connection_signal_unsubscribe(bus_, subscription_);
        g_dbus_connection_close_sync(bus_, nullptr, nullptr);
        g_object_unref(bus_);
    }
    g_main_loop_unref(loop_);
    g_main_context_unref(context_);
}

// Hands f over through a Call on this stack frame; the wait keeps that frame, and whatever f
// captured by reference, alive until f has run.
void DbusNotifier::on_signal_thread(const std::function<void()>& f) {
    struct Call {
        const std::function<void()>& f;
        std::promise<void> done;
    } call{f, {}};
    std::future<void> done = call.done.get_future();
    g_main_context_invoke(
        context_,
        [](gpointer p) {
            auto* c = static_cast<Call*>(p);
            c->f();
            c->done.set_value();
            return G_SOURCE_REMOVE;
        },
        &call);
    done.wait();
}

bool DbusNotifier::connect(std::string& error) {
    if (bus_ && !g_dbus_connection_is_closed(bus_)) return true;
    if (bus_) {
        g_signal_handlers_disconnect_by_data(bus_, this);
        if (subscription_) g_dbus_connection_signal_unsubscribe(bus_, subscription_);
        g_object_unref(bus_);
        bus_ = nullptr;
        subscription_ = 0;
    }
    GError* e = nullptr;
    gchar* address = g_dbus_address_get_for_bus_sync(G_BUS_TYPE_SESSION, nullptr, &e);
    if (!address) {
        error = "no session bus: " + take_message(e);
        return false;
    }
    // Made on the signal thread, whose context is its default there, so the
    // connection's and the subscription's callbacks run on it.
    on_signal_thread([&] {
        // A message bus needs both flags: one makes this side authenticate as the client, the
        // other has GDBus say Hello and receive a unique name.
        auto flags = GDBusConnectionFlags(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                          G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION);
        bus_ = g_dbus_connection_new_for_address_sync(address, flags, nullptr, nullptr, &e);
        if (!bus_) return;
        g_dbus_connection_set_exit_on_close(bus_, FALSE);
        g_signal_connect(bus_, "closed", G_CALLBACK(&DbusNotifier::on_closed), this);
        // The bus checks the sender: only the service's current owner.
        subscription_ = g_dbus_connection_signal_subscribe(bus_, kService, kService, nullptr, kPath, nullptr,
                                                           G_DBUS_SIGNAL_FLAGS_NONE, &DbusNotifier::on_signal, this, nullptr);
    });
    g_free(address);
    if (!bus_) {
        error = "cannot reach the session bus: " + take_message(e);
        return false;
    }
    // Asked anew on each new connection, as another service may answer by then. If the call fails
    // this stays false, and show() plays the sound through the hook.
    service_plays_sound_ = false;
    GVariant* caps = g_dbus_connection_call_sync(bus_, kService, kPath, kService, "GetCapabilities", nullptr,
                                                 G_VARIANT_TYPE("(as)"), G_DBUS_CALL_FLAGS_NONE, kCallTimeoutMs, nullptr, nullptr);
    if (caps) {
        GVariantIter* it = nullptr;
        const gchar* cap = nullptr;
        g_variant_get(caps, "(as)", &it);
        while (g_variant_iter_loop(it, "&s", &cap))
            if (std::string_view(cap) == "sound") service_plays_sound_ = true;
        g_variant_iter_free(it);
        g_variant_unref(caps);
    }
    return true;
}

// Runs on the signal thread. Without the wake-up, wait_closed() would sleep out its time waiting
// for NotificationClosed signals that this connection can no longer deliver.
void DbusNotifier::on_closed(GDBusConnection*, gboolean, GError*, gpointer self) {
    // What was open went with the bus.
    auto* n = static_cast<DbusNotifier*>(self);
    std::lock_guard lock(n->mutex_);
    n->open_.clear();
    n->closed_.notify_all();
}

void DbusNotifier::on_signal(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* signal,
                             GVariant* params, gpointer self) {
    auto* n = static_cast<DbusNotifier*>(self);
    std::string_view name = signal;
    guint32 id = 0;
    if (name == "ActionInvoked" && g_variant_is_of_type(params, G_VARIANT_TYPE("(us)"))) {
        const gchar* action = nullptr;
        g_variant_get(params, "(u&s)", &id, &action);
        bool ours;
        {
            // The lock is dropped before activate runs, so a slow hook does not block show() or
            // wait_closed() on mutex_.
            std::lock_guard lock(n->mutex_);
            ours = n->open_.count(id) > 0;
        }
        if (ours && std::string_view(action) == kDefaultAction && n->hooks_.activate) n->hooks_.activate();
    } else if (name == "NotificationClosed" && g_variant_is_of_type(params, G_VARIANT_TYPE("(uu)"))) {
        guint32 reason = 0;
        g_variant_get(params, "(uu)", &id, &reason);
        std::lock_guard lock(n->mutex_);
        n->open_.erase(id);
        n->closed_.notify_all();
    }
}

bool DbusNotifier::show(const PendingNotification& p, std::string& error) {
    if (!connect(error)) return false;
    GVariantBuilder hints;
    g_variant_builder_init(&hints, G_VARIANT_TYPE("a{sv}"));
    g_variant_builder_add(&hints, "{sv}", "urgency", g_variant_new_byte(guchar(p.urgency)));
    g_variant_builder_add(&hints, "{sv}", "desktop-entry", g_variant_new_string("velunora"));
    if (!p.sound_file.empty()) g_variant_builder_add(&hints, "{sv}", "sound-file", g_variant_new_string(p.sound_file.c_str()));
    if (!p.picture_file.empty())
        g_variant_builder_add(&hints, "{sv}", "image-path", g_variant_new_string(p.picture_file.c_str()));
    // A click on the notification itself opens the app.
    const gchar* const actions[] = {kDefaultAction, "Abrir Velunora", nullptr};
    const Notification& n = p.notification;
    // Id 0 asks for a new notification rather than replacing one, and -1 leaves the expiry time to
    // the service. The call uses up the hints builder, and args is a floating reference that the
    // D-Bus call takes over, so neither is freed here.
    GVariant* args = g_variant_new("(susss^asa{sv}i)", "Velunora", guint32(0), p.icon_file.c_str(), n.title.c_str(),
                                   n.text.c_str(), actions, &hints, gint32(-1));
    GError* e = nullptr;
    GVariant* reply = g_dbus_connection_call_sync(bus_, kService, kPath, kService, "Notify", args, G_VARIANT_TYPE("(u)"),
                                                  G_DBUS_CALL_FLAGS_NONE, kCallTimeoutMs, nullptr, &e);
    if (!reply) {
        error = "the notification service refused it: " + take_message(e);
        return false;
    }
    guint32 id = 0;
    g_variant_get(reply, "(u)", &id);
    g_variant_unref(reply);
    {
        std::lock_guard lock(mutex_);
        open_.insert(id);
    }
    if (!p.sound_file.empty() && !service_plays_sound_ && hooks_.play_sound) hooks_.play_sound(p.sound_file);
    return true;
}

// The predicate is checked before the first wait, so with nothing open this returns true at once;
// after `most` it returns whether the set is empty by then.
bool DbusNotifier::wait_closed(std::chrono::milliseconds most) {
    std::unique_lock lock(mutex_);
    return closed_.wait_for(lock, most, [&] { return open_.empty(); });
}

}  // namespace platform
