/*
 * Serves the MPRIS interfaces on the D-Bus session bus from a thread of its own. publish() and
 * seeked() store the state under a mutex and queue one flush, which emits the signals on the bus
 * thread. Calls from the controls go the other way: they are checked against a copy of the state
 * where needed and posted to the engine as requests for the handler. The thread connects as soon
 * as the session is built, and what is published before that is done waits in the stored state.
 * Destruction stops the loop and joins the thread.
 */
#include "platform/desktop/late/media/mpris_session.h"

#include <gio/gio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>

#include "platform/engine/engine.h"
#include "platform/log.h"

namespace platform {
namespace {

constexpr const char* kObjectPath = "/org/mpris/MediaPlayer2";
constexpr const char* kRootInterface = "org.mpris.MediaPlayer2";
constexpr const char* kPlayerInterface = "org.mpris.MediaPlayer2.Player";
constexpr const char* kBusName = "org.mpris.MediaPlayer2.velunora";
constexpr const char* kTrackPrefix = "/org/velunora/Meditacion/";
constexpr int kCallTimeoutMs = 5000;

// connect() registers the two interfaces by index, so their order here matters. GLib checks a
// call's arguments against these signatures before on_call() runs, which lets call() unpack them
// without a check; a changed signature needs its format string changed there too.
constexpr const char* kIntrospection = R"(
<node>
  <interface name="org.mpris.MediaPlayer2">
    <method name="Raise"/>
    <method name="Quit"/>
    <property name="CanQuit" type="b" access="read"/>
    <property name="CanRaise" type="b" access="read"/>
    <property name="HasTrackList" type="b" access="read"/>
    <property name="Identity" type="s" access="read"/>
    <property name="DesktopEntry" type="s" access="read"/>
    <property name="SupportedUriSchemes" type="as" access="read"/>
    <property name="SupportedMimeTypes" type="as" access="read"/>
  </interface>
  <interface name="org.mpris.MediaPlayer2.Player">
    <method name="Next"/>
    <method name="Previous"/>
    <method name="Pause"/>
    <method name="PlayPause"/>
    <method name="Stop"/>
    <method name="Play"/>
    <method name="Seek"><arg direction="in" name="Offset" type="x"/></method>
    <method name="SetPosition">
      <arg direction="in" name="TrackId" type="o"/><arg direction="in" name="Position" type="x"/>
    </method>
    <method name="OpenUri"><arg direction="in" name="Uri" type="s"/></method>
    <signal name="Seeked"><arg name="Position" type="x"/></signal>
    <property name="PlaybackStatus" type="s" access="read"/>
    <property name="Rate" type="d" access="readwrite"/>
    <property name="Metadata" type="a{sv}" access="read"/>
    <property name="Volume" type="d" access="readwrite"/>
    <property name="Position" type="x" access="read"/>
    <property name="MinimumRate" type="d" access="read"/>
    <property name="MaximumRate" type="d" access="read"/>
    <property name="CanGoNext" type="b" access="read"/>
    <property name="CanGoPrevious" type="b" access="read"/>
    <property name="CanPlay" type="b" access="read"/>
    <property name="CanPause" type="b" access="read"/>
    <property name="CanSeek" type="b" access="read"/>
    <property name="CanControl" type="b" access="read"/>
  </interface>
</node>)";

const char* status_name(MediaSession::Status s) {
    switch (s) {
    case MediaSession::Status::Playing: return "Playing";
    case MediaSession::Status::Paused: return "Paused";
    case MediaSession::Status::Stopped: break;
    }
    return "Stopped";
}

// An object path element takes only [A-Za-z0-9_]; every other byte is
// written as _XX, so two ids never meet in one path.
std::string track_path(const std::string& id) {
    static const char* hex = "0123456789ABCDEF";
    std::string path = kTrackPrefix;
    // Read as unsigned so that bytes above 127 index the table within 0 to 15. For example "a-b"
    // ends in a_2Db, "é" in UTF-8 in _C3_A9, and an underscore itself becomes _5F.
    for (unsigned char c : id) {
        if (g_ascii_isalnum(c)) {
            path += char(c);
        } else {
            path += '_';
            path += hex[c >> 4];
            path += hex[c & 15];
        }
    }
    // An object path may not end in a slash. A lone underscore cannot come from another id, as an
    // escape is three characters long.
    if (id.empty()) path += "_";
    return path;
}

// The session bus as the environment names it. GLib would otherwise start
// a bus of its own through dbus-launch when there is none, and leave it.
std::string session_address() {
    if (const char* a = std::getenv("DBUS_SESSION_BUS_ADDRESS"); a && *a) return a;
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (!runtime || !*runtime) return {};
    std::string socket = std::string(runtime) + "/bus";
    struct stat st{};
    if (stat(socket.c_str(), &st) != 0 || !S_ISSOCK(st.st_mode)) return {};
    gchar* escaped = g_dbus_address_escape_value(socket.c_str());
    std::string address = std::string("unix:path=") + escaped;
    g_free(escaped);
    return address;
}

// Compares what PropertiesChanged carries. The position is left out: MPRIS does not announce it
// there, and comparing it would send a signal with each published step of playback. Jumps go out
// through seeked().
bool same_track(const MediaSession::State& a, const MediaSession::State& b) {
    return a.status == b.status && a.track_id == b.track_id && a.title == b.title && a.artist == b.artist &&
           a.album == b.album && a.art_path == b.art_path && a.length_us == b.length_us && a.volume == b.volume;
}

}  // namespace

