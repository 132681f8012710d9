// The timer screen as the real fonts lay it out, on a tall phone and at
// 9:16, offscreen: every text fits its place in each of its states.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>

#include "pantalla_temporizador.h"
#include "platform/sdl/render/renderer.h"

using namespace platform;

namespace {

void CadaTexto(Node& n, const std::function<void(Node&, Text&)>& f) {
    if (!n.active_self()) return;
    if (Text* t = n.get<Text>()) f(n, *t);
    for (const auto& c : n.children()) CadaTexto(*c, f);
}

class TemporizadorEnPantalla : public PantallaTemporizador {
protected:
    // Draws the screen as it stands and checks that no text spills: one
    // that does not wrap stays on one line, one that wraps keeps its lines
    // within its height.
    void Comprobar(int w, int h, const std::string& estado) {
        SCOPED_TRACE(estado + " at " + std::to_string(w) + "x" + std::to_string(h));
        SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
        SDL_Renderer* sdl = SDL_CreateSoftwareRenderer(surface);
        std::string error;
        std::unique_ptr<Renderer> renderer = Renderer::create(sdl, tb.resources, error);
        ASSERT_TRUE(renderer) << error;
        EXPECT_TRUE(renderer->draw(tb.engine));
        const float px = float(h) / 1920.0f;
        int textos = 0;
        CadaTexto(tb.engine.screen_root(), [&](Node& n, Text& t) {
            if (t.content.empty()) return;
            ++textos;
            TextStyle s;
            s.size_px = int(std::lround(t.font_size * px));
            s.bold = t.bold;
            s.wrap_px = t.wrap ? int(std::floor(n.size().x * px)) : 0;
            const auto lineas = renderer->texts().break_lines(t.content, s);
            if (!t.wrap) {
                s.wrap_px = int(std::floor(n.size().x * px));
                EXPECT_EQ(renderer->texts().break_lines(t.content, s).size(), lineas.size())
                    << n.name() << " \"" << t.content << "\" is wider than its " << n.size().x << " units";
            } else {
                const float alto = float(lineas.size()) * t.line_spacing * t.font_size;
                EXPECT_LE(alto, n.size().y + 1) << n.name() << " \"" << t.content << "\": " << lineas.size()
                                                << " lines in " << n.size().y << " units";
            }
        });
        EXPECT_GT(textos, 4);
        renderer.reset();
        SDL_DestroyRenderer(sdl);
        SDL_FreeSurface(surface);
    }
};

TEST_F(TemporizadorEnPantalla, EveryTextFitsInEachState) {
    for (auto [w, h] : {std::pair{540, 960}, std::pair{1080, 2340}}) {
        tb.engine.set_screen_size(w, h);
        DatosJuego::setExperiencia(90);
        DatosJuego::setMensajeGratis(false);
        DatosJuego::setFechUltimaMeditacion(DateTime::min());
        // The longest of each: no end, ambient, the longest interval.
        tb.preferences.set_int("VLA_TemporizadorSinLimite", 1);
        tb.preferences.set_int("VLA_TemporizadorAmbiente", 1);
        tb.preferences.set_int("VLA_TemporizadorIntervalo", 15);
        Abrir();
        Comprobar(w, h, "the choices, with no end");
        Tocar("PanelAjustes/Duracion/BtnConTiempo");
        Comprobar(w, h, "the choices");
        Tocar("PanelAjustes/Duracion/BtnSinLimite");
        Tocar("PanelAjustes/BtnEmpezar");
        Pasar(3599);
        Comprobar(w, h, "a sitting");
        Tocar("PanelSesion/BtnTerminar");
        tb.step(10);
        // A level, the day's message and the time: the longest summary.
        ASSERT_NE(Texto("PopUpFin/PopUp/Descripcion").find("nivel 2"), std::string::npos);
        Comprobar(w, h, "the summary");
    }
}

}  // namespace
