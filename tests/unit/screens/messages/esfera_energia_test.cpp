#include "screens/messages/esfera_energia.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/engine/group.h"
#include "screens/messages/pantalla_mensaje.h"

using namespace platform;

namespace {

// The sphere of a bought message, with frames of a tenth of a second.
class Esfera : public PantallaMensaje {
protected:
    void SetUp() override {
        PantallaMensaje::SetUp();
        SoloElMensaje("Respira: estoy contigo.");
        Abrir();
        Tocar("CompraMensaje/Tarjeta/BtnComprar");
        ASSERT_TRUE(Visible("Esfera"));
        tb.set_frame_time(0.1f);
    }

    // The finger `grados` round the sphere's centre, counter-clockwise from
    // its right, 150 units out.
    Vec2 Dedo(float grados) {
        const Vec2 centro = Nodo("Esfera/Bola").canvas_position();
        const float r = grados / 57.29578f;
        return tb.engine.canvas_to_pixel({centro.x + 150 * std::cos(r), centro.y + 150 * std::sin(r)});
    }
    void Presionar(float grados) {
        tb.engine.pointer_down(Dedo(grados));
        tb.step();
    }
    void Mover(float grados) {
        tb.engine.pointer_move(Dedo(grados));
        tb.step();
    }
    void Soltar() {
        tb.engine.pointer_up(tb.engine.pointer_position());
        tb.step();
    }
    float Giro() { return Nodo("Esfera/Bola").rect.rotation.z; }
    std::string Contador() { return Texto("Esfera/Contador/TextoVueltas"); }
    // Winds the sphere to its last turn with 2-degree steps.
    void GirarConElDedo() {
        Presionar(0);
        for (int i = 1; i <= c->giros; ++i) Mover(2.0f * float(i));
    }
};

TEST_F(Esfera, TheFirstFrameOfEveryDragChangesNothing) {
    for (float grados : {37.0f, 200.0f}) {
        Presionar(grados);
        EXPECT_EQ(esfera->total(), 0.0f);
        EXPECT_EQ(Giro(), 0.0f);
        EXPECT_EQ(esfera->vueltas(), 0);
        Soltar();
    }
    EXPECT_EQ(Contador(), "0/7");
}

TEST_F(Esfera, TheFingersStepWindsTwoHundredTimesAndCountsOneTurnAFrameAtMost) {
    struct Caso {
        const char* nombre;
        std::vector<float> angulos;  // after the press at 0
        std::vector<int> vueltas;    // after each of them
    } casos[] = {
        {"2 degrees a frame", {2, 4, 6, 8, 10, 12}, {1, 2, 3, 4, 5, 6}},
        {"1 degree a frame", {1, 2, 3, 4, 5, 6}, {0, 1, 1, 2, 2, 3}},
        {"back and forth", {2, 0, 2, 0, 2, 0}, {1, 2, 3, 4, 5, 6}},
        {"a 10-degree jump", {10}, {1}},
        {"the short way past 180", {179, -179}, {1, 2}},
    };
    for (const Caso& k : casos) {
        SCOPED_TRACE(k.nombre);
        c->MostrarEsfera();
        Presionar(0);
        for (std::size_t i = 0; i < k.angulos.size(); ++i) {
            Mover(k.angulos[i]);
            EXPECT_EQ(esfera->vueltas(), k.vueltas[i]) << i;
            EXPECT_EQ(Contador(), std::to_string(k.vueltas[i]) + "/7");
            EXPECT_GT(esfera->total(), -360.0f);
            EXPECT_LE(esfera->total(), 0.0f);
            // Turned about the axis facing the viewer only.
            EXPECT_EQ(Nodo("Esfera/Bola").rect.rotation, (Vec3{0, 0, esfera->total()}));
        }
        Soltar();
    }
}

TEST_F(Esfera, OneJumpOfTenDegreesDropsTheWholeTurnsBeyondTheFirst) {
    Presionar(0);
    Mover(10);
    EXPECT_EQ(esfera->vueltas(), 1);
    // 2000 degrees of winding: one turn counted, the remainder kept.
    EXPECT_NEAR(esfera->total(), -200.0f, 0.1f);
}

TEST_F(Esfera, SevenButtonTurnsRevealTheMessageAndTapsMidSpinAreIgnored) {
    for (int i = 1; i <= 7; ++i) {
        SCOPED_TRACE(i);
        Tocar("Esfera/BtnEsfera");
        tb.step(9);
        EXPECT_LT(Giro(), -90.0f);
        EXPECT_GT(Giro(), -270.0f);
        Tocar("Esfera/BtnEsfera");  // ignored: the spin goes on
        // Twenty steps in nineteen frames: the tap's frame steps it twice.
        tb.step(7);
        EXPECT_EQ(esfera->vueltas(), i - 1);
        tb.step(1);
        EXPECT_EQ(esfera->vueltas(), i);
        EXPECT_EQ(Giro(), -360.0f);
        EXPECT_EQ(Contador(), std::to_string(i) + "/7");
    }
    EXPECT_TRUE(esfera->terminado());
    // The fade ends one second after the last turn, counting its frame.
    tb.step(8);
    EXPECT_FALSE(Visible("VistaMensaje"));
    EXPECT_TRUE(Visible("Esfera"));
    tb.step(1);
    EXPECT_TRUE(Visible("VistaMensaje"));
    EXPECT_FALSE(Visible("Esfera"));
}

TEST_F(Esfera, AfterTheLastTurnNothingCountsAndTheMessageComesASecondLater) {
    GirarConElDedo();
    ASSERT_EQ(esfera->vueltas(), 7);
    ASSERT_TRUE(esfera->terminado());
    const float total = esfera->total(), giro = Giro();
    Group& grupo = *Nodo("Esfera").get<Group>();
    EXPECT_LT(grupo.alpha, 1.0f);

    for (float grados : {20.0f, 40.0f, 60.0f}) Mover(grados);
    Soltar();
    Tocar("Esfera/BtnEsfera");
    tb.step(3);
    EXPECT_EQ(esfera->vueltas(), 7);
    EXPECT_EQ(esfera->total(), total);
    EXPECT_EQ(Giro(), giro);
    EXPECT_EQ(Contador(), "7/7");
    EXPECT_FALSE(Visible("VistaMensaje"));
    // Ten frames of fading since the last turn's frame: the message.
    tb.step(1);
    EXPECT_TRUE(Visible("VistaMensaje"));
    EXPECT_EQ(Texto("VistaMensaje/Tarjeta/Scroll/Contenido/Mensaje"), "Respira: estoy contigo.");
}

TEST_F(Esfera, AButtonTurnEndingAfterTheLastDragTurnChangesNothingMore) {
    Tocar("Esfera/BtnEsfera");
    GirarConElDedo();
    ASSERT_TRUE(esfera->terminado());
    tb.step(9);
    ASSERT_TRUE(Visible("VistaMensaje"));
    const Text& texto = *Nodo("VistaMensaje/Tarjeta/Scroll/Contenido/Mensaje").get<Text>();
    // The spin ends meanwhile; the text fades in once and stays.
    tb.step(20);
    EXPECT_EQ(esfera->vueltas(), 7);
    EXPECT_EQ(Contador(), "7/7");
    EXPECT_TRUE(Visible("VistaMensaje"));
    EXPECT_EQ(texto.color.a, 1.0f);
}

TEST_F(Esfera, TheAfterSpinOfTheSparksNeverCountsATurn) {
    const Node& destellos = Nodo("Esfera/Bola/Destellos");
    // 0.5 degrees a frame: 100 degrees of winding each, no turn yet.
    Presionar(0);
    Mover(0.5f);
    Mover(1.0f);
    const float giro = Giro();
    EXPECT_EQ(destellos.rect.rotation.z, 0.0f);
    Soltar();
    tb.step(2);
    EXPECT_LT(destellos.rect.rotation.z, -1.0f);
    tb.step(6);
    const float quieto = destellos.rect.rotation.z;
    EXPECT_FALSE(esfera->animating());
    tb.step(5);
    EXPECT_EQ(destellos.rect.rotation.z, quieto);
    EXPECT_EQ(esfera->vueltas(), 0);
    EXPECT_EQ(Giro(), giro);
    EXPECT_NEAR(esfera->total(), -200.0f, 0.1f);
}

TEST_F(Esfera, ANewCycleStartsFromNothing) {
    Tocar("Esfera/BtnEsfera");
    tb.step(5);
    GirarConElDedo();
    tb.step(9);
    ASSERT_TRUE(Visible("VistaMensaje"));
    Tocar("VistaMensaje/Tarjeta/BtnCerrar");
    tb.preferences.set_int("NumeroPlumas", 10);
    Tocar("CompraMensaje/Tarjeta/BtnComprar");
    EXPECT_EQ(Contador(), "0/7");
    EXPECT_EQ(esfera->vueltas(), 0);
    EXPECT_EQ(esfera->total(), 0.0f);
    EXPECT_FALSE(esfera->terminado());
    EXPECT_LT(Nodo("Esfera").get<Group>()->alpha, 0.5f);
    // The button spin of the last cycle does not reach this one.
    tb.step(20);
    EXPECT_EQ(esfera->vueltas(), 0);
    EXPECT_EQ(Nodo("Esfera").get<Group>()->alpha, 1.0f);
}

}  // namespace
