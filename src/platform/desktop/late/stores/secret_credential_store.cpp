#include "platform/desktop/late/stores/secret_credential_store.h"

#include <libsecret/secret.h>
#include <sys/stat.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <thread>

#include "platform/log.h"

namespace platform {
namespace {

using std::chrono::milliseconds;

// The keyring normally answers in milliseconds; a call that takes longer is
// stuck (a service being started that never comes up, a prompt nobody
// sees), and the run carries on without the keyring rather than freeze.
constexpr milliseconds kKeyringTimeout{5000};
constexpr int kBusProbeTimeoutMs = 2000;
constexpr const char* kSecretServiceName = "org.freedesktop.secrets";

const SecretSchema* schema() {
    static const SecretSchema s = [] {
        SecretSchema v{};
        v.name = "org.velunora.Credential";
        v.flags = SECRET_SCHEMA_NONE;
        v.attributes[0] = {"name", SECRET_SCHEMA_ATTRIBUTE_STRING};
        return v;
    }();
    return &s;
}

// Cancels a blocking libsecret call once its time is up; libsecret's
// synchronous calls give up as soon as their cancellable fires.
class Deadline {
public:
    explicit Deadline(milliseconds limit) : watcher_([this, limit] {
        std::unique_lock lock(mutex_);
        if (!done_cv_.wait_for(lock, limit, [this] { return done_; })) g_cancellable_cancel(cancellable_);
    }) {}
    ~Deadline() {
        {
            std::lock_guard lock(mutex_);
            done_ = true;
        }
        done_cv_.notify_one();
        watcher_.join();
        g_object_unref(cancellable_);
    }
    Deadline(const Deadline&) = delete;
    Deadline& operator=(const Deadline&) = delete;