// Everything of GLib lives here, on the bus thread; the app's thread only
// changes the state under the mutex and wakes the thread when the controls
// must be told.
class MprisSession::Bus {
public:
    Bus(Engine& engine, std::weak_ptr<Handler> handler, Config config)
        : engine_(engine), handler_(std::move(handler)), config_(std::move(config)),
          context_(g_main_context_new()), loop_(g_main_loop_new(context_, FALSE)),
          thread_([this] { run(); }) {}

    ~Bus() {
        // Quitting goes through the queue because a g_main_loop_quit() before g_main_loop_run()
        // has no effect. Queued while connect() is still at work, it runs once the loop turns;
        // when connect() fails, the loop never runs and the join returns as run() ends.
        later([](gpointer loop) {
            g_main_loop_quit(static_cast<GMainLoop*>(loop));
            return G_SOURCE_REMOVE;
        }, loop_);
        thread_.join();
        g_main_loop_unref(loop_);
        // Drops a flush still queued, which only points at this object.
        g_main_context_unref(context_);
    }

    void publish(const State& state) {
        std::lock_guard lock(mutex_);
        const bool changed = !same_track(state_, state);
        // Stored even when just the position moved, so that a read of Position gets the new one.
        state_ = state;
        if (changed) {
            changed_ = true;
            wake_locked();
        }
    }

    void seeked(std::int64_t position_us) {
        std::lock_guard lock(mutex_);
        state_.position_us = position_us;
        seek_ = position_us;
        wake_locked();
    }

    std::string name() {
        std::unique_lock lock(mutex_);
        // Blocks the caller until connect() has finished, well or not; the name is empty when the
        // controls are off.
        tried_cv_.wait(lock, [this] { return tried_; });
        return name_;
    }

private:
    void run() {
        // GLib delivers calls on the registered objects to the context that was the thread's
        // default at registration. Without this push they would go to the global default context,
        // which this thread does not run.
        g_main_context_push_thread_default(context_);
        if (connect()) g_main_loop_run(loop_);
        {
            std::lock_guard lock(mutex_);
            serving_ = false;
        }
        for (guint id : objects_)
            if (id) g_dbus_connection_unregister_object(connection_, id);
        if (connection_) {
            // Closing also gives up the bus name, since the bus frees the names of a connection
            // that ends; no release call is needed.
            g_dbus_connection_close_sync(connection_, nullptr, nullptr);
            g_object_unref(connection_);
        }
        if (info_) g_dbus_node_info_unref(info_);
        g_main_context_pop_thread_default(context_);
    }

