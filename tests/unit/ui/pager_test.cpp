/*
 * Checks which marker a Pager shows as active, both at the start and after SetPaginaActiva. The
 * fixture builds three markers with two distinct sprites, and Marcas turns them into a string such
 * as "iai", so one comparison covers the whole row.
 */
#include "ui/pager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/engine/engine.h"
#include "platform/engine/image.h"
#include "platform/testing/test_backend.h"

using namespace platform;

namespace {

class PagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        tb.engine.register_screen("Paginas", [this](Node& root) {
            Node* fila = root.add_child("Pager");
            pager = &fila->add<Pager>();
            pager->activo = Sprite::named("img/activo.svg");
            pager->inactivo = Sprite::named("img/inactivo.svg");
            for (int i = 0; i < 3; ++i)
                pager->markers.push_back(&fila->add_child("M" + std::to_string(i))->add<Image>());
        });
        tb.engine.load_screen("Paginas");
        // The start state is read after this first frame; no test sets page 0 beforehand.
        tb.step();
    }

    // "a" for the active picture, "i" for the inactive one, marker by marker.
    std::string Marcas() {
        std::string s;
        // A "?" means a marker holds neither picture, for example one that was never given a
        // sprite.
        for (Image* m : pager->markers) s += m->sprite == pager->activo ? "a" : m->sprite == pager->inactivo ? "i" : "?";
        return s;
    }

    platform::testing::TestBackend tb;
    Pager* pager = nullptr;
};

TEST_F(PagerTest, EmpiezaEnLaPrimeraPagina) { EXPECT_EQ(Marcas(), "aii"); }

TEST_F(PagerTest, SoloLaPaginaActivaSeMarca) {
    const std::vector<std::pair<int, std::string>> casos = {{2, "iia"}, {1, "iai"}, {0, "aii"},
                                                            // outside the markers: none is active
                                                            {3, "iii"}, {-1, "iii"}};
    for (const auto& [pagina, marcas] : casos) {
        // Each case starts from the page the last one left, so going from 0 to 3 also checks that
        // the old mark is cleared.
        pager->SetPaginaActiva(pagina);
        EXPECT_EQ(Marcas(), marcas) << "pagina " << pagina;
    }
}

}  // namespace
