/*
 * Checks how meditation reminders are scheduled: the channels, the batch of fourteen slots
 * computed from the stored weekdays and time, and the weekly times passed on for the server. A
 * test stores settings with Ajustes, sets the fake clock and calls CrearNotificaciones, or pauses
 * the app to have the batch made; it then reads the fake notification backend. The static flag
 * notificacionesCreadas links these paths: a new batch sets it, a pause schedules nothing while it
 * is set, and a resume cancels the batch and clears it.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "platform/engine/engine.h"
#include "platform/testing/test_backend.h"
#include "shell/services/controlador_notificaciones.h"
#include "state/datos_juego.h"

using platform::DateTime;
using platform::Notification;
using platform::testing::TestBackend;

namespace {

class Recordatorios : public ::testing::Test {
protected:
    // The flag is static and outlives each test's engine and scheduler. Left true, it would make
    // the first pause of the next test schedule nothing.
    void SetUp() override { ControladorNotificaciones::notificacionesCreadas = false; }
    void TearDown() override { ControladorNotificaciones::notificacionesCreadas = false; }

    // The days string holds one character for each weekday, Sunday first, with '1' for a reminder:
    // "0100000" means Mondays only.
    void Ajustes(const std::string& dias, int hora, int minuto) {
        DatosJuego::setDiasSemana(dias);
        DatosJuego::setHoraNotificacion(hora);
        DatosJuego::setMinutoNotificacion(minuto);
    }
    // Besides returning the times, checks that the ids count up from 0 in the order in which the
    // reminders fire.
    std::vector<DateTime> Horas() {
        std::vector<DateTime> out;
        std::vector<Notification> p = tb.notifications.pending();
        for (std::size_t i = 0; i < p.size(); ++i) {
            EXPECT_EQ(p[i].id, int(i)) << "ids follow the fire order";
            out.push_back(p[i].fire);
        }
        return out;
    }
    // True stands for the app leaving the foreground, false for its return.
    void Pausa(bool p) { tb.engine.application_pause(p); }

    TestBackend tb;
};

TEST_F(Recordatorios, InitRegistersTheFourChannelsInOrder) {
    ControladorNotificaciones::Init();
    using C = platform::NotificationChannel;
    // The order counts, since it is compared with the order of registration. The first three rows
    // leave audio_content at its default; only the custom sound channel sets it.
    const std::vector<C> want = {
        {"zivov_default_channel_id", "Default", "Zivov Default Channel", 4, true, true, ""},
        {"zivov_high_priority_channel_id", "Max Priority", "Zivov Max Priority Channel", 4, true, true, ""},
        {"zivov_low_priority_channel_id", "Low Priority", "Zivov Low Priority Channel", 5, false, false, ""},
        {"zivov_custom_sound_channel_id", "Custom Sound", "Zivov Custom Sound Channel", 4, true, true,
         "notification_alert", C::AudioContent::Unspecified},
    };
    ASSERT_EQ(tb.notifications.channel_order.size(), want.size());
    for (std::size_t i = 0; i < want.size(); ++i) {
        SCOPED_TRACE(want[i].id);
        EXPECT_EQ(tb.notifications.channel_order[i], want[i].id);
        const C& got = tb.notifications.channels.at(want[i].id);
        EXPECT_EQ(got.title, want[i].title);
        EXPECT_EQ(got.description, want[i].description);
        EXPECT_EQ(got.importance, want[i].importance);
        EXPECT_EQ(got.lights, want[i].lights);
        EXPECT_EQ(got.vibration, want[i].vibration);
        EXPECT_EQ(got.sound, want[i].sound);
        EXPECT_EQ(got.audio_content, want[i].audio_content);
    }
}

TEST_F(Recordatorios, TheSchedulerIsOneObjectKeptAcrossScreensAndMadeAgainIfDestroyed) {
    // An empty screen is enough here: the test needs a screen change that the scheduler's node has
    // to survive.
    tb.engine.register_screen("A", [](platform::Node&) {});
    ControladorNotificaciones* c = ControladorNotificaciones::instancia();
    EXPECT_EQ(ControladorNotificaciones::instancia(), c);
    tb.engine.load_screen("A");
    tb.step();
    ASSERT_NE(tb.engine.find("ControladorNotificaciones"), nullptr);
    EXPECT_EQ(ControladorNotificaciones::instancia(), c);

    tb.engine.find("ControladorNotificaciones")->destroy();
    // Destruction is complete only after a step, so the lookup for the missing node comes after
    // it.
    tb.step();
    EXPECT_EQ(tb.engine.find("ControladorNotificaciones"), nullptr);
    ASSERT_NE(ControladorNotificaciones::instancia(), nullptr);
    EXPECT_NE(tb.engine.find("ControladorNotificaciones"), nullptr);
}

// One batch to compute: the settings, the current time and the expected first and last slots.
// Fourteen slots lie thirteen gaps apart, so a daily batch from 16 March ends on 29 March, and a
// weekly one ends 91 days later, on 15 June.
struct Lote {
    const char* nombre;
    const char* dias;
    int hora, minuto;
    DateTime ahora;
    DateTime primero, ultimo;
    int pasoDias;  // days between two reminders of the batch
};
// GoogleTest finds this overload by its name and uses it to print the parameter; minutes are not
// padded, so 7:05 reads "7:5".
void PrintTo(const Lote& l, std::ostream* os) { *os << l.dias << " at " << l.hora << ":" << l.minuto; }

class LoteDeRecordatorios : public Recordatorios, public ::testing::WithParamInterface<Lote> {};

// A slot must lie strictly after the current time. At 09:00:00 sharp a 9:00 reminder is already
// past, so the batch starts the next day, just as it does at 09:00:30.
TEST_P(LoteDeRecordatorios, HoldsTheNextFourteenSlots) {
    const Lote& c = GetParam();
    Ajustes(c.dias, c.hora, c.minuto);
    tb.clock.current = c.ahora;
    ControladorNotificaciones::instancia()->CrearNotificaciones();

    std::vector<DateTime> horas = Horas();
    ASSERT_EQ(horas.size(), 14u);
    EXPECT_EQ(horas.front(), c.primero);
    EXPECT_EQ(horas.back(), c.ultimo);
    // Each slot is compared with the one before it plus whole days, so the hour and minute must
    // hold across month ends, the new year and a clock change.
    for (std::size_t i = 1; i < horas.size(); ++i) EXPECT_EQ(horas[i], horas[i - 1].plus_days(c.pasoDias));
    EXPECT_TRUE(ControladorNotificaciones::notificacionesCreadas);
}

// 2026-03-16 is a Monday.
INSTANTIATE_TEST_SUITE_P(
    Casos, LoteDeRecordatorios,
    ::testing::Values(
        Lote{"EveryDayBeforeTheTime", "1111111", 9, 0, {2026, 3, 16, 8, 0, 0}, {2026, 3, 16, 9, 0, 0},
             {2026, 3, 29, 9, 0, 0}, 1},
        Lote{"EveryDayAfterTheTime", "1111111", 9, 0, {2026, 3, 16, 10, 0, 0}, {2026, 3, 17, 9, 0, 0},
             {2026, 3, 30, 9, 0, 0}, 1},
        Lote{"MondaysOnly", "0100000", 9, 0, {2026, 3, 16, 8, 0, 0}, {2026, 3, 16, 9, 0, 0}, {2026, 6, 15, 9, 0, 0},
             7},
        Lote{"TheCurrentMinuteWithSecondsPast", "1111111", 9, 0, {2026, 3, 16, 9, 0, 30}, {2026, 3, 17, 9, 0, 0},
             {2026, 3, 30, 9, 0, 0}, 1},
        Lote{"TheVeryMinuteItBegins", "1111111", 9, 0, {2026, 3, 16, 9, 0, 0}, {2026, 3, 17, 9, 0, 0},
             {2026, 3, 30, 9, 0, 0}, 1},
        Lote{"SundaysIsCharacterZero", "1000000", 7, 5, {2026, 3, 16, 8, 0, 0}, {2026, 3, 22, 7, 5, 0},
             {2026, 6, 21, 7, 5, 0}, 7},
        // Europe changes to summer time on 2027-03-28: the wall-clock time stays.
        Lote{"AcrossTheChangeToSummerTime", "1111111", 9, 0, {2027, 3, 26, 8, 0, 0}, {2027, 3, 26, 9, 0, 0},
             {2027, 4, 8, 9, 0, 0}, 1},
        Lote{"AcrossTheYearsEnd", "1111111", 23, 59, {2026, 12, 25, 23, 59, 59}, {2026, 12, 26, 23, 59, 0},
             {2027, 1, 8, 23, 59, 0}, 1}),
    [](const auto& caso) { return std::string(caso.param.nombre); });

TEST_F(Recordatorios, EveryReminderIsTheSameMessageOnTheCustomSoundChannel) {
    tb.clock.current = {2026, 3, 16, 8, 0, 0};
    // No settings are stored here, so the batch comes from the defaults.
    ControladorNotificaciones::instancia()->CrearNotificaciones();
    for (const Notification& n : tb.notifications.pending()) {
        EXPECT_EQ(n.channel, "zivov_custom_sound_channel_id");
        EXPECT_EQ(n.title, "¡Es tiempo de meditar!");
        EXPECT_EQ(n.text, "Tus Ángeles esperan por ti.");
        EXPECT_EQ(n.sound, "notification_alert");
        EXPECT_EQ(n.large_picture, "");
    }
}

TEST_F(Recordatorios, SwitchedOffCancelsWhatWasPendingAndSchedulesNothing) {
    ControladorNotificaciones::instancia()->CrearNotificaciones();
    ASSERT_EQ(tb.notifications.pending().size(), 14u);
    // The first batch set the flag. Clearing it lets the last check show that a call with
    // reminders switched off does not set it again.
    ControladorNotificaciones::notificacionesCreadas = false;

    DatosJuego::setRecordatorioActivo(false);
    ControladorNotificaciones::instancia()->CrearNotificaciones();
    EXPECT_TRUE(tb.notifications.pending().empty());
    EXPECT_FALSE(ControladorNotificaciones::notificacionesCreadas) << "left as it was";
}

// The browser's reminders while the page is closed come from the server, which
// is told the same weekdays and time at every batch; none when switched off
// or when the stored days hold no week.
TEST_F(Recordatorios, EveryBatchTellsTheWeeklyTimesTooAndNoneWhenOff) {
    using platform::WeeklyReminders;
    Ajustes("0111110", 7, 5);
    ControladorNotificaciones::instancia()->CrearNotificaciones();
    Ajustes("1000001", 21, 30);
    ControladorNotificaciones::instancia()->CrearNotificaciones();
    // Two characters are not a week, so no weekdays are passed on, though the time still is.
    Ajustes("11", 9, 0);
    ControladorNotificaciones::instancia()->CrearNotificaciones();
    Ajustes("1111111", 9, 0);
    DatosJuego::setRecordatorioActivo(false);
    ControladorNotificaciones::instancia()->CrearNotificaciones();
    // One entry for each call, in order. The positions of the '1' characters become the weekday
    // numbers: "1000001" gives 0 and 6, Sunday and Saturday.
    const std::vector<WeeklyReminders> want{
        {{1, 2, 3, 4, 5}, 7, 5}, {{0, 6}, 21, 30}, {{}, 9, 0}, {{}, 9, 0}};
    EXPECT_EQ(tb.notifications.weekly, want);
}

class DiasSinRecordatorio : public Recordatorios, public ::testing::WithParamInterface<const char*> {};

// Fourteen slots can never be found in these: the scan must end, not loop or
// read past the string.
TEST_P(DiasSinRecordatorio, ScheduleNothingAndEnd) {
    Ajustes(GetParam(), 9, 0);
    ControladorNotificaciones::instancia()->CrearNotificaciones();
    EXPECT_TRUE(tb.notifications.pending().empty());
    // Counts the calls as well as what is pending, so reminders scheduled and then cancelled would
    // be noticed.
    EXPECT_EQ(tb.notifications.scheduled_calls, 0);
}

// "111111" has every character on but is one short of a week, and "0000000111" has its ones only
// beyond the seventh character; neither may yield a slot.
INSTANTIATE_TEST_SUITE_P(Casos, DiasSinRecordatorio, ::testing::Values("0000000", "", "11", "111111", "0000000111"),
                         [](const auto& caso) {
                             // GoogleTest does not accept an empty test name, so the empty string
                             // gets a word of its own; the others become names such as "D11".
                             std::string s = caso.param;
                             return s.empty() ? std::string("Empty") : "D" + s;
                         });

TEST_F(Recordatorios, TwoPausesScheduleOnceResumeCancelsAndTheNextPauseSchedulesAfresh) {
    ControladorNotificaciones::Init();
    tb.clock.current = {2026, 3, 16, 8, 0, 0};
    Pausa(true);
    Pausa(true);
    // The second pause finds the flag set and adds nothing: the count stays at 14, not 28.
    EXPECT_EQ(tb.notifications.scheduled_calls, 14);
    EXPECT_EQ(Horas().front(), (DateTime{2026, 3, 16, 9, 0, 0}));

    Pausa(false);
    EXPECT_TRUE(tb.notifications.pending().empty());
    EXPECT_FALSE(ControladorNotificaciones::notificacionesCreadas);

    // The clock has passed 9:00, so a fresh batch must start on the 17th; reusing the old one
    // would still begin on the 16th.
    tb.clock.current = {2026, 3, 16, 10, 0, 0};
    Pausa(true);
    // The counter runs over the whole test: 14 from the first pause and 14 from this one.
    EXPECT_EQ(tb.notifications.scheduled_calls, 28);
    EXPECT_EQ(Horas().front(), (DateTime{2026, 3, 17, 9, 0, 0}));
}

TEST_F(Recordatorios, ABatchSavedJustBeforeThePauseIsKept) {
    // A direct call sets the same flag as a pause does, so the pause that follows leaves this
    // batch alone.
    ControladorNotificaciones::instancia()->CrearNotificaciones();
    Pausa(true);
    EXPECT_EQ(tb.notifications.scheduled_calls, 14);
}

TEST_F(Recordatorios, DueRemindersArriveOnceAndTheRestStayPending) {
    tb.clock.current = {2026, 3, 16, 8, 0, 0};
    ControladorNotificaciones::instancia()->CrearNotificaciones();
    // Exactly the time of the second slot, which already counts as due: the reminders of the 16th
    // and 17th arrive, and 12 of the 14 remain.
    tb.clock.current = {2026, 3, 17, 9, 0, 0};
    tb.notifications.deliver_due();
    // Called again at the same time to show that a delivered reminder does not arrive twice.
    tb.notifications.deliver_due();
    ASSERT_EQ(tb.notifications.delivered.size(), 2u);
    EXPECT_EQ(tb.notifications.delivered[1].id, 1);
    EXPECT_EQ(tb.notifications.pending().size(), 12u);
}

}  // namespace
