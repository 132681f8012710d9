// The reminder agent against a stand-in of the desktop's notification
// service, on a private session bus (see tests/CMakeLists.txt).
#include <gtest/gtest.h>

#include <gio/gio.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <ctime>
#include <atomic>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/desktop/agent/dbus_notifier.h"
#include "platform/desktop/app/single_instance.h"
#include "platform/desktop/notifications/agent_lock.h"
#include "platform/desktop/notifications/desktop_notifications.h"
#include "platform/desktop/notifications/local_time.h"
#include "platform/desktop/notifications/reminder_fixture.h"

using namespace platform;
using namespace std::chrono_literals;

extern char** environ;

namespace {

// The variable hands the reminder folder to the child process. Whether it is set also decides if
// AgenteDbusApp does its work or skips.
constexpr const char* kChildDirVar = "VELUNORA_CHILD_AGENT_DIR";
constexpr const char* kIcon = "/iconos/velunora.svg";

// GDBus checks incoming calls against this description before they reach Llamada, so the eight
// "in" types of Notify must stay in step with the format string Llamada unpacks them with.
constexpr const char* kInterface = R"(
<node>
  <interface name="org.freedesktop.Notifications">
    <method name="Notify">
      <arg direction="in" type="s"/><arg direction="in" type="u"/><arg direction="in" type="s"/>
      <arg direction="in" type="s"/><arg direction="in" type="s"/><arg direction="in" type="as"/>
      <arg direction="in" type="a{sv}"/><arg direction="in" type="i"/><arg direction="out" type="u"/>
    </method>
    <method name="GetCapabilities"><arg direction="out" type="as"/></method>
    <method name="GetServerInformation">
      <arg direction="out" type="s"/><arg direction="out" type="s"/><arg direction="out" type="s"/>
      <arg direction="out" type="s"/>
    </method>
    <method name="CloseNotification"><arg direction="in" type="u"/></method>
  </interface>
</node>)";

// One Notify call as it arrived. An urgency of -1 and an empty sound_file mean that the hint was
// not sent; actions holds the flat list of the protocol, each key followed by its label.
struct Aviso {
    std::string app, icon, summary, body, sound_file;
    int urgency = -1;
    std::time_t received = 0;
    std::vector<std::string> actions;
    std::uint32_t id = 0;
};

// Owns org.freedesktop.Notifications on the session bus and records every
// Notify, on a thread of its own with its own main loop. It plays sounds
// itself unless told otherwise, and says so in its capabilities.
class ServidorNotificaciones {
public:
    // Blocks until Run has moved state_ away from 0, so a constructed server has already succeeded
    // or failed, and Listo() and Error() give the final answer.
    explicit ServidorNotificaciones(bool conSonido = true) : conSonido_(conSonido), thread_([this] { Run(); }) {
        std::unique_lock lock(mutex_);
        cv_.wait(lock, [&] { return state_ != 0; });
    }
    ~ServidorNotificaciones() {
        // The quit is handed to the loop's own context. When the start failed there is no loop:
        // Run goes straight on to its cleanup and joining the thread is enough.
        if (loop_) g_main_context_invoke(context_, [](gpointer l) { g_main_loop_quit(static_cast<GMainLoop*>(l)); return G_SOURCE_REMOVE; }, loop_);
        thread_.join();
    }
    bool Listo() const { return state_ == 1; }
    // As the service does when the user clicks a notification, or closes it.
    void Emitir(const char* signal, GVariant* params) {
        // Without a destination the signal goes to every subscriber on the bus. The flush then
        // waits until it has been written out, so it does not linger in this process while the
        // test goes on to its next check.
        g_dbus_connection_emit_signal(bus_, nullptr, "/org/freedesktop/Notifications", "org.freedesktop.Notifications",
                                      signal, params, nullptr);
        g_dbus_connection_flush_sync(bus_, nullptr, nullptr);
    }
    const std::string& Error() const { return error_; }

