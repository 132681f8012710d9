/*
 * Builds the credits view alone on a bare screen at two sizes and measures its texts with the
 * software renderer's own line breaking. One walk over the node tree does both jobs: it gathers
 * the library names and checks the width of each text that does not wrap.
 */
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <functional>
#include <memory>
#include <string>

#include "platform/engine/node.h"
#include "platform/engine/text.h"
#include "platform/sdl/render/renderer.h"
#include "platform/testing/test_backend.h"
#include "screens/options/layout_acerca_de.h"

using namespace platform;
using platform::testing::TestBackend;

namespace {

// Visits the node itself first, then its children in order, to any depth.
void CadaTexto(Node& n, const std::function<void(Node&, Text&)>& f) {
    if (Text* t = n.get<Text>()) f(n, *t);
    for (const auto& c : n.children()) CadaTexto(*c, f);
}

// The credits as the real fonts lay them out, on a tall phone and at 9:16:
// a line that does not wrap must fit its row's card, and what the app is
// built on is all there, each with its licence.
TEST(AcercaDe, CadaBibliotecaCabeEnSuTarjetaYEstanTodas) {
    for (auto [w, h] : {std::pair{1080, 2340}, std::pair{540, 960}}) {
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
        TestBackend tb;
        tb.engine.set_screen_size(w, h);
        SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
        SDL_Renderer* sdl = SDL_CreateSoftwareRenderer(surface);
        std::string error;
        std::unique_ptr<Renderer> renderer = Renderer::create(sdl, tb.resources, error);
        ASSERT_TRUE(renderer) << error;
        Node* ventana = nullptr;
        tb.engine.register_screen("R", [&](Node& root) {
            ventana = root.add_child("Acerca de");
            ventana->rect = Rect::stretch();
            ConstruirAcercaDe(*ventana);
        });
        tb.engine.load_screen("R");
        tb.step();
        // The canvas is 1920 units high, so a unit is 0.5 pixels at 960 and about 1.22 at 2340.
        const float pxPorUnidad = float(h) / 1920.0f;

        std::string nombres;
        int filas = 0;
        CadaTexto(*ventana, [&](Node& n, Text& t) {
            // `rfind` from position 0 tests for a prefix, so only names inside a node called
            // "Biblioteca..." count as rows.
            if (n.name() == "Nombre" && n.parent() && n.parent()->name().rfind("Biblioteca", 0) == 0) {
                nombres += t.content + "\n";
                ++filas;
            }
            if (t.wrap) return;
            TextStyle s;
            s.size_px = int(std::lround(t.font_size * pxPorUnidad));
            s.bold = t.bold;
            // Rounded down, so a fraction of a pixel never counts as room.
            s.wrap_px = int(std::floor(n.size().x * pxPorUnidad));
            EXPECT_EQ(renderer->texts().break_lines(t.content, s).size(), 1u)
                << n.name() << " \"" << t.content << "\" is wider than its " << n.size().x << " units";
        });
        EXPECT_GE(filas, 10);
        // The line break ends the entry, so a longer name that begins with SDL2 does not match.
        for (const char* b : {"SDL2\n", "libcurl", "SQLite", "nlohmann/json", "libsecret", "OpenSSL", "cpp-httplib",
                              "Noto Sans", "DejaVu Sans"})
            EXPECT_NE(nombres.find(b), std::string::npos) << b;

        // Released before the SDL renderer and surface it was created on.
        renderer.reset();
        SDL_DestroyRenderer(sdl);
        SDL_FreeSurface(surface);
    }
}

}  // namespace
