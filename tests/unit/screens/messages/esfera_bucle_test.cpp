// The sphere in the desktop frame loop as a user meets it: no script and no
// input once the finger has gone, so the loop sleeps whenever nothing counts
// as moving. The last turn, the fade and the message must still come, and a
// message being read must leave the loop asleep.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "support/bucle_real.h"
#include "platform/desktop/app/desktop_app.h"
#include "platform/engine/engine.h"
#include "platform/engine/text.h"
#include "screens/messages/pantalla_mensaje.h"

using namespace platform;

namespace {

class EsferaEnElBucle : public PantallaMensaje {
protected:
    // Runs the real loop, offscreen, for `segundos` of wall-clock time.
    void Correr(double segundos) { CorrerBucleReal(tb, segundos); }
    // Runs the loop in half-second spells until `listo` holds; false after
    // `limite` seconds. A loaded machine draws fewer, longer frames, and the
    // loop caps the time of each, so the wall clock only bounds the wait.
    bool CorrerHasta(const std::function<bool()>& listo, double limite) {
        for (double t = 0; t < limite; t += 0.5) {
            if (listo()) return true;
            Correr(0.5);
        }
        return listo();
    }
};

TEST_F(EsferaEnElBucle, TheLastButtonTurnTheFadeAndTheMessageRunWithNoInput) {
    SoloElMensaje("Respira: estoy contigo.");
    tb.engine.set_screen_size(540, 960);
    Abrir();
    Tocar("CompraMensaje/Tarjeta/BtnComprar");
    tb.set_frame_time(0.1f);
    // Six turns by the finger, then it lets go.
    const Vec2 centro = Nodo("Esfera/Bola").canvas_position();
    auto dedo = [&](float grados) {
        const float r = grados / 57.29578f;
        return tb.engine.canvas_to_pixel({centro.x + 100 * std::cos(r), centro.y + 100 * std::sin(r)});
    };
    tb.engine.pointer_down(dedo(0));
    tb.step();
    for (int i = 1; i <= 6; ++i) {
        tb.engine.pointer_move(dedo(2.0f * float(i)));
        tb.step();
    }
    tb.engine.pointer_up(dedo(12));
    tb.step();
    ASSERT_EQ(esfera->vueltas(), 6);
    Tocar("Esfera/BtnEsfera");

    // Two seconds of spin and one of fading, with nobody touching anything.
    ASSERT_TRUE(CorrerHasta([&] { return Visible("VistaMensaje"); }, 20));
    EXPECT_EQ(esfera->vueltas(), 7);
    EXPECT_FALSE(Visible("Esfera"));
    const Text& texto = *Nodo("VistaMensaje/Tarjeta/Scroll/Contenido/Mensaje").get<Text>();
    ASSERT_TRUE(CorrerHasta([&] { return texto.color.a == 1.0f; }, 20));

    // Being read, the message moves nothing: the loop goes back to sleep.
    const long antes = tb.engine.frame_count();
    Correr(1.0);
    EXPECT_LT(tb.engine.frame_count() - antes, 10);
}

}  // namespace
