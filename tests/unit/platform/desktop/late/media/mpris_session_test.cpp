// The media session as the desktop's controls see it: MPRIS on a private
// session bus (see tests/CMakeLists.txt), read and driven by a GDBus client
// of the test's own. Without a bus it stays quiet.
#include <gtest/gtest.h>

#include <gio/gio.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "platform/desktop/late/media/mpris_session.h"
#include "platform/log.h"
#include "platform/testing/test_backend.h"

using namespace platform;
using namespace std::chrono_literals;
using Status = MediaSession::Status;
using Command = MediaSession::Command;

namespace {

constexpr const char* kName = "org.mpris.MediaPlayer2.velunora";
constexpr const char* kPath = "/org/mpris/MediaPlayer2";
constexpr const char* kPlayer = "org.mpris.MediaPlayer2.Player";
constexpr const char* kRoot = "org.mpris.MediaPlayer2";

// The controls' side: one connection to the session bus, its signals
// gathered on the test's thread.
class Controles {
public:
    // The context is made thread-default before subscribing because GDBus delivers signals to the
    // context that was thread-default at that moment. OnSignal therefore runs only while Esperar
    // iterates context_, on the test's thread, and `signals` needs no lock. context_ already
    // exists here, since default member initializers run before the constructor's body.
    Controles() {
        g_main_context_push_thread_default(context_);
        bus_ = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
        // Sender, interface and member are left null, so whatever is emitted on kPath is gathered
        // and the tests pick by member name later.
        if (bus_)
            subscription_ = g_dbus_connection_signal_subscribe(bus_, nullptr, nullptr, nullptr, kPath, nullptr,
                                                               G_DBUS_SIGNAL_FLAGS_NONE, &Controles::OnSignal, this,
                                                               nullptr);
    }
    ~Controles() {
        // The subscription holds a raw `this`, so it ends before the connection is released. The
        // pop below pairs with the constructor's push and comes before the context's last unref.
        if (bus_) {
            g_dbus_connection_signal_unsubscribe(bus_, subscription_);
            g_object_unref(bus_);
        }
        g_main_context_pop_thread_default(context_);
        g_main_context_unref(context_);
    }
    bool Conectado() const { return bus_ != nullptr; }