    bool connect() {
        std::string address = config_.bus_address.empty() ? session_address() : config_.bus_address;
        std::string error, name;
        // One error runs through the steps: each goes ahead only while it is unset, and the first
        // failure becomes the logged reason.
        GError* e = nullptr;
        if (address.empty()) {
            error = "no session bus";
        } else {
            auto flags = GDBusConnectionFlags(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                              G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION);
            connection_ = g_dbus_connection_new_for_address_sync(address.c_str(), flags, nullptr, nullptr, &e);
            if (connection_) {
                // The app ends when it wants to, not when the bus goes.
                g_dbus_connection_set_exit_on_close(connection_, FALSE);
                info_ = g_dbus_node_info_new_for_xml(kIntrospection, &e);
            }
            if (info_) {
                static const GDBusInterfaceVTable vtable = {&Bus::on_call, &Bus::on_get, &Bus::on_set, {}};
                // Both interfaces are in place before the name is asked for, so a control that
                // reacts to the name finds the object there. An id stays 0 when its registration
                // fails or is never reached, and run() skips it.
                for (int i = 0; i < 2 && !e; ++i)
                    objects_[i] = g_dbus_connection_register_object(connection_, kObjectPath, info_->interfaces[i],
                                                                    &vtable, this, nullptr, &e);
            }
            if (!e) name = own_name(kBusName, e);
            // Tried when another connection holds the plain name, not after an error. Process 1234
            // would ask for org.mpris.MediaPlayer2.velunora.instance1234; the word is needed, as
            // an element of a bus name may not start with a digit.
            if (!e && name.empty()) name = own_name(std::string(kBusName) + ".instance" + std::to_string(getpid()), e);
            if (e) {
                error = e->message;
                g_error_free(e);
            } else if (name.empty()) {
                error = "both names are taken";
            }
        }
        if (name.empty())
            log("media controls off (" + error + ")");
        else
            log("media controls on the session bus as " + name);
        std::lock_guard lock(mutex_);
        name_ = name;
        serving_ = !name.empty();
        // Set on failure too, or name() would wait for ever.
        tried_ = true;
        tried_cv_.notify_all();
        // What was published meanwhile goes out now.
        if (serving_) wake_locked();
        return serving_;
    }

    // The name, or empty when another holds it.
    std::string own_name(const std::string& name, GError*& e) {
        // Without the do-not-queue flag the bus would put the app in line and could hand it the
        // name later.
        constexpr guint32 kDoNotQueue = 4, kPrimaryOwner = 1;
        GVariant* r = g_dbus_connection_call_sync(connection_, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                                  "org.freedesktop.DBus", "RequestName",
                                                  g_variant_new("(su)", name.c_str(), kDoNotQueue), G_VARIANT_TYPE("(u)"),
                                                  G_DBUS_CALL_FLAGS_NONE, kCallTimeoutMs, nullptr, &e);
        if (!r) return {};
        guint32 reply = 0;
        g_variant_get(r, "(u)", &reply);
        g_variant_unref(r);
        // A taken name gives empty with the error left unset, which is how connect() tells it from
        // a failed call.
        return reply == kPrimaryOwner ? name : std::string();
    }

    // Under the mutex: one flush queued, however many changes arrive.
    void wake_locked() {
        // Nothing is lost by returning: before the bus is up, changed_ and seek_ keep what is due
        // and connect() wakes again; with a flush queued, that flush reads the newest state.
        if (!serving_ || flush_queued_) return;
        flush_queued_ = true;
        later([](gpointer self) {
            static_cast<Bus*>(self)->flush();
            return G_SOURCE_REMOVE;
        }, this);
    }

    // Runs `f` on the bus thread's next turn. Never at once, as
    // g_main_context_invoke would on the bus thread, under the caller's lock.
    void later(GSourceFunc f, gpointer data) {
        GSource* idle = g_idle_source_new();
        g_source_set_callback(idle, f, data, nullptr);
        g_source_attach(idle, context_);
        g_source_unref(idle);
    }

    void flush() {
        bool changed;
        std::optional<std::int64_t> seek;
        State state;
        {
            std::lock_guard lock(mutex_);
            // Cleared in the same locked step that copies the state, so a change that comes later
            // queues a flush of its own. Three publishes before this point make one signal, with
            // the third state. The signals go out after the lock is released, so publish() does
            // not wait on them.
            flush_queued_ = false;
            changed = std::exchange(changed_, false);
            seek = std::exchange(seek_, std::nullopt);
            state = state_;
        }
        if (changed) {
            GVariantBuilder props;
            g_variant_builder_init(&props, G_VARIANT_TYPE("a{sv}"));
            g_variant_builder_add(&props, "{sv}", "PlaybackStatus", g_variant_new_string(status_name(state.status)));
            g_variant_builder_add(&props, "{sv}", "Metadata", metadata(state));
            g_variant_builder_add(&props, "{sv}", "CanPlay", g_variant_new_boolean(has_track(state)));
            g_variant_builder_add(&props, "{sv}", "CanPause", g_variant_new_boolean(has_track(state)));
            g_variant_builder_add(&props, "{sv}", "CanSeek", g_variant_new_boolean(has_track(state)));
            g_variant_builder_add(&props, "{sv}", "Volume", g_variant_new_double(state.volume));
            const gchar* const none[] = {nullptr};
            g_dbus_connection_emit_signal(connection_, nullptr, kObjectPath, "org.freedesktop.DBus.Properties",
                                          "PropertiesChanged",
                                          g_variant_new("(sa{sv}^as)", kPlayerInterface, &props, none), nullptr);
        }
        // Sent after the properties, so that a new track is known before the position within it.
        if (seek)
            g_dbus_connection_emit_signal(connection_, nullptr, kObjectPath, kPlayerInterface, "Seeked",
                                          g_variant_new("(x)", gint64(*seek)), nullptr);
    }