    GCancellable* cancellable() const { return cancellable_; }
    bool expired() const { return g_cancellable_is_cancelled(cancellable_); }

private:
    GCancellable* cancellable_ = g_cancellable_new();
    std::mutex mutex_;
    std::condition_variable done_cv_;
    bool done_ = false;
    std::thread watcher_;  // last: starts once the members it reads exist
};

// Why a call failed, in words fit for the log (never holds the secret).
std::string describe(GError* error, const Deadline& deadline) {
    std::string reason = deadline.expired() ? "the keyring did not answer in time"
                         : error            ? error->message
                                            : "unknown error";
    if (error) g_error_free(error);
    return reason;
}

bool is_socket(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && S_ISSOCK(st.st_mode);
}

bool bus_answers_bool(GDBusConnection* bus, const char* method, const char* name, bool* out, std::string& reason) {
    GError* error = nullptr;
    GVariant* reply = g_dbus_connection_call_sync(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                                  "org.freedesktop.DBus", method, g_variant_new("(s)", name),
                                                  G_VARIANT_TYPE("(b)"), G_DBUS_CALL_FLAGS_NONE, kBusProbeTimeoutMs,
                                                  nullptr, &error);
    if (!reply) {
        reason = error ? error->message : "no reply from the session bus";
        if (error) g_error_free(error);
        return false;
    }
    gboolean value = FALSE;
    g_variant_get(reply, "(b)", &value);
    g_variant_unref(reply);
    *out = value;
    return true;
}

bool service_activatable(GDBusConnection* bus) {
    GVariant* reply = g_dbus_connection_call_sync(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                                  "org.freedesktop.DBus", "ListActivatableNames", nullptr,
                                                  G_VARIANT_TYPE("(as)"), G_DBUS_CALL_FLAGS_NONE, kBusProbeTimeoutMs,
                                                  nullptr, nullptr);
    if (!reply) return false;
    GVariantIter* names = nullptr;
    const gchar* name = nullptr;
    bool found = false;
    g_variant_get(reply, "(as)", &names);
    while (!found && g_variant_iter_next(names, "&s", &name)) found = g_strcmp0(name, kSecretServiceName) == 0;
    g_variant_iter_free(names);
    g_variant_unref(reply);
    return found;
}

// Whether a Secret Service is running or can be started, checked without
// anything that could block for long: with no bus address at all GLib
// would try to launch a bus, so that case stops here. The check uses its
// own connection to the address configured now, since GLib keeps the shared
// session connection for the life of the process.
bool secret_service_reachable(std::string& reason) {
    const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    if (!address || !*address) {
        const char* runtime = std::getenv("XDG_RUNTIME_DIR");
        if (!runtime || !is_socket(std::string(runtime) + "/bus")) {
            reason = "no session bus";
            return false;
        }
    }
    Deadline deadline(kKeyringTimeout);
    GError* error = nullptr;
    gchar* bus_address = g_dbus_address_get_for_bus_sync(G_BUS_TYPE_SESSION, deadline.cancellable(), &error);
    GDBusConnection* probe =
        bus_address ? g_dbus_connection_new_for_address_sync(
                          bus_address,
                          GDBusConnectionFlags(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                               G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
                          nullptr, deadline.cancellable(), &error)
                    : nullptr;
    g_free(bus_address);
    if (!probe) {
        reason = "cannot reach the session bus: " + describe(error, deadline);
        return false;
    }
    bool owned = false;
    bool answered = bus_answers_bool(probe, "NameHasOwner", kSecretServiceName, &owned, reason);
    bool reachable = answered && (owned || service_activatable(probe));
    if (answered && !reachable) reason = "no Secret Service on the session bus";
    g_dbus_connection_close_sync(probe, nullptr, nullptr);
    g_object_unref(probe);
    if (!reachable) return false;

    // libsecret talks over the shared connection, which would otherwise end
    // the whole process if the bus went away.
    GDBusConnection* shared = g_bus_get_sync(G_BUS_TYPE_SESSION, deadline.cancellable(), &error);
    if (!shared) {
        reason = "cannot reach the session bus: " + describe(error, deadline);
        return false;
    }
    g_dbus_connection_set_exit_on_close(shared, FALSE);
    g_object_unref(shared);
    return true;
}

}  // namespace

bool SecretCredentialStore::use_keyring() {
    if (state_ == State::unknown) {
        std::string reason;
        if (secret_service_reachable(reason))
            state_ = State::keyring;
        else
            fall_back(reason);
    }
    return state_ == State::keyring;
}

void SecretCredentialStore::fall_back(const std::string& reason) {
    if (state_ == State::memory) return;
    state_ = State::memory;
    warn("credential store unavailable; " + reason + "; secrets are kept for this run only");
}

// memory_ mirrors what this run knows, so a keyring that fails mid-run
// still leaves the secrets already seen usable until exit.
std::optional<std::string> SecretCredentialStore::get(const std::string& name) {
    std::lock_guard lock(mutex_);
    if (use_keyring()) {
        Deadline deadline(kKeyringTimeout);
        GError* error = nullptr;
        SecretValue* value = secret_password_lookup_binary_sync(schema(), deadline.cancellable(), &error, "name",
                                                                name.c_str(), nullptr);
        if (value) {
            gsize length = 0;
            const gchar* data = secret_value_get(value, &length);
            std::string secret(data, length);
            secret_value_unref(value);
            memory_[name] = secret;
            return secret;
        }
        if (!error && !deadline.expired()) {
            memory_.erase(name);
            return std::nullopt;
        }
        fall_back("lookup failed: " + describe(error, deadline));
    }
    auto it = memory_.find(name);
    if (it == memory_.end()) return std::nullopt;
    return it->second;
}

void SecretCredentialStore::set(const std::string& name, const std::string& secret) {
    std::lock_guard lock(mutex_);
    memory_[name] = secret;
    if (!use_keyring()) return;
    Deadline deadline(kKeyringTimeout);
    GError* error = nullptr;
    SecretValue* value = secret_value_new(secret.data(), static_cast<gssize>(secret.size()), "text/plain");
    std::string label = "Velunora: " + name;
    gboolean stored = secret_password_store_binary_sync(schema(), SECRET_COLLECTION_DEFAULT, label.c_str(), value,
                                                        deadline.cancellable(), &error, "name", name.c_str(),
                                                        nullptr);
    secret_value_unref(value);
    if (!stored) fall_back("store failed: " + describe(error, deadline));
}

void SecretCredentialStore::remove(const std::string& name) {
    std::lock_guard lock(mutex_);
    memory_.erase(name);
    if (!use_keyring()) return;
    Deadline deadline(kKeyringTimeout);
    GError* error = nullptr;
    // False without an error just means there was nothing to remove.
    secret_password_clear_sync(schema(), deadline.cancellable(), &error, "name", name.c_str(), nullptr);
    if (error || deadline.expired()) fall_back("remove failed: " + describe(error, deadline));
}

}  // namespace platform