    // The notifications received so far, waiting up to `wait` for `count`.
    std::vector<Aviso> Esperar(std::size_t count, std::chrono::seconds wait) {
        std::unique_lock lock(mutex_);
        // Returns as soon as `count` have arrived, and after a timeout with whatever there is, so
        // callers must check the size. Asking for one more than expected is how a test shows that
        // nothing else came.
        cv_.wait_for(lock, wait, [&] { return avisos_.size() >= count; });
        return avisos_;
    }

private:
    void Run() {
        // GDBus delivers calls on the context that was the thread's default when the object was
        // registered. Pushing this one first is what makes Llamada run on this thread's loop.
        context_ = g_main_context_new();
        g_main_context_push_thread_default(context_);
        GError* e = nullptr;
        GDBusConnection* bus = nullptr;
        GDBusNodeInfo* info = g_dbus_node_info_new_for_xml(kInterface, &e);
        gchar* address = info ? g_dbus_address_get_for_bus_sync(G_BUS_TYPE_SESSION, nullptr, &e) : nullptr;
        if (address) {
            // A connection of its own, not the one GLib shares within a process: it has its own
            // unique name on the bus, and closing it at the end leaves other users of the bus in
            // this process alone.
            auto flags = GDBusConnectionFlags(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                              G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION);
            bus = g_dbus_connection_new_for_address_sync(address, flags, nullptr, nullptr, &e);
            g_free(address);
        }
        bus_ = bus;
        guint object = 0;
        if (bus) {
            static const GDBusInterfaceVTable vtable = {&ServidorNotificaciones::Llamada, nullptr, nullptr, {}};
            // The object is registered before the name is requested, so nobody can find the name
            // on the bus with no object behind it.
            object = g_dbus_connection_register_object(bus, "/org/freedesktop/Notifications", info->interfaces[0],
                                                       &vtable, this, nullptr, &e);
        }
        if (object) {
            // Flag 4 asks the bus not to queue the request. If another service owns the name the
            // reply is something other than 1 (primary owner), no loop is made, and the
            // constructor reports failure instead of waiting for its turn.
            GVariant* r = g_dbus_connection_call_sync(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                                      "org.freedesktop.DBus", "RequestName",
                                                      g_variant_new("(su)", "org.freedesktop.Notifications", 4u),
                                                      G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, &e);
            guint32 reply = 0;
            if (r) g_variant_get(r, "(u)", &reply), g_variant_unref(r);
            if (reply == 1) loop_ = g_main_loop_new(context_, FALSE);
        }
        {
            // The outcome is published last, under the mutex the constructor waits with. By then
            // loop_ has its final value, which the destructor relies on. With no GError and no
            // loop, the one remaining cause is that the name was not granted.
            std::lock_guard lock(mutex_);
            error_ = e ? e->message : loop_ ? "" : "the name is taken";
            state_ = loop_ ? 1 : 2;
        }
        if (e) g_error_free(e);
        cv_.notify_all();
        // Runs until the destructor quits the loop. A failed start skips this and falls through to
        // the same cleanup, where each release depends on how far the start got.
        if (loop_) g_main_loop_run(loop_);
        if (object) g_dbus_connection_unregister_object(bus, object);
        if (bus) g_dbus_connection_close_sync(bus, nullptr, nullptr), g_object_unref(bus);
        if (info) g_dbus_node_info_unref(info);
        if (loop_) g_main_loop_unref(loop_);
        g_main_context_pop_thread_default(context_);
        g_main_context_unref(context_);
    }