    static bool has_track(const State& s) { return s.status != Status::Stopped && !s.track_id.empty(); }

    // Gives a floating reference, which the builder or GLib's property reply takes over. With no
    // track the dictionary is empty.
    static GVariant* metadata(const State& s) {
        GVariantBuilder b;
        g_variant_builder_init(&b, G_VARIANT_TYPE("a{sv}"));
        if (has_track(s)) {
            g_variant_builder_add(&b, "{sv}", "mpris:trackid", g_variant_new_object_path(track_path(s.track_id).c_str()));
            // GVariant strings must be valid UTF-8, so the title, artist and album have to be
            // published that way.
            g_variant_builder_add(&b, "{sv}", "xesam:title", g_variant_new_string(s.title.c_str()));
            g_variant_builder_add(&b, "{sv}", "mpris:length", g_variant_new_int64(s.length_us));
            if (!s.artist.empty()) {
                const gchar* artists[] = {s.artist.c_str(), nullptr};
                g_variant_builder_add(&b, "{sv}", "xesam:artist", g_variant_new_strv(artists, 1));
            }
            if (!s.album.empty()) g_variant_builder_add(&b, "{sv}", "xesam:album", g_variant_new_string(s.album.c_str()));
            // A path with spaces or non-ASCII letters must still be a valid URI.
            if (gchar* uri = s.art_path.empty() ? nullptr : g_filename_to_uri(s.art_path.c_str(), nullptr, nullptr)) {
                g_variant_builder_add(&b, "{sv}", "mpris:artUrl", g_variant_new_string(uri));
                g_free(uri);
            }
        }
        return g_variant_builder_end(&b);
    }

    State snapshot() {
        std::lock_guard lock(mutex_);
        return state_;
    }

    void send(Command command, std::int64_t position_us = 0, double volume = 0) {
        // The closure holds the weak handler and not this object, so it may run after the session
        // is gone: lock() then gives null and the request is dropped. It is dropped too while no
        // handler is set.
        engine_.post([handler = handler_, request = Request{command, position_us, volume}] {
            if (auto h = handler.lock(); h && *h) (*h)(request);
        });
    }

    // Each path answers the invocation exactly once, and GLib takes it over with the answer:
    // OpenUri returns an error and leaves, the rest reach the empty reply at the end. That reply
    // means at most that the command was posted, not that it was carried out.
    void call(const std::string& interface, const std::string& method, GVariant* params, GDBusMethodInvocation* inv) {
        if (interface == kRootInterface) {
            if (method == "Raise" && config_.raise) engine_.post(config_.raise);
            // Quit: CanQuit is false, so it does nothing.
        } else if (method == "Play") {
            send(Command::Play);
        } else if (method == "Pause") {
            send(Command::Pause);
        } else if (method == "PlayPause") {
            send(Command::PlayPause);
        } else if (method == "Stop") {
            send(Command::Stop);
        } else if (method == "Seek") {
            gint64 offset = 0;
            g_variant_get(params, "(x)", &offset);
            // A relative step in microseconds, negative for back: -10000000 is ten seconds back.
            // It is not limited to the track here, so the handler must expect one past either end.
            if (has_track(snapshot())) send(Command::Seek, offset);
        } else if (method == "SetPosition") {
            const gchar* track = nullptr;
            gint64 position = 0;
            g_variant_get(params, "(&ox)", &track, &position);
            // Meant for another track, or outside this one: ignored, as
            // the controls expect.
            State s = snapshot();
            // The end itself is allowed: with a length of 60000000, a position of 60000000 passes
            // and 60000001 is ignored.
            if (has_track(s) && track_path(s.track_id) == track && position >= 0 && position <= s.length_us)
                send(Command::SetPosition, position);
        } else if (method == "OpenUri") {
            g_dbus_method_invocation_return_dbus_error(inv, "org.freedesktop.DBus.Error.NotSupported",
                                                       "no address can be opened");
            return;
        }
        // Next and Previous: there is no list to move in.
        g_dbus_method_invocation_return_value(inv, nullptr);
    }