    // The property's value, or null; unref it.
    GVariant* Get(const std::string& name, const char* interface = kPlayer, const std::string& dest = kName) {
        // The reply is a tuple holding one variant. Unpacking "(v)" gives a reference of its own
        // to the inner value, which is why the tuple can be released before returning. Errors are
        // not collected: a failed call or a reply after 5000 ms just gives null.
        GVariant* r = g_dbus_connection_call_sync(bus_, dest.c_str(), kPath, "org.freedesktop.DBus.Properties", "Get",
                                                  g_variant_new("(ss)", interface, name.c_str()),
                                                  G_VARIANT_TYPE("(v)"), G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, nullptr);
        if (!r) return nullptr;
        GVariant* v = nullptr;
        g_variant_get(r, "(v)", &v);
        g_variant_unref(r);
        return v;
    }
    std::string Texto(const std::string& name, const char* interface = kPlayer) {
        GVariant* v = Get(name, interface);
        // "?" stands for a failed call or a value that is not a string, so a comparison with the
        // expected text fails instead of crashing on null.
        std::string s = v && g_variant_is_of_type(v, G_VARIANT_TYPE_STRING) ? g_variant_get_string(v, nullptr) : "?";
        if (v) g_variant_unref(v);
        return s;
    }
    bool Verdad(const std::string& name, const char* interface = kPlayer) {
        GVariant* v = Get(name, interface);
        // A failed call and a value of another type read as false, just like a real false.
        bool b = v && g_variant_is_of_type(v, G_VARIANT_TYPE_BOOLEAN) && g_variant_get_boolean(v);
        if (v) g_variant_unref(v);
        return b;
    }
    std::int64_t Entero(const std::string& name) {
        GVariant* v = Get(name);
        // -1 marks a failed call or a type other than int64; the positions expected through this
        // method are zero or more.
        std::int64_t x = v && g_variant_is_of_type(v, G_VARIANT_TYPE_INT64) ? g_variant_get_int64(v) : -1;
        if (v) g_variant_unref(v);
        return x;
    }
    // Metadata, each entry printed ("mpris:length=120000000").
    std::vector<std::string> Metadata() {
        std::vector<std::string> out;
        GVariant* v = Get("Metadata");
        // A failed read gives one "?" entry, so an empty result can only mean an empty dictionary,
        // which is what the stopped state is checked for.
        if (!v) return {"?"};
        GVariantIter it;
        g_variant_iter_init(&it, v);
        const gchar* key;
        GVariant* value;
        // "&s" lends the key from the dictionary without copying it, while each value comes with a
        // reference to drop. The text is copied into `out` before `v` goes, as the key dies with
        // it.
        while (g_variant_iter_next(&it, "{&sv}", &key, &value)) {
            // Strings and object paths are taken bare, without the quotes g_variant_print would
            // add. Other types are printed without type annotations, so a length reads 600000000
            // and the artist list ['Velunora'].
            gchar* text = g_variant_is_of_type(value, G_VARIANT_TYPE_STRING) ||
                                  g_variant_is_of_type(value, G_VARIANT_TYPE_OBJECT_PATH)
                              ? g_strdup(g_variant_get_string(value, nullptr))
                              : g_variant_print(value, FALSE);
            out.push_back(std::string(key) + "=" + text);
            g_free(text);
            g_variant_unref(value);
        }
        g_variant_unref(v);
        return out;
    }
    // Sets a player property; false when the call failed.
    bool Poner(const std::string& name, GVariant* value) {
        // The value arrives floating and is taken over by the tuple, so callers have nothing to
        // unref.
        return Llamar("Set", g_variant_new("(ssv)", kPlayer, name.c_str(), value), "org.freedesktop.DBus.Properties");
    }
    // Calls a method; false when the call failed.
    bool Llamar(const char* method, GVariant* args = nullptr, const char* interface = kPlayer) {
        // The call blocks the test's thread until the reply, so the session has to answer without
        // help from tb's steps. A floating `args` is consumed here, and null sends a call with no
        // arguments.
        GVariant* r = g_dbus_connection_call_sync(bus_, kName, kPath, interface, method, args, nullptr,
                                                  G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, nullptr);
        if (r) g_variant_unref(r);
        return r != nullptr;
    }
    // Waits up to two seconds for `count` signals named `member` in all.
    std::vector<std::string> Esperar(const std::string& member, std::size_t count) {
        // `signals` is not cleared between waits, so `count` is a running total: a test that has
        // seen one PropertiesChanged asks for 2 to wait for the next. Asking for one more than
        // should come spends the whole two seconds, which is how silence is checked.
        auto fin = std::chrono::steady_clock::now() + 2s;
        auto cuenta = [&] {
            std::size_t n = 0;
            // rfind with position 0 only matches at the start, so this is a prefix test on the
            // member name that OnSignal writes first.
            for (const auto& s : signals) n += s.rfind(member, 0) == 0;
            return n;
        };
        while (cuenta() < count && std::chrono::steady_clock::now() < fin) {
            // The iteration does not block, so the deadline is looked at again even when no signal
            // comes; the sleep is taken only when nothing was dispatched.
            if (!g_main_context_iteration(context_, FALSE)) std::this_thread::sleep_for(5ms);
        }
        std::vector<std::string> out;
        for (const auto& s : signals)
            if (s.rfind(member, 0) == 0) out.push_back(s);
        return out;
    }
    // "PropertiesChanged (...)", "Seeked (...)".
    std::vector<std::string> signals;

private:
    static void OnSignal(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* member,
                         GVariant* params, gpointer self) {
        // Without type annotations a one-value tuple prints as "(90000000,)", trailing comma
        // included, and the tests compare against that form.
        gchar* text = g_variant_print(params, FALSE);
        static_cast<Controles*>(self)->signals.push_back(std::string(member) + " " + text);
        g_free(text);
    }

    GMainContext* context_ = g_main_context_new();
    GDBusConnection* bus_ = nullptr;
    guint subscription_ = 0;
};

// Puts a session and an outside client on the same bus. What the client calls comes back as
// entries in `pedidos`, but only once Entregar has stepped the engine, so tests call, deliver and
// then look.
class MprisBus : public ::testing::Test {
protected:
    void SetUp() override {
        // A skip or a fatal failure in SetUp keeps the test's body from running, so the bodies can
        // use the connection without checking it.
        if (!std::getenv("DBUS_SESSION_BUS_ADDRESS")) GTEST_SKIP() << "needs a session bus";
        ASSERT_TRUE(controles.Conectado());
        session.set_handler([this](const MediaSession::Request& r) { pedidos.push_back(r); });
        // The controls address kName. If another player already owned it, the session would have a
        // different name and the calls would reach the wrong one.
        ASSERT_EQ(session.bus_name(), kName);
    }
    // Runs what the bus thread posted.
    void Entregar() { tb.step(); }