    // Static because GDBus takes a plain function; the server comes back through the user data
    // given at registration. The last branch can take the call for Notify, since that is the one
    // method of kInterface not named above it.
    static void Llamada(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* method,
                        GVariant* params, GDBusMethodInvocation* call, gpointer self) {
        auto* s = static_cast<ServidorNotificaciones*>(self);
        std::string m = method;
        if (m == "GetCapabilities") {
            // The first null ends the list, so a silent server announces "body" and "actions"
            // alone, while one with sound announces all three and ends at the last null.
            const gchar* caps[] = {"body", "actions", s->conSonido_ ? "sound" : nullptr, nullptr};
            g_dbus_method_invocation_return_value(call, g_variant_new("(^as)", caps));
        } else if (m == "GetServerInformation") {
            g_dbus_method_invocation_return_value(call, g_variant_new("(ssss)", "prueba", "velunora", "1", "1.2"));
        } else if (m == "CloseNotification") {
            g_dbus_method_invocation_return_value(call, nullptr);
        } else {
            const gchar *app, *icon, *summary, *body;
            guint32 replaces;
            gint32 timeout;
            GVariant *actions, *hints;
            // The strings read with & are borrowed from params and are copied into the Aviso; the
            // two values read with @ are new references, released further down.
            g_variant_get(params, "(&su&s&s&s@as@a{sv}i)", &app, &replaces, &icon, &summary, &body, &actions, &hints,
                          &timeout);
            Aviso a{app, icon, summary, body, "", -1, std::time(nullptr), {}, 0};
            const gchar* sound = nullptr;
            // The looked-up string still belongs to hints, so it is copied before hints is
            // released. A hint that is absent or of another type leaves the field at its default.
            if (g_variant_lookup(hints, "sound-file", "&s", &sound)) a.sound_file = sound;
            guchar urgency = 0;
            if (g_variant_lookup(hints, "urgency", "y", &urgency)) a.urgency = urgency;
            // Only the array itself is allocated here; its strings belong to actions. Hence g_free
            // rather than g_strfreev, and copies made before actions is released.
            const gchar** nombres = g_variant_get_strv(actions, nullptr);
            for (const gchar** n = nombres; *n; ++n) a.actions.emplace_back(*n);
            g_free(nombres);
            g_variant_unref(actions);
            g_variant_unref(hints);
            std::uint32_t id;
            {
                std::lock_guard lock(s->mutex_);
                // Ids count from 1, as 0 is not a valid notification id: with two already recorded
                // the next gets 3. Choosing the id and storing the record under one lock keeps ids
                // equal to position plus one. A replaces id is read but not acted on, so each
                // Notify adds a record.
                id = std::uint32_t(s->avisos_.size() + 1);
                a.id = id;
                s->avisos_.push_back(a);
            }
            s->cv_.notify_all();
            // Answered after the record is stored, so a caller that has its id can count on
            // Esperar finding the notification.
            g_dbus_method_invocation_return_value(call, g_variant_new("(u)", id));
        }
    }

    const bool conSonido_;
    GDBusConnection* bus_ = nullptr;
    std::mutex mutex_;
    std::condition_variable cv_;
    int state_ = 0;  // 1 serving, 2 failed
    std::string error_;
    std::vector<Aviso> avisos_;
    GMainContext* context_ = nullptr;
    GMainLoop* loop_ = nullptr;
    // Declared last so that the mutex, the condition variable and the other members exist before
    // the thread starts using them in Run.
    std::thread thread_;
};

