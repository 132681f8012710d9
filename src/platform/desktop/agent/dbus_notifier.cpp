/*
 * Shows one pending notification with blocking calls over a private connection that lives for a
 * single show. The bus address is looked up first, then the connection is made, the hints and
 * arguments are packed, Notify is called and the connection is closed. A failed step turns its
 * GError into the caller's error text and gives false, which the reminder agent answers by trying
 * again later.
 */
#include "platform/desktop/agent/dbus_notifier.h"

#include <gio/gio.h>

namespace platform {
namespace {

constexpr int kCallTimeoutMs = 10000;

// Takes ownership of e and frees it, so the message is copied out first and the caller must not
// touch e again.
std::string take_message(GError* e) {
    std::string m = e ? e->message : "unknown error";
    if (e) g_error_free(e);
    return m;
}

}  // namespace

bool DbusNotifier::show(const PendingNotification& p, std::string& error) {
    GError* e = nullptr;
    gchar* address = g_dbus_address_get_for_bus_sync(G_BUS_TYPE_SESSION, nullptr, &e);
    if (!address) {
        error = "no session bus: " + take_message(e);
        return false;
    }
    // A connection opened by address has to be told that it is the client side and that a message
    // bus, not a single peer, is at the other end.
    auto flags = GDBusConnectionFlags(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                      G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION);
    GDBusConnection* bus = g_dbus_connection_new_for_address_sync(address, flags, nullptr, nullptr, &e);
    g_free(address);
    if (!bus) {
        error = "cannot reach the session bus: " + take_message(e);
        return false;
    }

    GVariantBuilder hints;
    g_variant_builder_init(&hints, G_VARIANT_TYPE("a{sv}"));
    g_variant_builder_add(&hints, "{sv}", "urgency", g_variant_new_byte(guchar(p.urgency)));
    g_variant_builder_add(&hints, "{sv}", "desktop-entry", g_variant_new_string("velunora"));
    if (!p.sound_file.empty()) g_variant_builder_add(&hints, "{sv}", "sound-file", g_variant_new_string(p.sound_file.c_str()));
    if (!p.picture_file.empty())
        g_variant_builder_add(&hints, "{sv}", "image-path", g_variant_new_string(p.picture_file.c_str()));
    const gchar* const no_actions[] = {nullptr};
    const Notification& n = p.notification;
    // g_variant_new uses up the hints builder and the call below takes the floating args, so
    // neither is freed here. The 0 replaces no earlier notification; the -1 leaves the expiry to
    // the service.
    GVariant* args = g_variant_new("(susss^asa{sv}i)", "Velunora", guint32(0), p.icon_file.c_str(), n.title.c_str(),
                                   n.text.c_str(), no_actions, &hints, gint32(-1));
    GVariant* reply = g_dbus_connection_call_sync(bus, "org.freedesktop.Notifications", "/org/freedesktop/Notifications",
                                                  "org.freedesktop.Notifications", "Notify", args, G_VARIANT_TYPE("(u)"),
                                                  G_DBUS_CALL_FLAGS_NONE, kCallTimeoutMs, nullptr, &e);
    bool ok = reply != nullptr;
    if (reply)
        g_variant_unref(reply);
    else
        error = "the notification service refused it: " + take_message(e);
    g_dbus_connection_close_sync(bus, nullptr, nullptr);
    g_object_unref(bus);
    return ok;
}

}  // namespace platform
