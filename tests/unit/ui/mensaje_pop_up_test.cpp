/*
 * Drives the message dialog through frames of a test backend and checks its texts, its fade and
 * growth, its hiding and the taps it blocks. One fixture lays the dialog out by hand, the other
 * takes the app's ready-made one, and both keep a pointer that the screen builder fills in while
 * the screen loads. A test therefore loads first, then shows, then steps. With frames of 0.1 s and
 * an animation of 0.25 s, the show itself makes the first step and two more frames reach the end.
 */
#include "ui/mensaje_pop_up.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>

#include "platform/engine/button.h"
#include "platform/engine/engine.h"
#include "platform/engine/image.h"
#include "platform/engine/text.h"
#include "platform/testing/test_backend.h"
#include "ui/curvas.h"
#include "ui/custom_tweens.h"
#include "ui/layout_mensaje_pop_up.h"

using namespace platform;
using platform::testing::TestBackend;

namespace {

// The alpha is below 1 on purpose for the checks: a fade that ended fully opaque would fail
// `ExpectFinal`.
const Color kFondo{0.1f, 0.2f, 0.3f, 0.6f};

struct Layout {
    bool activo = true;
    bool conTextos = true;
};

// A screen with a full-screen button and, drawn over it, a dialog laid out by
// hand as a screen would.
class PopUp : public ::testing::Test {
protected:
    // The builder runs after this call has set it up, so it takes `l` by value. The frame stepped
    // after loading lets the dialog start, which is when an active one hides itself.
    void Cargar(Layout l = {}) {
        tb.engine.register_screen("Prueba", [this, l](Node& root) {
            Node* debajo = root.add_child("Debajo");
            debajo->rect = Rect::stretch();
            debajo->add<Image>(Color{});
            debajo->add<Button>([this] { ++pulsacionesDebajo; });

            Node* d = root.add_child("Dialogo");
            d->rect = Rect::stretch();
            auto& m = d->add<MensajePopUp>();
            Node* f = d->add_child("Fondo");
            f->rect = Rect::stretch();
            m.fondoTransparente = &f->add<Image>(kFondo);
            m.popUp = d->add_child("Panel");
            m.popUp->rect = Rect::centered(0, 0, 600, 400);
            if (l.conTextos) {
                m.titulo = &m.popUp->add_child("Titulo")->add<Text>("T0", 40);
                m.descripcion = &m.popUp->add_child("Descripcion")->add<Text>("D0", 40);
                m.numPlumas = &m.popUp->add_child("Plumas")->add<Text>("P0", 40);
            } else {
                // Leaves `descripcion` and `numPlumas` unassigned, for the test of missing
                // widgets.
                m.titulo = &m.popUp->add_child("Titulo")->add<Text>("T0", 40);
            }
            d->set_active(l.activo);
            popUp = &m;
        });
        tb.engine.load_screen("Prueba");
        tb.step();
        tb.set_frame_time(0.1f);
    }

    Node& dialogo() { return popUp->node(); }
    Color fondo() { return popUp->fondoTransparente->color; }
    Vec3 escala() { return popUp->popUp->rect.local_scale; }
    // A missing widget gives a marker text, so a comparison fails with a readable message instead
    // of reading through null.
    std::string texto(Text* t) { return t ? t->content : "(sin widget)"; }

    // Right after a show starts the first step has run: u = 0.1 / 0.25.
    void ExpectPrimerPaso() {
        // The fade is linear: 0.6 * 0.4 = 0.24, with the other channels already at their final
        // value.
        EXPECT_FLOAT_EQ(fondo().a, kFondo.a * 0.4f);
        EXPECT_FLOAT_EQ(fondo().r, kFondo.r);
        // The back curve is already past its end here, at about 1.029 for u = 0.4.
        float s = Curvas::EaseOutBack(0, 1, 0.4f);
        EXPECT_FLOAT_EQ(escala().x, s);
        EXPECT_FLOAT_EQ(escala().y, s);
        EXPECT_FLOAT_EQ(escala().z, s);
    }
    // Compares exactly, since the last step must land on the end values whatever time is left
    // over: 0.3 s have run by then, not 0.25.
    void ExpectFinal() {
        EXPECT_EQ(fondo(), kFondo);
        EXPECT_EQ(escala(), (Vec3{1, 1, 1}));
    }

    // Presses and releases on the same pixel, then runs a frame before the caller checks the
    // result.
    void Tocar(Vec2 canvas) {
        Vec2 px = tb.engine.canvas_to_pixel(canvas);
        tb.engine.pointer_down(px);
        tb.engine.pointer_up(px);
        tb.step();
    }