// Runs the test binary as the app: the child test below.
int CorrerApp(const std::string& dir) {
    // The child gets the folder and the whole environment of this process, so it also finds the
    // same session bus.
    std::vector<std::string> env = {std::string(kChildDirVar) + "=" + dir};
    for (char** e = environ; *e; ++e) env.emplace_back(*e);
    std::vector<char*> envp;
    // Pointers are taken only once env is complete: adding to it could move the strings and leave
    // envp pointing at freed memory.
    for (auto& s : env) envp.push_back(s.data());
    envp.push_back(nullptr);
    // The filter keeps the child to the app's side. Without it the child would run the tests below
    // and start children of its own.
    std::string binary = VELUNORA_TEST_BINARY, filter = "--gtest_filter=AgenteDbusApp.*";
    char* argv[] = {binary.data(), filter.data(), nullptr};
    pid_t child = 0;
    if (posix_spawn(&child, binary.c_str(), nullptr, nullptr, argv, envp.data()) != 0) return -1;
    int status = 0;
    waitpid(child, &status, 0);
    // Waits for the child alone, not for an agent it leaves behind. The result is 0 when the
    // child's tests passed or skipped, and -1 when it could not be started or was ended by a
    // signal.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The app's side, run only as the child of the test below: schedules a
// reminder two seconds ahead the way the app does, and ends.
TEST(AgenteDbusApp, SchedulesAReminderAndEnds) {
    const char* dir = std::getenv(kChildDirVar);
    // In an ordinary run of the whole binary the variable is absent and this test steps aside.
    if (!dir) GTEST_SKIP() << "runs only as the child of AgenteDbus";
    DesktopNotifications n({dir, VELUNORA_AGENT_BINARY, kIcon, std::string(VELUNORA_MEDIA_DIR) + "/audio", ""});
    n.create_channel({"zivov_custom_sound_channel_id", "Custom Sound", "Zivov Custom Sound Channel", 4, true, true,
                      "notification_alert"});
    n.schedule({0, "zivov_custom_sound_channel_id", "¡Es tiempo de meditar!", "Tus Ángeles esperan por ti.",
                instant_to_local(std::time(nullptr) + 2), "notification_alert", ""});
    ASSERT_TRUE(AgentLock::holder(dir)) << "the agent runs before the app ends";
}

TEST(AgenteDbus, ShowsTheReminderOnceAtItsTimeAfterTheAppHasEnded) {
    ServidorNotificaciones servidor;
    ASSERT_TRUE(servidor.Listo()) << servidor.Error();
    CarpetaRecordatorios carpeta;

    // Taken before the child starts, so the reminder, set two seconds after the child's own clock
    // reading, falls at desde + 2 or later. The check against desde + 1 further down leaves a
    // second for times cut to whole seconds.
    std::time_t desde = std::time(nullptr);
    ASSERT_EQ(CorrerApp(carpeta.dir), 0);
    std::optional<pid_t> agente = AgentLock::holder(carpeta.dir);
    ASSERT_TRUE(agente) << "the agent outlives the app";
    ASSERT_GT(*agente, 0);
    // A failing ASSERT returns from the test at once; the destructor still runs then, so the agent
    // is not left behind holding its folder.
    struct Fin {
        pid_t pid;
        ~Fin() { kill(pid, SIGTERM); }  // only if the test failed: it has ended by then
    } fin{*agente};

    std::vector<Aviso> avisos = servidor.Esperar(1, 15s);
    ASSERT_EQ(avisos.size(), 1u);
    const Aviso& a = avisos[0];
    EXPECT_EQ(a.summary, "¡Es tiempo de meditar!");
    EXPECT_EQ(a.body, "Tus Ángeles esperan por ti.");
    // The app scheduled the bare name "notification_alert"; the service must receive the full path
    // of the .ogg in the media folder given to DesktopNotifications.
    EXPECT_EQ(a.sound_file, std::string(VELUNORA_MEDIA_DIR) + "/audio/notification_alert.ogg");
    EXPECT_EQ(a.urgency, 1);
    EXPECT_EQ(a.icon, kIcon);
    EXPECT_EQ(a.app, "Velunora");
    EXPECT_GE(a.received, desde + 1) << "not before its time";

    // Once: nothing more comes, and the agent ends with nothing pending.
    EXPECT_EQ(servidor.Esperar(2, 3s).size(), 1u);
    // Gives the agent up to five seconds, 50 rounds of 100 ms, to let go of the folder's lock, and
    // goes on as soon as it has.
    for (int i = 0; i < 50 && AgentLock::holder(carpeta.dir); ++i) std::this_thread::sleep_for(100ms);
    EXPECT_FALSE(AgentLock::holder(carpeta.dir));
    PendingSet set(PendingSet::path_in(carpeta.dir));
    EXPECT_TRUE(set.list().value().empty());
}

// Signals that the notifier must hear only from the service, about its own.
class Impostor {
public:
    // A second connection has a unique name of its own. Its signals carry the service's path and
    // interface, so the sender is what tells them apart. If the bus cannot be reached bus_ stays
    // null and Emitir fails the test.
    Impostor() {
        gchar* address = g_dbus_address_get_for_bus_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
        auto flags = GDBusConnectionFlags(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                          G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION);
        bus_ = address ? g_dbus_connection_new_for_address_sync(address, flags, nullptr, nullptr, nullptr) : nullptr;
        g_free(address);
    }
    ~Impostor() {
        if (bus_) g_dbus_connection_close_sync(bus_, nullptr, nullptr), g_object_unref(bus_);
    }
    void Emitir(const char* signal, GVariant* params) {
        ASSERT_TRUE(bus_);
        g_dbus_connection_emit_signal(bus_, nullptr, "/org/freedesktop/Notifications", "org.freedesktop.Notifications",
                                      signal, params, nullptr);
        g_dbus_connection_flush_sync(bus_, nullptr, nullptr);
    }

private:
    GDBusConnection* bus_ = nullptr;
};

PendingNotification Recordatorio(const std::string& sonido) {
    PendingNotification p;
    p.notification.title = "¡Es tiempo de meditar!";
    p.notification.text = "Tus Ángeles esperan por ti.";
    p.icon_file = kIcon;
    p.sound_file = sonido;
    return p;
}

std::string Leer(const std::string& archivo) {
    std::ifstream in(archivo);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Nobody's child, an ended agent may stay a zombie until someone reaps it.
bool Vive(pid_t pid) {
    // Signal 0 delivers nothing and only asks whether the process exists, which a zombie still
    // does; hence the look at its state below.
    if (kill(pid, 0) != 0) return false;
    std::string stat = Leer("/proc/" + std::to_string(pid) + "/stat");
    // The command name stands in parentheses and may itself contain spaces or a closing one, so
    // the last one is searched for. The state letter is two places on: in "123 (agent) S 1" it
    // closes at 10 and the S is at 12.
    std::size_t fin = stat.rfind(')');
    return fin != std::string::npos && fin + 2 < stat.size() && stat[fin + 2] != 'Z';
}

// Asks every 10 ms until the condition holds or the time is up, on the steady clock so that a
// change of the system time cannot stretch or cut the wait.
template <class F>
bool Hasta(F f, std::chrono::milliseconds most = 3000ms) {
    for (auto fin = std::chrono::steady_clock::now() + most; std::chrono::steady_clock::now() < fin;) {
        if (f()) return true;
        std::this_thread::sleep_for(10ms);
    }
    // One last look, for a condition that came true during the final sleep.
    return f();
}

// A desktop whose service plays no sounds gets the chime from the agent; one
// that does is left to play it.
TEST(AgenteDbus, TheChimeIsPlayedOnlyWhereTheServicePlaysNone) {
    const std::string sonido = std::string(VELUNORA_MEDIA_DIR) + "/audio/notification_alert.ogg";
    // The agent plays the sound in just one of these cases: a service without the capability and a
    // reminder that has a sound.
    struct Caso {
        bool servicioConSonido;
        std::string sonido;
        bool suena;
    } casos[] = {{false, sonido, true}, {true, sonido, false}, {false, "", false}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.servicioConSonido ? "service plays sounds" : "silent service") + ", sound \"" +
                     c.sonido + "\"");
        ServidorNotificaciones servidor(c.servicioConSonido);
        ASSERT_TRUE(servidor.Listo()) << servidor.Error();
        // Declared before the notifier, whose callback writes to it, so that it is destroyed after
        // it.
        std::vector<std::string> sonados;
        DbusNotifier notifier({{}, [&](const std::string& f) { sonados.push_back(f); }});
        std::string error;
        ASSERT_TRUE(notifier.show(Recordatorio(c.sonido), error)) << error;
        ASSERT_EQ(servidor.Esperar(1, 5s).size(), 1u);
        EXPECT_EQ(sonados, c.suena ? std::vector<std::string>{c.sonido} : std::vector<std::string>{});
    }
}

