/*
 * Drives DesktopNotifications against a real file in a temporary folder. A test schedules and
 * cancels through one instance, then opens the same file through a separate PendingSet, so the
 * checks are about what was stored and not what the instance remembers. Given an Engine, an
 * instance holds its changes back until a frame begins or it is destroyed, which is why those
 * tests call frame() and use inner blocks. The last tests fix the time zone to Madrid and compare
 * local times with the instants they stand for.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/desktop/notifications/agent_lock.h"
#include "platform/desktop/notifications/desktop_notifications.h"
#include "platform/desktop/notifications/local_time.h"
#include "platform/desktop/notifications/reminder_fixture.h"
#include "platform/engine/engine.h"
#include "platform/testing/test_backend.h"
#include "shell/services/controlador_notificaciones.h"
#include "state/datos_juego.h"

using namespace platform;

namespace {

class NotificacionesEscritorio : public ::testing::Test {
protected:
    // The sound has to exist on disk, because a name without a file is expected to store no sound
    // at all. The pictures folder from Config() is never created, so a picture name finds nothing
    // there.
    NotificacionesEscritorio() {
        std::filesystem::create_directories(carpeta.dir + "/sonidos");
        std::ofstream(carpeta.dir + "/sonidos/notification_alert.ogg") << "ogg";
    }
    DesktopNotificationsConfig Config() {
        return {carpeta.dir, "", "/iconos/velunora.svg", carpeta.dir + "/sonidos", carpeta.dir + "/imagenes"};
    }
    // Opens the file anew on each call. value() throws if the read failed, so a failed read cannot
    // pass for an empty list.
    std::vector<PendingNotification> Guardadas() {
        PendingSet set(PendingSet::path_in(carpeta.dir));
        return set.list().value();
    }

    // As a fixture member it outlives the locals of the test body, so the folder is still there
    // when a DesktopNotifications writes its last changes on destruction.
    CarpetaRecordatorios carpeta;
};

TEST_F(NotificacionesEscritorio, TheChannelGivesUrgencyAndSound) {
    DesktopNotifications n(Config());
    // The fourth value decides the urgency checked below: 4 is stored as 1, 5 as 2 and 2 as 0.
    n.create_channel({"sonido", "Custom Sound", "", 4, true, true, "notification_alert"});
    n.create_channel({"maxima", "Max", "", 5, true, true, ""});
    n.create_channel({"baja", "Low", "", 2, false, false, ""});
    // Fire dates rise with the ids, and the list comes back in fire order, so g[i] is the
    // notification with id i.
    n.schedule({0, "sonido", "t", "x", {2026, 3, 16, 9, 0, 0}, "", ""});
    n.schedule({1, "maxima", "t", "x", {2026, 3, 17, 9, 0, 0}, "notification_alert", ""});
    n.schedule({2, "baja", "t", "x", {2026, 3, 18, 9, 0, 0}, "falta", "falta"});
    // This sound name climbs out of the sounds folder, and its channel was never created. It must
    // still be stored, with urgency 1 and no sound path.
    n.schedule({3, "ninguno", "t", "x", {2026, 3, 19, 9, 0, 0}, "../../etc/passwd", ""});

    auto g = Guardadas();
    ASSERT_EQ(g.size(), 4u);
    std::string chime = carpeta.dir + "/sonidos/notification_alert.ogg";
    EXPECT_EQ(g[0].urgency, 1);
    EXPECT_EQ(g[0].sound_file, chime) << "the channel's sound";
    EXPECT_EQ(g[1].urgency, 2);
    EXPECT_EQ(g[1].sound_file, chime) << "the notification's own";
    EXPECT_EQ(g[2].urgency, 0);
    EXPECT_EQ(g[2].sound_file, "") << "a missing resource: the desktop's sound";
    EXPECT_EQ(g[2].picture_file, "");
    EXPECT_EQ(g[3].urgency, 1) << "an unknown channel is a normal one";
    EXPECT_EQ(g[3].sound_file, "") << "a name is not a path";
    for (auto& p : g) EXPECT_EQ(p.icon_file, "/iconos/velunora.svg");
}

TEST_F(NotificacionesEscritorio, PendingSurvivesTheProcessAndListsForTheCommandLine) {
    {
        DesktopNotifications n(Config());
        n.schedule({1, "c", "Segundo", "x", {2026, 3, 17, 7, 5, 0}, "", ""});
        n.schedule({0, "c", "¡Es tiempo de meditar!", "x", {2026, 3, 16, 7, 5, 0}, "", ""});
        n.schedule({2, "c", "Cancelado", "x", {2026, 3, 18, 7, 5, 0}, "", ""});
        n.cancel(2);
    }
    // The first instance is gone by now, so these two entries can only have come from the file. Id
    // 1 was scheduled before id 0 but fires a day later, so it is listed second.
    DesktopNotifications again(Config());
    ASSERT_EQ(again.pending().size(), 2u);
    EXPECT_EQ(again.pending()[0].title, "¡Es tiempo de meditar!");

    std::ostringstream out;
    ASSERT_TRUE(DesktopNotifications::print_pending(carpeta.dir, out));
    EXPECT_EQ(out.str(), "0\t2026-03-16 07:05\t¡Es tiempo de meditar!\n1\t2026-03-17 07:05\tSegundo\n");

    std::ostringstream empty;
    // A data folder that does not exist counts as nothing pending: success with no output, not an
    // error.
    EXPECT_TRUE(DesktopNotifications::print_pending(carpeta.dir + "/nunca", empty));
    EXPECT_EQ(empty.str(), "");
}

// A frame's changes reach the file as one transaction when the next frame
// begins, and whatever is left goes with the app; the app reads its own
// changes at once.
TEST_F(NotificacionesEscritorio, AFramesChangesAreOneTransactionCommittedAsTheNextFrameBegins) {
    // Declared outside the block because the instance keeps a pointer to it and has to be
    // destroyed first.
    Engine engine;
    {
        DesktopNotifications n(Config(), &engine);
        n.schedule({0, "c", "Viejo", "x", {2026, 3, 16, 7, 5, 0}, "", ""});
        engine.frame(0.016f);
        ASSERT_EQ(Guardadas().size(), 1u);

        // A batch as the reminder panel saves one: everything cancelled, then
        // scheduled again.
        for (int id = 0; id < 14; ++id) n.cancel(id);
        // Ids 0 to 13 fall on 16 to 29 March, so adding the id to the day stays within the month.
        for (int id = 0; id < 14; ++id) n.schedule({id, "c", "Nuevo", "x", {2026, 3, 16 + id, 7, 5, 0}, "", ""});
        EXPECT_EQ(n.pending().size(), 14u);
        // What another process reads meanwhile (its usual read waits for
        // the commit, so this one looks without taking the write lock).
        sqlite3* other = nullptr;
        ASSERT_EQ(sqlite3_open_v2(PendingSet::path_in(carpeta.dir).c_str(), &other, SQLITE_OPEN_READONLY, nullptr),
                  SQLITE_OK);
        std::string seen;
        // The callback runs once per row and appends the title and a semicolon. Committed cancels
        // alone would leave the string empty, and a committed batch would give "Nuevo;" fourteen
        // times; "Viejo;" means neither half has leaked out.
        sqlite3_exec(
            other, "SELECT title FROM pending ORDER BY id",
            [](void* out, int, char** values, char**) {
                *static_cast<std::string*>(out) += std::string(values[0]) + ";";
                // Any other value would make sqlite3_exec stop after this row.
                return 0;
            },
            &seen, nullptr);
        sqlite3_close(other);
        EXPECT_EQ(seen, "Viejo;");
        engine.frame(0.016f);
        std::vector<PendingNotification> after = Guardadas();
        ASSERT_EQ(after.size(), 14u);
        EXPECT_EQ(after[13].notification.title, "Nuevo");

        // No frame follows this cancel, so only the destructor at the end of the block can write
        // it: 14 entries become 13.
        n.cancel(13);
    }
    EXPECT_EQ(Guardadas().size(), 13u);
}

// The command line replaces a damaged file too (and lists nothing); the
// app's next start learns, once, that what was pending is gone.
TEST_F(NotificacionesEscritorio, ADamagedFileIsReplacedAndTheAppToldOnce) {
    carpeta.Danar(CarpetaRecordatorios::Dano::Basura);
    std::ostringstream out;
    EXPECT_TRUE(DesktopNotifications::print_pending(carpeta.dir, out));
    EXPECT_EQ(out.str(), "");
    EXPECT_EQ(carpeta.Apartados().size(), 1u);

    // print_pending has already replaced the file, so this instance opens a sound one. That it
    // still reports the loss shows the mark is kept on disk, and the later instance shows that
    // taking it clears it there too.
    DesktopNotifications n(Config());
    EXPECT_TRUE(n.take_lost());
    EXPECT_FALSE(n.take_lost());
    DesktopNotifications again(Config());
    EXPECT_FALSE(again.take_lost());
}

TEST_F(NotificacionesEscritorio, WithoutAnAgentProgramNoneIsStarted) {
    DesktopNotifications n(Config());
    // A date far ahead keeps the reminder pending whenever the test runs, so the missing agent is
    // not explained by an empty set.
    n.schedule({0, "c", "t", "x", {2099, 1, 1, 9, 0, 0}, "", ""});
    n.start_agent_if_pending();
    EXPECT_FALSE(AgentLock::holder(carpeta.dir));
}

// The batch is in local wall-clock times; the moments they stand for follow
// the zone's rules. Madrid moves to summer time at 02:00 on 2027-03-28.
TEST_F(NotificacionesEscritorio, ABatchAcrossTheChangeToSummerTimeKeepsItsLocalTime) {
    // Comes first so that every conversion below uses Madrid's rules, and TZ is restored last.
    ZonaHoraria madrid("Europe/Madrid");
    platform::testing::TestBackend tb;
    DesktopNotifications n(Config());
    services().notifications = &n;  // the real one, over the fake
    // The flag is static and outlives the test, so it is reset before and after to keep state from
    // passing between tests.
    ControladorNotificaciones::notificacionesCreadas = false;
    ControladorNotificaciones::Init();
    tb.clock.current = {2027, 3, 26, 8, 0, 0};
    ControladorNotificaciones::instancia()->CrearNotificaciones();
    ControladorNotificaciones::notificacionesCreadas = false;

    auto g = Guardadas();
    ASSERT_EQ(g.size(), 14u);
    for (std::size_t i = 1; i < g.size(); ++i) {
        SCOPED_TRACE(format_local(g[i].notification.fire));
        EXPECT_EQ(g[i].notification.fire.hour, 9);
        std::time_t gap = local_to_instant(g[i].notification.fire) - local_to_instant(g[i - 1].notification.fire);
        // Saturday to Sunday is an hour shorter.
        EXPECT_EQ(gap, i == 2 ? 23 * 3600 : 24 * 3600);
    }
    EXPECT_EQ(g[0].sound_file, carpeta.dir + "/sonidos/notification_alert.ogg");
    // 09:00 in winter is 08:00 UTC, in summer 07:00 UTC.
    EXPECT_EQ(local_to_instant(g[0].notification.fire), std::time_t(1806048000));
    // 1806217200 - 1806048000 is 169200 seconds, or 47 hours: two days less the skipped hour.
    EXPECT_EQ(local_to_instant(g[2].notification.fire), std::time_t(1806217200));
}

TEST(HoraLocal, ATimeTheClockSkipsIsTheMomentItJumps) {
    ZonaHoraria madrid("Europe/Madrid");
    // 02:30 does not exist that night. Read with the winter offset of one hour it is 01:30 UTC,
    // which the summer clock shows as 03:30.
    EXPECT_EQ(local_to_instant({2027, 3, 28, 2, 30, 0}), local_to_instant({2027, 3, 28, 3, 30, 0}));
    EXPECT_EQ(instant_to_local(local_to_instant({2027, 3, 28, 9, 0, 0})), (DateTime{2027, 3, 28, 9, 0, 0}));
    EXPECT_EQ(instant_to_local(std::time_t(1806217200)), (DateTime{2027, 3, 28, 9, 0, 0}));
}

}  // namespace