    static MediaSession::State Sonando(std::int64_t position_us = 0) {
        // The id holds '-', '/' and a space, and the picture's path a space and an ñ, so both have
        // to be escaped before they can go out on the bus. The length is in microseconds:
        // 600000000 is ten minutes.
        return {Status::Playing, "tema-1/med 11", "Respiración consciente", 600000000, position_us, 1.0,
                "Velunora",      "Calma interior", "/opt/velunora contenido/img/fondo ñ.png"};
    }

    // The order of these members matters: the session is built on tb's engine, so tb comes first
    // and is destroyed after it.
    platform::testing::TestBackend tb;
    int raised = 0;
    MprisSession session{tb.engine, {"", [this] { ++raised; }}};
    Controles controles;
    std::vector<MediaSession::Request> pedidos;
};

TEST_F(MprisBus, DescribesThePlayerAndShowsNothingPlayingAtFirst) {
    EXPECT_EQ(controles.Texto("Identity", kRoot), "Velunora");
    EXPECT_EQ(controles.Texto("DesktopEntry", kRoot), "velunora");
    EXPECT_TRUE(controles.Verdad("CanRaise", kRoot));
    EXPECT_FALSE(controles.Verdad("CanQuit", kRoot));
    EXPECT_FALSE(controles.Verdad("HasTrackList", kRoot));
    GVariant* schemes = controles.Get("SupportedUriSchemes", kRoot);
    ASSERT_NE(schemes, nullptr);
    EXPECT_EQ(g_variant_n_children(schemes), 0u);
    g_variant_unref(schemes);

    EXPECT_EQ(controles.Texto("PlaybackStatus"), "Stopped");
    EXPECT_TRUE(controles.Metadata().empty());
    EXPECT_EQ(controles.Entero("Position"), 0);
    EXPECT_TRUE(controles.Verdad("CanControl"));
    EXPECT_FALSE(controles.Verdad("CanPlay")) << "nothing to play";
    EXPECT_FALSE(controles.Verdad("CanGoNext"));
    EXPECT_FALSE(controles.Verdad("CanGoPrevious"));
    // Minimum and maximum equal to the rate tell the controls that the speed cannot be changed.
    // Volume reads full before a state has been published.
    for (const char* rate : {"Rate", "MinimumRate", "MaximumRate", "Volume"}) {
        GVariant* v = controles.Get(rate);
        ASSERT_NE(v, nullptr) << rate;
        EXPECT_EQ(g_variant_get_double(v), 1.0) << rate;
        g_variant_unref(v);
    }
}

TEST_F(MprisBus, PublishesTheTrackAndTellsOfChangesButNotOfEveryFrame) {
    session.publish(Sonando());
    ASSERT_EQ(controles.Esperar("PropertiesChanged", 1).size(), 1u);
    EXPECT_NE(controles.signals[0].find("'PlaybackStatus': <'Playing'>"), std::string::npos) << controles.signals[0];
    EXPECT_EQ(controles.Texto("PlaybackStatus"), "Playing");
    // In the track id each character an object path cannot hold becomes '_' and its hex code:
    // "tema-1/med 11" turns into tema, _2D, 1, _2F, med, _20, 11. The picture's path becomes a
    // URL, where the ñ is two UTF-8 bytes, %C3%B1. The vectors are compared in order, so the order
    // of the entries counts too.
    EXPECT_EQ(controles.Metadata(), (std::vector<std::string>{"mpris:trackid=/org/velunora/Meditacion/tema_2D1_2Fmed_2011",
                                                              "xesam:title=Respiración consciente",
                                                              "mpris:length=600000000", "xesam:artist=['Velunora']",
                                                              "xesam:album=Calma interior",
                                                              "mpris:artUrl=file:///opt/velunora%20contenido/img/fondo%20%C3%B1.png"}));
    EXPECT_TRUE(controles.Verdad("CanPlay"));
    EXPECT_TRUE(controles.Verdad("CanSeek"));

    // The place moves every frame; the controls read it when they want.
    for (int i = 1; i <= 30; ++i) session.publish(Sonando(i * 16000));
    // The last of the thirty publishes is read back at once, 30 * 16000 = 480000, although none of
    // them was announced.
    EXPECT_EQ(controles.Entero("Position"), 30 * 16000);
    // Asking for a second signal waits out the two seconds, and the one from the first publish
    // must still be alone.
    EXPECT_EQ(controles.Esperar("PropertiesChanged", 2).size(), 1u);

    // The pause keeps the position of the last frame, so the status is the only thing that differs
    // and must cause the signal by itself.
    MediaSession::State pausa = Sonando(480000);
    pausa.status = Status::Paused;
    session.publish(pausa);
    std::vector<std::string> cambios = controles.Esperar("PropertiesChanged", 2);
    ASSERT_EQ(cambios.size(), 2u);
    EXPECT_NE(cambios[1].find("'Paused'"), std::string::npos) << cambios[1];

    // A jump is told with Seeked and not with PropertiesChanged. It also moves the Position that
    // Get returns, with no publish in between.
    session.seeked(90000000);
    std::vector<std::string> saltos = controles.Esperar("Seeked", 1);
    ASSERT_EQ(saltos.size(), 1u);
    EXPECT_EQ(saltos[0], "Seeked (90000000,)");
    EXPECT_EQ(controles.Entero("Position"), 90000000);

    // A default state takes the track away: one more PropertiesChanged, the third in all, then
    // Stopped and no metadata.
    session.publish({});
    ASSERT_EQ(controles.Esperar("PropertiesChanged", 3).size(), 3u);
    EXPECT_EQ(controles.Texto("PlaybackStatus"), "Stopped");
    EXPECT_TRUE(controles.Metadata().empty());
}

TEST_F(MprisBus, MethodsReachTheAppOnItsThread) {
    session.publish(Sonando(1000000));
    const std::pair<const char*, Command> metodos[] = {
        {"Play", Command::Play}, {"Pause", Command::Pause}, {"PlayPause", Command::PlayPause}, {"Stop", Command::Stop}};
    for (const auto& [metodo, orden] : metodos) {
        SCOPED_TRACE(metodo);
        pedidos.clear();
        ASSERT_TRUE(controles.Llamar(metodo));
        // The call has already been answered, yet the handler has not run: the request waits for
        // the engine's next step.
        EXPECT_TRUE(pedidos.empty()) << "not on the bus's thread";
        Entregar();
        ASSERT_EQ(pedidos.size(), 1u);
        EXPECT_EQ(pedidos[0].command, orden);
    }
    pedidos.clear();
    // The cast is needed because g_variant_new takes variable arguments and reads 64 bits for "x";
    // a bare literal would be passed as an int. The offset goes beyond the start, since the track
    // is only at 1000000, and still reaches the app unchanged.
    ASSERT_TRUE(controles.Llamar("Seek", g_variant_new("(x)", gint64(-15000000))));
    ASSERT_TRUE(controles.Llamar("Next"));
    ASSERT_TRUE(controles.Llamar("Previous"));
    EXPECT_FALSE(controles.Llamar("OpenUri", g_variant_new("(s)", "file:///etc/passwd")));
    // Raise goes to the callback given at construction and not to the request handler, so it is
    // counted in `raised` and adds nothing to `pedidos`.
    ASSERT_TRUE(controles.Llamar("Raise", nullptr, kRoot));
    ASSERT_TRUE(controles.Llamar("Quit", nullptr, kRoot));
    Entregar();
    ASSERT_EQ(pedidos.size(), 1u) << "Next, Previous and Quit do nothing";
    EXPECT_EQ(pedidos[0].command, Command::Seek);
    EXPECT_EQ(pedidos[0].position_us, -15000000);
    EXPECT_EQ(raised, 1);
}

TEST_F(MprisBus, SetPositionIsTakenOnlyForThisTrackAndWithinIt) {
    session.publish(Sonando());
    // This is the escaped form of the id in Sonando, the one the session publishes as
    // mpris:trackid.
    const std::string pista = "/org/velunora/Meditacion/tema_2D1_2Fmed_2011";
    struct Caso {
        const char* que;
        std::string track;
        gint64 position;
        bool tomado;
    } casos[] = {
        {"within", pista, 300000000, true},
        {"at the start", pista, 0, true},
        {"at the end", pista, 600000000, true},
        {"another track", "/org/velunora/Meditacion/otra", 300000000, false},
        {"the empty track", "/org/mpris/MediaPlayer2/TrackList/NoTrack", 300000000, false},
        {"before the start", pista, -1, false},
        {"past the end", pista, 600000001, false},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.que);
        pedidos.clear();
        // A refused position is not an error for the caller: the call succeeds in each case, and
        // only the missing request tells them apart. Both ends are included, so 0 and 600000000
        // pass while -1 and 600000001 do not.
        ASSERT_TRUE(controles.Llamar("SetPosition", g_variant_new("(ox)", c.track.c_str(), c.position)));
        Entregar();
        ASSERT_EQ(pedidos.size(), c.tomado ? 1u : 0u);
        if (c.tomado) {
            EXPECT_EQ(pedidos[0].command, Command::SetPosition);
            EXPECT_EQ(pedidos[0].position_us, c.position);
        }
    }
    // Stopped, there is no track to move in.
    session.publish({});
    pedidos.clear();
    // The same id and position 0 were accepted in the loop above; only the stopped state makes the
    // difference. Seek is dropped for the same reason.
    ASSERT_TRUE(controles.Llamar("SetPosition", g_variant_new("(ox)", pista.c_str(), gint64(0))));
    ASSERT_TRUE(controles.Llamar("Seek", g_variant_new("(x)", gint64(1000000))));
    Entregar();
    EXPECT_TRUE(pedidos.empty());
}