// A click on the reminder (its default action) opens the app; other actions,
// other notifications and other senders do not. The last one closed, the
// agent need wait for nothing.
TEST(AgenteDbus, AClickOnItsReminderAndOnlyThatOpensTheApp) {
    ServidorNotificaciones servidor;
    ASSERT_TRUE(servidor.Listo()) << servidor.Error();
    // Atomic because the callback may count on the notifier's thread while the test reads here.
    std::atomic<int> abiertas{0};
    DbusNotifier notifier({[&] { ++abiertas; }, {}});
    // As in the agent, the notifier's thread is well under way when the
    // first reminder comes.
    std::this_thread::sleep_for(200ms);
    std::string error;
    ASSERT_TRUE(notifier.show(Recordatorio(""), error)) << error;
    std::vector<Aviso> avisos = servidor.Esperar(1, 5s);
    ASSERT_EQ(avisos.size(), 1u);
    const Aviso& a = avisos[0];
    // The list alternates keys and labels, so one action takes two entries.
    ASSERT_GE(a.actions.size(), 2u);
    EXPECT_EQ(a.actions[0], "default");
    EXPECT_EQ(a.actions[1], "Abrir Velunora");

    Impostor otro;
    // Three signals, each wrong in a single respect: the sender, the notification's id, and the
    // action's key.
    otro.Emitir("ActionInvoked", g_variant_new("(us)", a.id, "default"));
    servidor.Emitir("ActionInvoked", g_variant_new("(us)", a.id + 1, "default"));
    servidor.Emitir("ActionInvoked", g_variant_new("(us)", a.id, "posponer"));
    // The wait has two uses: it shows that none of these closed the reminder, and it gives them
    // 300 ms to arrive before the count is checked. Checking at once could pass simply because
    // nothing had been delivered yet.
    EXPECT_FALSE(notifier.wait_closed(300ms)) << "still open";
    EXPECT_EQ(abiertas, 0);
    servidor.Emitir("ActionInvoked", g_variant_new("(us)", a.id, "default"));
    EXPECT_TRUE(Hasta([&] { return abiertas == 1; }));

    otro.Emitir("NotificationClosed", g_variant_new("(uu)", a.id, 2u));
    EXPECT_FALSE(notifier.wait_closed(300ms)) << "closed only by the service";
    // Same signal, id and reason as the impostor's, so the sender alone makes the difference. The
    // count checked afterwards shows that closing does not open the app.
    servidor.Emitir("NotificationClosed", g_variant_new("(uu)", a.id, 2u));
    EXPECT_TRUE(notifier.wait_closed(3s));
    EXPECT_EQ(abiertas, 1);
}

