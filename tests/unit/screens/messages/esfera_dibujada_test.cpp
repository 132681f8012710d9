// The sphere as the software renderer draws it on a tall phone, beside a
// renderer that paints everything at every frame: wound by a finger, each
// frame equals a full repaint while what lies still under the sphere is kept
// as one picture; once the finger and the sparks stop, no frame is presented.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "platform/sdl/render/renderer.h"
#include "screens/messages/pantalla_mensaje.h"

using namespace platform;

namespace {

class EsferaDibujada : public PantallaMensaje {
protected:
    static constexpr int kAncho = 540, kAlto = 1170;

    void SetUp() override {
        PantallaMensaje::SetUp();
        tb.engine.set_screen_size(kAncho, kAlto);
        for (int i = 0; i < 2; ++i) {
            superficies[i] = SDL_CreateRGBSurfaceWithFormat(0, kAncho, kAlto, 32, SDL_PIXELFORMAT_ARGB8888);
            sdl[i] = SDL_CreateSoftwareRenderer(superficies[i]);
            std::string error;
            renderers[i] = Renderer::create(sdl[i], tb.resources, error);
            ASSERT_TRUE(renderers[i]) << error;
        }
        SoloElMensaje("Respira: estoy contigo.");
        Abrir();
        Tocar("CompraMensaje/Tarjeta/BtnComprar");
        // Without the counter: its rounded corners come out a level or two
        // apart where a frame's area cuts through them, as they did before
        // anything was kept.
        Nodo("Esfera/Contador").set_active(false);
        tb.set_frame_time(1.0f / 20);
    }
    void TearDown() override {
        for (int i = 0; i < 2; ++i) {
            renderers[i].reset();
            if (sdl[i]) SDL_DestroyRenderer(sdl[i]);
            if (superficies[i]) SDL_FreeSurface(superficies[i]);
        }
        PantallaMensaje::TearDown();
    }

    // One frame on both; whether the kept renderer presented anything, and
    // how many of its pixels differ from the full repaint's.
    bool Cuadro(int& distintos) {
        tb.step();
        bool pinto = renderers[0]->draw(tb.engine);
        renderers[1]->invalidate();
        renderers[1]->draw(tb.engine);
        distintos = 0;
        for (int y = 0; y < kAlto; ++y)
            for (int x = 0; x < kAncho; ++x) {
                auto px = [&](int i) {
                    return static_cast<const Uint32*>(superficies[i]->pixels)[y * superficies[i]->pitch / 4 + x];
                };
                distintos += (px(0) & 0xffffff) != (px(1) & 0xffffff);
            }
        return pinto;
    }
    // The finger `grados` round the sphere's centre, 150 units out.
    Vec2 Dedo(float grados) {
        const Vec2 centro = Nodo("Esfera/Bola").canvas_position();
        const float r = grados / 57.29578f;
        return tb.engine.canvas_to_pixel({centro.x + 150 * std::cos(r), centro.y + 150 * std::sin(r)});
    }

    SDL_Surface* superficies[2]{};
    SDL_Renderer* sdl[2]{};
    std::unique_ptr<Renderer> renderers[2];
};

TEST_F(EsferaDibujada, WoundItKeepsWhatLiesStillAndStoppedItPresentsNothing) {
    int distintos = 0;
    // The fade-in.
    for (int i = 0; i < 25; ++i) {
        Cuadro(distintos);
        ASSERT_EQ(distintos, 0) << "fade frame " << i;
    }
    // A finger going round slowly: the sphere jumps some 40 degrees a frame.
    float grados = 0;
    tb.engine.pointer_down(Dedo(grados));
    for (int i = 0; i < 40; ++i) {
        grados += 0.2f;
        tb.engine.pointer_move(Dedo(grados));
        const bool pinto = Cuadro(distintos);
        // The first step of a drag only learns where the finger is.
        EXPECT_TRUE(pinto || i == 0) << "winding frame " << i;
        ASSERT_EQ(distintos, 0) << "winding frame " << i;
    }
    ASSERT_GT(esfera->vueltas(), 0);
    const StillBackdrop& fondo = renderers[0]->backdrop();
    EXPECT_GT(fondo.count(), 0u);
    EXPECT_GE(fondo.paints(), 1);
    // Once under the fading view, once when the fade ended.
    EXPECT_LE(fondo.paints(), 2);

    // Let go while moving: the sparks spin on a moment, drawn at their
    // exact angle each frame.
    tb.engine.pointer_up(Dedo(grados));
    int cuadros = 0;
    for (; cuadros < 60 && (esfera->animating() || cuadros < 2); ++cuadros) {
        Cuadro(distintos);
        ASSERT_EQ(distintos, 0) << "spin frame " << cuadros;
    }
    ASSERT_LT(cuadros, 60);
    // The frame that settles the sphere's exact angle, then nothing.
    Cuadro(distintos);
    for (int i = 0; i < 3; ++i) {
        EXPECT_FALSE(Cuadro(distintos)) << "still frame " << i;
        EXPECT_EQ(distintos, 0);
    }
}

}  // namespace