    TestBackend tb{0.1f};
    // Points into the loaded screen, so it must not be used before loading or after a change to
    // another screen.
    MensajePopUp* popUp = nullptr;
    int pulsacionesDebajo = 0;
};

TEST_F(PopUp, UnDialogoActivoEnElLayoutSeOcultaAlEmpezarLaPantalla) {
    Cargar({.activo = true});
    EXPECT_FALSE(dialogo().active_self());
    EXPECT_EQ(fondo(), kFondo);
}

TEST_F(PopUp, MostrarFundeElFondoYHaceCrecerElPanelConRebote) {
    Cargar();
    popUp->Mostrar();
    EXPECT_TRUE(dialogo().active_self());
    ExpectPrimerPaso();
    // Now u = 0.2 / 0.25 = 0.8: the scale is about 1.046 and the alpha 0.48. The next frame goes
    // past the end and settles both.
    tb.step();
    EXPECT_GT(escala().x, 1.0f);  // overshoots before settling
    EXPECT_LT(fondo().a, kFondo.a);
    tb.step();
    ExpectFinal();
}

// The dialog was not active while the screen loaded, so its preparation falls together with the
// first show. Hiding itself at that point would undo the show, hence the second check after the
// animation.
TEST_F(PopUp, UnDialogoInactivoEnElLayoutSePreparaAlMostrarseSinOcultarse) {
    Cargar({.activo = false});
    popUp->Mostrar("Hola");
    EXPECT_TRUE(dialogo().active_self());
    ExpectPrimerPaso();
    tb.step(2);
    EXPECT_TRUE(dialogo().active_self());
    ExpectFinal();
}

// One overload and the texts expected after it. "T0", "D0" and "P0" are what the layout wrote, so
// they stand for a text left alone.
struct Sobrecarga {
    const char* nombre;
    std::function<void(MensajePopUp&)> mostrar;
    const char* titulo;
    const char* descripcion;
    const char* plumas;
};
void PrintTo(const Sobrecarga& s, std::ostream* os) { *os << s.nombre; }

// Takes `WithParamInterface` and not `TestWithParam`, because `PopUp` already derives from `Test`
// and a second `Test` base would be ambiguous.
class Sobrecargas : public PopUp, public ::testing::WithParamInterface<Sobrecarga> {};

TEST_P(Sobrecargas, CadaUnaEscribeSoloSusTextos) {
    Cargar();
    GetParam().mostrar(*popUp);
    EXPECT_TRUE(dialogo().active_self());
    EXPECT_EQ(texto(popUp->titulo), GetParam().titulo);
    EXPECT_EQ(texto(popUp->descripcion), GetParam().descripcion);
    EXPECT_EQ(texto(popUp->numPlumas), GetParam().plumas);
}
INSTANTIATE_TEST_SUITE_P(
    MensajePopUp, Sobrecargas,
    ::testing::Values(
        Sobrecarga{"DosTextos", [](MensajePopUp& m) { m.Mostrar("T", "D"); }, "T", "D", "P0"},
        Sobrecarga{"TextosYPlumas", [](MensajePopUp& m) { m.Mostrar("T", "D", 150); }, "T", "D", "150"},
        Sobrecarga{"TituloYPlumas", [](MensajePopUp& m) { m.Mostrar("T", 150); }, "T", "D0", "150"},
        Sobrecarga{"Titulo", [](MensajePopUp& m) { m.Mostrar("T"); }, "T", "D0", "P0"},
        Sobrecarga{"SinTextos", [](MensajePopUp& m) { m.Mostrar(); }, "T0", "D0", "P0"}),
    [](const auto& caso) { return std::string(caso.param.nombre); });

TEST_F(PopUp, LosWidgetsQueFaltanSeSaltan) {
    Cargar({.conTextos = false});
    popUp->Mostrar("Solo titulo", "Nadie la ve", 7);
    EXPECT_TRUE(dialogo().active_self());
    EXPECT_EQ(texto(popUp->titulo), "Solo titulo");
}

TEST_F(PopUp, MostrarOtraVezReiniciaLaAnimacionDesdeCero) {
    Cargar();
    popUp->Mostrar();
    tb.step(3);
    ExpectFinal();
    popUp->Mostrar();
    ExpectPrimerPaso();
}

// Hiding does not cancel the animation: it runs to its end on the inactive node, and the next show
// still begins from the first step.
TEST_F(PopUp, OcultarEsInmediatoYLaAnimacionSigueSinVerse) {
    Cargar();
    popUp->Mostrar();
    popUp->Ocultar();
    EXPECT_FALSE(dialogo().active_self());
    tb.step(2);
    EXPECT_FALSE(dialogo().active_self());
    ExpectFinal();
    popUp->Mostrar();
    EXPECT_TRUE(dialogo().active_self());
    ExpectPrimerPaso();
}

// Red is written after the first show, so a dialog that read its colour again on each show would
// end in red and not in `kFondo`.
TEST_F(PopUp, ElColorDelLayoutSeLeeUnaSolaVez) {
    Cargar();
    popUp->Mostrar();
    tb.step(3);
    popUp->fondoTransparente->color = {1, 0, 0, 1};
    popUp->Ocultar();
    popUp->Mostrar();
    tb.step(3);
    ExpectFinal();
}

// Four frames, 0.4 s, outlast the animation, so a tween still alive after the change would get to
// write to nodes of the old screen. The count must also be back at zero.
TEST_F(PopUp, UnCambioDePantallaDuranteLaAnimacionNoTocaLoDestruido) {
    Cargar();
    tb.engine.register_screen("Otra", [](Node&) {});
    popUp->Mostrar();
    tb.engine.load_screen("Otra");
    tb.step(4);
    EXPECT_EQ(tb.engine.current_screen(), "Otra");
    EXPECT_EQ(CustomTweens::contexto().numTweens, 0);
}

// The app's standard dialog.
class Plantilla : public PopUp {
protected:
    // Loads the screen for each test, so these tests don't call `Cargar`, whose layout is the
    // handmade one.
    void SetUp() override {
        tb.engine.register_screen("Plantilla", [this](Node& root) {
            Node* debajo = root.add_child("Debajo");
            debajo->rect = Rect::stretch();
            debajo->add<Image>(Color{});
            debajo->add<Button>([this] { ++pulsacionesDebajo; });
            nodo = ConstruirMensajePopUp(root, "Aviso", true);
            popUp = nodo->get<MensajePopUp>();
        });
        tb.engine.load_screen("Plantilla");
        tb.step();
        tb.set_frame_time(0.1f);
    }
    Node* nodo = nullptr;
};

TEST_F(Plantilla, EmpiezaOcultaYMuestraSusTextos) {
    ASSERT_NE(popUp, nullptr);
    EXPECT_FALSE(nodo->active_self());
    popUp->Mostrar("Nivel 3", "Has subido de nivel", 150);
    tb.step(3);
    EXPECT_TRUE(nodo->active_self());
    EXPECT_EQ(nodo->find("PopUp/Titulo")->get<Text>()->content, "Nivel 3");
    EXPECT_EQ(nodo->find("PopUp/Descripcion")->get<Text>()->content, "Has subido de nivel");
    EXPECT_EQ(nodo->find("PopUp/Plumas/NumPlumas")->get<Text>()->content, "150");
    EXPECT_EQ(nodo->find("PopUp")->rect.local_scale, (Vec3{1, 1, 1}));
    EXPECT_EQ(popUp->fondoTransparente->color, Color::rgb(0x0B0920, 0.72f));
}

// The same point is tapped before and after accepting. The second tap shows that the button
// underneath was reachable all along and that only the dialog kept the first one from it.
TEST_F(Plantilla, TapaLoDeDebajoHastaQueSeAcepta) {
    popUp->Mostrar("Aviso", "Texto");
    tb.step(3);
    Vec2 arriba{tb.engine.canvas_size().x * 0.5f, 1800};  // on the veil, above the card
    Tocar(arriba);
    EXPECT_EQ(pulsacionesDebajo, 0);

    Tocar(nodo->find("PopUp/BtnAceptar")->canvas_position());
    EXPECT_FALSE(nodo->active_self());
    Tocar(arriba);
    EXPECT_EQ(pulsacionesDebajo, 1);
}

// The card keeps the margins it has on a 9:16 screen on taller ones too,
// also when the window changes shape while it is shown.
TEST_F(Plantilla, LaTarjetaGuardaSusMargenesEnCualquierPantalla) {
    struct Caso {
        int w, h;
        float escala;  // of the card, at rest
    };
    // The canvas is 1920 units high, so its width follows the shape. For a card 880 units wide,
    // 1080 x 2340 gives 886 units, less two margins of 100 leaves 686, and 686 / 880 = 0.78. Wider
    // screens stay at 1, as the card never grows.
    const Caso casos[] = {{1080, 1920, 1}, {540, 960, 1}, {1080, 2340, 0.78f}, {720, 1600, 0.75f}, {1920, 1080, 1}};
    Node* tarjeta = nodo->find("PopUp");
    popUp->Mostrar("Aviso", "Texto");
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        tb.engine.set_screen_size(c.w, c.h);
        // Shown again after the resize, so the growth must end at the fitted scale and not at 1.
        popUp->Mostrar("Aviso", "Texto");
        tb.step(4);
        EXPECT_NEAR(tarjeta->rect.local_scale.x, c.escala, 0.01f);
        EXPECT_EQ(tarjeta->rect.local_scale.x, tarjeta->rect.local_scale.y);
        // Its sides in pixels, from the canvas: at least 100 units (here
        // h / 19.2 pixels) from each edge of the screen.
        const float ancho = tarjeta->size().x * tarjeta->rect.local_scale.x;
        // `size()` does not include the scale, so the width above multiplies it in before the
        // edges are converted to pixels. The checks allow one pixel of slack.
        const Vec2 centro = tarjeta->canvas_position();
        const float izquierda = tb.engine.canvas_to_pixel({centro.x - ancho / 2, centro.y}).x;
        const float derecha = tb.engine.canvas_to_pixel({centro.x + ancho / 2, centro.y}).x;
        const float margen = 100.0f * float(c.h) / 1920.0f;
        EXPECT_GE(izquierda, margen - 1);
        EXPECT_LE(derecha, float(c.w) - margen + 1);
    }
    // Reshaped while shown, it fits again on the next frame.
    tb.engine.set_screen_size(1080, 2340);
    // There is no new show here. The last case left the card at scale 1, so 0.78 has to come from
    // this single frame.
    tb.step();
    EXPECT_NEAR(tarjeta->rect.local_scale.x, 0.78f, 0.01f);
}

}  // namespace