// The real agent and the real app: a click on the reminder reaches the app
// already running on the folder, which comes forward.
TEST(AgenteDbus, AClickOnAShownReminderBringsTheRunningAppForward) {
    ServidorNotificaciones servidor;
    ASSERT_TRUE(servidor.Listo()) << servidor.Error();
    CarpetaRecordatorios carpeta;
    // Set before CorrerApp, which copies this process's environment for the child.
    setenv("XDG_STATE_HOME", carpeta.dir.c_str(), 1);
    // The app on the folder, as far as a later start can tell.
    SingleInstance app(carpeta.dir);
    // The test process has to hold the folder as its first instance; a click then has a running
    // app to reach.
    ASSERT_TRUE(app.first());
    std::atomic<int> llamadas{0};
    app.listen([&] { ++llamadas; });

    ASSERT_EQ(CorrerApp(carpeta.dir), 0);
    std::optional<pid_t> agente = AgentLock::holder(carpeta.dir);
    ASSERT_TRUE(agente);
    // The pid is kept because the last checks follow the process itself, through Vive, and not the
    // lock on the folder.
    pid_t pid = *agente;
    struct Fin {
        pid_t pid;
        ~Fin() { kill(pid, SIGTERM); }
    } fin{pid};
    std::vector<Aviso> avisos = servidor.Esperar(1, 15s);
    ASSERT_EQ(avisos.size(), 1u);
    // Its last reminder shown, the agent waits for it to be clicked or closed.
    std::this_thread::sleep_for(500ms);
    EXPECT_TRUE(Vive(pid)) << "the agent ended with its reminder still open";

    servidor.Emitir("ActionInvoked", g_variant_new("(us)", avisos[0].id, "default"));
    EXPECT_TRUE(Hasta([&] { return llamadas == 1; }, 10s)) << "the app was not asked to come forward; "
                                                           << Leer(carpeta.dir + "/reminders.log");
    servidor.Emitir("NotificationClosed", g_variant_new("(uu)", avisos[0].id, 2u));
    // The click alone need not end the agent; it is the closing that leaves it nothing to wait
    // for. An agent that is only a zombie counts as ended.
    EXPECT_TRUE(Hasta([&] { return !Vive(pid); }, 5s))
        << "the agent outlived its closed reminder";
    app.stop();
    // The variable belongs to the whole process and would otherwise carry over to tests that run
    // later.
    unsetenv("XDG_STATE_HOME");
}

}  // namespace