    GVariant* get(const std::string& interface, const std::string& property) {
        if (interface == kRootInterface) {
            if (property == "CanQuit" || property == "HasTrackList") return g_variant_new_boolean(FALSE);
            if (property == "CanRaise") return g_variant_new_boolean(bool(config_.raise));
            if (property == "Identity") return g_variant_new_string("Velunora");
            if (property == "DesktopEntry") return g_variant_new_string("velunora");
            if (property == "SupportedUriSchemes" || property == "SupportedMimeTypes")
                return g_variant_new_strv(nullptr, 0);
            return nullptr;
        }
        State s = snapshot();
        if (property == "PlaybackStatus") return g_variant_new_string(status_name(s.status));
        if (property == "Metadata") return metadata(s);
        // The last position published or sought, not moved on by a clock here, so it is as fresh
        // as the app's last report.
        if (property == "Position") return g_variant_new_int64(has_track(s) ? s.position_us : 0);
        if (property == "Rate" || property == "MinimumRate" || property == "MaximumRate")
            return g_variant_new_double(1.0);
        if (property == "Volume") return g_variant_new_double(s.volume);
        if (property == "CanGoNext" || property == "CanGoPrevious") return g_variant_new_boolean(FALSE);
        if (property == "CanPlay" || property == "CanPause" || property == "CanSeek")
            return g_variant_new_boolean(has_track(s));
        if (property == "CanControl") return g_variant_new_boolean(TRUE);
        return nullptr;
    }

    static void on_call(GDBusConnection*, const gchar*, const gchar*, const gchar* interface, const gchar* method,
                        GVariant* params, GDBusMethodInvocation* inv, gpointer self) {
        static_cast<Bus*>(self)->call(interface, method, params, inv);
    }
    static GVariant* on_get(GDBusConnection*, const gchar*, const gchar*, const gchar* interface,
                            const gchar* property, GError** error, gpointer self) {
        GVariant* v = static_cast<Bus*>(self)->get(interface, property);
        // GLib expects an error to be set whenever a getter returns null.
        if (!v) g_set_error(error, G_DBUS_ERROR, G_DBUS_ERROR_UNKNOWN_PROPERTY, "no property %s", property);
        return v;
    }
    // The rate stays at 1: the player has one speed. A volume goes to the
    // player's slider, within 0 to 1.
    void set(const std::string& property, GVariant* value) {
        if (property != "Volume" || !g_variant_is_of_type(value, G_VARIANT_TYPE_DOUBLE)) return;
        const double v = g_variant_get_double(value);
        // NaN is refused first, since std::clamp would pass it through; 1.5 becomes 1 and -0.2
        // becomes 0. The stored volume is not touched: controls see the new one when the app
        // publishes it.
        if (!std::isnan(v) && has_track(snapshot())) send(Command::SetVolume, 0, std::clamp(v, 0.0, 1.0));
    }
    static gboolean on_set(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* property,
                           GVariant* value, GError**, gpointer self) {
        static_cast<Bus*>(self)->set(property, value);
        return TRUE;
    }

    Engine& engine_;
    std::weak_ptr<Handler> handler_;
    Config config_;

    // Guards the fields down to name_, which both threads use.
    std::mutex mutex_;
    std::condition_variable tried_cv_;
    State state_;
    bool changed_ = false;
    // Optional because a seek to 0 is a real one.
    std::optional<std::int64_t> seek_;
    bool flush_queued_ = false;
    bool serving_ = false;
    bool tried_ = false;
    std::string name_;

    // The bus thread's own.
    GMainContext* context_;
    GMainLoop* loop_;
    GDBusConnection* connection_ = nullptr;
    GDBusNodeInfo* info_ = nullptr;
    guint objects_[2] = {0, 0};

    // Declared last so that it starts when the other members are ready for run().
    std::thread thread_;
};

MprisSession::MprisSession(Engine& engine, Config config)
    : handler_(std::make_shared<Handler>()), bus_(std::make_unique<Bus>(engine, handler_, std::move(config))) {}

MprisSession::~MprisSession() = default;

void MprisSession::publish(const State& state) { bus_->publish(state); }

void MprisSession::seeked(std::int64_t position_us) { bus_->seeked(position_us); }

// Replaces the function in place, without a lock, so it belongs on the thread that runs the posted
// requests.
void MprisSession::set_handler(Handler handler) { *handler_ = std::move(handler); }

std::string MprisSession::bus_name() const { return bus_->name(); }

}  // namespace platform
