#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/pantallas.h"
#include "platform/engine/engine.h"
#include "platform/engine/node.h"
#include "platform/engine/text.h"
#include "platform/engine/toggle.h"
#include "pantalla_prueba.h"
#include "screens/options/controlador_opciones.h"
#include "screens/reminders/recordatorio.h"
#include "shell/services/controlador_notificaciones.h"
#include "state/datos_juego.h"
#include "ui/slider_opciones.h"

using namespace platform;

namespace {

const std::string kPanel = "VentanasInformativas/Ventanas/Recordatorio";

// The reminder panel as the options screen shows it.
class PanelRecordatorio : public PantallaPrueba<ControladorOpciones> {
protected:
    PanelRecordatorio() : PantallaPrueba("MenuOpciones", 0.05f) {}
    void AbrirPanel() {
        Abrir();
        Tocar("Ajustes/Scroll/Lista/FilaRecordatorio");
        tb.step(6);
        r = N(kPanel)->get<Recordatorio>();
        ASSERT_NE(r, nullptr);
    }
    void TocarPanel(const std::string& ruta) { Tocar(kPanel + "/" + ruta); }
    // The toggles as on screen, Monday first: "1" on, "0" off.
    std::string dias() {
        std::string s;
        for (Toggle* t : r->diasSemana) s += t->is_on() ? '1' : '0';
        return s;
    }
    bool filasVisibles() { return r->horaRecordatorioView->active_self() && r->diasRecordatorioView->active_self(); }