TEST_F(MprisBus, TheVolumeIsPublishedAndASetOneReachesTheApp) {
    MediaSession::State e = Sonando();
    e.volume = 0.5;
    session.publish(e);
    ASSERT_EQ(controles.Esperar("PropertiesChanged", 1).size(), 1u);
    GVariant* v = controles.Get("Volume");
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(g_variant_get_double(v), 0.5);
    g_variant_unref(v);
    // Only the volume changes between the two publishes, and that alone must be announced. The
    // volumes used here are exact in binary, so they can be compared with == and looked up as
    // printed text.
    e.volume = 0.75;
    session.publish(e);
    std::vector<std::string> cambios = controles.Esperar("PropertiesChanged", 2);
    ASSERT_EQ(cambios.size(), 2u);
    EXPECT_NE(cambios[1].find("'Volume': <0.75>"), std::string::npos) << cambios[1];

    // Out-of-range values are clamped before the handler sees them, not refused: 3.0 arrives as
    // 1.0 and -1.0 as 0.0, with one request for each.
    for (double pedido : {0.25, 3.0, -1.0}) {
        SCOPED_TRACE(pedido);
        pedidos.clear();
        ASSERT_TRUE(controles.Poner("Volume", g_variant_new_double(pedido)));
        Entregar();
        ASSERT_EQ(pedidos.size(), 1u);
        EXPECT_EQ(pedidos[0].command, Command::SetVolume);
        EXPECT_EQ(pedidos[0].volume, std::clamp(pedido, 0.0, 1.0));
    }
}