    Recordatorio* r = nullptr;
};

TEST_F(PanelRecordatorio, WithAnEmptyStoreItShowsEveryDayAt0900WithTheSwitchOn) {
    AbrirPanel();
    EXPECT_TRUE(r->sliderRecordatorio->estado());
    EXPECT_EQ(r->sliderRecordatorio->texto->content, "on");
    EXPECT_EQ(dias(), "1111111");
    EXPECT_EQ(r->textoHora->content, "09:00 hrs.");
    EXPECT_TRUE(filasVisibles());
    // Opening it stores nothing.
    EXPECT_EQ(tb.preferences.saves, 0);
}

// Stored: Sunday first. On screen: Monday first, Sunday last.
TEST_F(PanelRecordatorio, TheStoredWeekdaysMapOntoTheTogglesAndBackUnchanged) {
    struct Caso {
        const char* guardado;
        const char* pantalla;
    };
    const Caso casos[] = {
        {"0111110", "1111100"},                     // Monday to Friday
        {"1000000", "0000001"},                     // Sunday only
        {"0100000", "1000000"},                     // Monday only
        {"0000001", "0000010"},                     // Saturday only
        {"1000001", "0000011"},                     // the weekend
        {"0000000", "0000000"}, {"01", "1000000"},  // too short: the missing days are off
    };
    for (const Caso& k : casos) {
        SCOPED_TRACE(k.guardado);
        tb.preferences.set_string("DiasSemana", k.guardado);
        AbrirPanel();
        EXPECT_EQ(dias(), k.pantalla);
        TocarPanel("BtnGuardar");
        std::string esperado = std::string(k.guardado).size() == 7 ? k.guardado : "0100000";
        EXPECT_EQ(tb.preferences.get_string("DiasSemana", ""), esperado);
    }
}

TEST_F(PanelRecordatorio, SavingStoresTheTogglesTheTimeAndSchedulesAtOnce) {
    AbrirPanel();
    for (const char* dia : {"Sabado", "Domingo", "Miercoles"}) TocarPanel(std::string("DiasRecordatorio/") + dia);
    EXPECT_EQ(dias(), "1101100");
    // Nothing stored before the save.
    EXPECT_FALSE(tb.preferences.has_key("DiasSemana"));
    TocarPanel("HoraRecordatorio/BtnHora");
    tb.time_picker.pick(21, 30);
    TocarPanel("BtnGuardar");
    EXPECT_EQ(tb.preferences.get_string("DiasSemana", ""), "0110110");
    EXPECT_EQ(tb.preferences.get_int("IndiceHora", -1), 21);
    EXPECT_EQ(tb.preferences.get_int("IndiceMinuto", -1), 30);
    // Scheduled with what was just stored. Now is Saturday 14 March 2026,
    // a day switched off: the first is Monday's.
    auto batch = tb.notifications.pending();
    ASSERT_EQ(batch.size(), 14u);
    EXPECT_EQ(batch.front().fire, (DateTime{2026, 3, 16, 21, 30, 0}));
    for (const auto& n : batch) {
        EXPECT_EQ(n.fire.hour, 21);
        EXPECT_EQ(n.fire.minute, 30);
        for (int apagado : {0, 3, 6}) EXPECT_NE(n.fire.weekday(), apagado);
    }
    // Said on screen, then gone.
    EXPECT_EQ(r->confirmacion->content, "Recordatorios guardados");
    EXPECT_EQ(r->confirmacion->color.a, 1);
    tb.step(50);
    EXPECT_EQ(r->confirmacion->color.a, 0);
}

TEST_F(PanelRecordatorio, APickedTimeShowsAtOnceAndIsStoredOnlyOnSave) {
    AbrirPanel();
    TocarPanel("HoraRecordatorio/BtnHora");
    ASSERT_TRUE(tb.time_picker.open());
    EXPECT_EQ(tb.time_picker.initial, (DateTime{1970, 1, 1, 9, 0, 0}));
    tb.time_picker.pick(7, 5);
    EXPECT_EQ(r->textoHora->content, "07:05 hrs.");
    EXPECT_EQ(r->hora().hour, 7);
    EXPECT_EQ(r->hora().minute, 5);
    EXPECT_FALSE(tb.preferences.has_key("IndiceHora"));

    // Leaving without saving loses it.
    tb.engine.load_screen("MainMenu");
    tb.step();
    EXPECT_EQ(DatosJuego::horaNotificacion(), 9);
    EXPECT_EQ(DatosJuego::minutoNotificacion(), 0);
    AbrirPanel();
    EXPECT_EQ(r->textoHora->content, "09:00 hrs.");
    // The picker opens on the time shown.
    TocarPanel("HoraRecordatorio/BtnHora");
    tb.time_picker.pick(23, 59);
    TocarPanel("HoraRecordatorio/BtnHora");
    EXPECT_EQ(tb.time_picker.initial.hour, 23);
    EXPECT_EQ(tb.time_picker.initial.minute, 59);
}

TEST_F(PanelRecordatorio, CancellingThePickerChangesNothing) {
    tb.preferences.set_int("IndiceHora", 18);
    tb.preferences.set_int("IndiceMinuto", 45);
    AbrirPanel();
    TocarPanel("HoraRecordatorio/BtnHora");
    tb.time_picker.cancel();
    EXPECT_EQ(r->textoHora->content, "18:45 hrs.");
    TocarPanel("BtnGuardar");
    EXPECT_EQ(tb.preferences.get_int("IndiceHora", -1), 18);
    EXPECT_EQ(tb.preferences.get_int("IndiceMinuto", -1), 45);
}

TEST_F(PanelRecordatorio, AnAnswerAfterTheScreenWentDoesNothing) {
    AbrirPanel();
    TocarPanel("HoraRecordatorio/BtnHora");
    tb.engine.load_screen("MainMenu");
    tb.step();
    tb.time_picker.pick(6, 0);  // must not reach the destroyed panel
    EXPECT_FALSE(tb.preferences.has_key("IndiceHora"));
}

TEST_F(PanelRecordatorio, TheSwitchHidesTheRowsAndIsStoredAtOnceAndTheSaveCancelsEverything) {
    ControladorNotificaciones::instancia()->CrearNotificaciones();
    ASSERT_EQ(tb.notifications.pending().size(), 14u);
    AbrirPanel();
    TocarPanel("Activar/SliderRecordatorio");
    tb.step(8);
    EXPECT_FALSE(r->sliderRecordatorio->estado());
    EXPECT_FALSE(r->horaRecordatorioView->active_self());
    EXPECT_FALSE(r->diasRecordatorioView->active_self());
    EXPECT_EQ(tb.preferences.get_int("RecordatorioActivo", -1), 0);
    // The switch alone leaves the pending reminders; the save cancels them.
    EXPECT_EQ(tb.notifications.pending().size(), 14u);
    TocarPanel("BtnGuardar");
    EXPECT_TRUE(tb.notifications.pending().empty());
    EXPECT_EQ(r->confirmacion->content, "Recordatorios desactivados");

    // Stored off, it opens off with the rows hidden.
    AbrirPanel();
    EXPECT_FALSE(r->sliderRecordatorio->estado());
    EXPECT_FALSE(filasVisibles());
}

// A save's confirmation goes with the next turn of the switch, either way,
// rather than saying "guardados" beside a switch that is off.
TEST_F(PanelRecordatorio, TurningTheSwitchTakesAwayTheLastSavesConfirmation) {
    AbrirPanel();
    for (const char* esperado : {"Recordatorios guardados", "Recordatorios desactivados"}) {
        SCOPED_TRACE(esperado);
        TocarPanel("BtnGuardar");
        EXPECT_EQ(r->confirmacion->content, esperado);
        EXPECT_EQ(r->confirmacion->color.a, 1);
        TocarPanel("Activar/SliderRecordatorio");
        tb.step(8);
        EXPECT_EQ(r->sliderRecordatorio->estado(), std::string(esperado) == "Recordatorios desactivados");
        EXPECT_EQ(r->confirmacion->color.a, 0);
        // The stopped fade does not bring it back.
        tb.step(50);
        EXPECT_EQ(r->confirmacion->color.a, 0);
    }
}

// The rectangle in pixels from the screen's top-left, whatever the pivot,
// anchors and scale.
TEST_F(PanelRecordatorio, TheScreenRectOfANodeIsItsBoxInPixelsFromTheTopLeft) {
    tb.engine.set_screen_size(1080, 2160);  // 960 × 1920 units, 1.125 pixels each
    struct Caso {
        Rect rect;
        ScreenRect esperado;
    };
    Rect escalado = Rect::at({1, 0}, {1, 0}, -40, 100, 200, 80);
    // The scale works about the pivot, so the bottom-right corner stays put while the box becomes
    // 400 by 40 units. Its left edge is 960 - 40 - 400 = 520 units, or 585 pixels, and its top is
    // 1920 - 100 - 40 = 1780 units from the top, or 2002.5 pixels.
    escalado.local_scale = {2, 0.5f, 1};
    const float s = 1.125f;
    const Caso casos[] = {
        {Rect::at({0, 1}, {0, 1}, 0, 0, 100, 50), {0, 0, 100 * s, 50 * s}},
        {Rect::centered(0, 0, 200, 100), {(480 - 100) * s, (960 - 50) * s, 200 * s, 100 * s}},
        // Pivot at its bottom-right, 40 units from the right edge and 100 up.
        {escalado, {(960 - 40 - 400) * s, (1920 - 100 - 40) * s, 400 * s, 40 * s}},
    };
    // Registers a screen with no content, so that only the nodes added below are measured.
    tb.engine.register_screen("Prueba", [](Node&) {});
    tb.engine.load_screen("Prueba");
    tb.step();
    for (const Caso& k : casos) {
        // The nodes pile up under the same name, so each is used through the returned pointer and
        // not found by path.
        Node* n = tb.engine.screen_root().find("Prueba")->add_child("N");
        n->rect = k.rect;
        ScreenRect got = Recordatorio::GetScreenRect(*n);
        EXPECT_NEAR(got.x, k.esperado.x, 0.01f);
        EXPECT_NEAR(got.y, k.esperado.y, 0.01f);
        EXPECT_NEAR(got.width, k.esperado.width, 0.01f);
        EXPECT_NEAR(got.height, k.esperado.height, 0.01f);
    }
}

TEST_F(PanelRecordatorio, ThePickerOpensBesideTheTimeButton) {
    AbrirPanel();
    TocarPanel("HoraRecordatorio/BtnHora");
    Node* btn = N(kPanel + "/HoraRecordatorio/BtnHora");
    ScreenRect esperado = Recordatorio::GetScreenRect(*btn);
    EXPECT_EQ(tb.time_picker.anchor.x, esperado.x);
    EXPECT_EQ(tb.time_picker.anchor.y, esperado.y);
    EXPECT_EQ(tb.time_picker.anchor.width, 360);
    EXPECT_EQ(tb.time_picker.anchor.height, 120);
}

}  // namespace