TEST_F(MprisBus, ASecondPlayerTakesAnInstanceName) {
    // The fixture's session still holds kName, so the second one has to settle for the name with
    // the process id added.
    MprisSession otra(tb.engine, {});
    EXPECT_EQ(otra.bus_name(), std::string(kName) + ".instance" + std::to_string(getpid()));
}

TEST_F(MprisBus, RequestsAfterTheSessionWentReachNobody) {
    session.publish(Sonando());
    ASSERT_TRUE(controles.Llamar("PlayPause"));
    // The request is already queued when the handler is taken away. Nothing arriving shows that
    // the handler is looked up at delivery, not kept from the moment of the call.
    session.set_handler({});
    Entregar();
    EXPECT_TRUE(pedidos.empty());
}

std::vector<std::string> registro;
void Anotar(const std::string& line) {
    // Only lines about the media controls are kept, so other log output does not upset the count
    // of one.
    if (line.find("media controls") != std::string::npos) registro.push_back(line);
}

// Uses no fixture, so it also runs where MprisBus skips for want of a bus.
TEST(MprisSession, WithoutABusItSaysSoOnceAndAnswersAsUsual) {
    platform::testing::TestBackend tb;
    registro.clear();
    // The sink is in place before the session is built and is removed after its scope closes, so
    // lines logged by construction, use or destruction would all be counted.
    set_log_sink(Anotar);
    {
        MprisSession session(tb.engine, {"unix:path=/nonexistent/velunora-bus", {}});
        EXPECT_EQ(session.bus_name(), "");
        session.publish({Status::Playing, "t", "título", 1000000, 0, 1.0, "", "", ""});
        session.seeked(5);
        session.set_handler([](const MediaSession::Request&) { ADD_FAILURE() << "nothing can ask"; });
        tb.step();
    }
    set_log_sink(nullptr);
    ASSERT_EQ(registro.size(), 1u);
    EXPECT_NE(registro[0].find("media controls off"), std::string::npos) << registro[0];
}

}  // namespace
