#pragma once

#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "app/pantallas.h"
#include "platform/engine/engine.h"
#include "platform/engine/node.h"
#include "platform/testing/test_backend.h"
#include "state/datos_juego.h"

// One screen of the app as the screen table builds it, on the testing
// backend with frames of `frame` seconds: the game state read afresh from
// this test's store, every screen registered. Abrir() loads the screen and
// runs its first frame, leaving its controller in `c`; paths are the nodes'
// below the screen's root.
template <typename Controlador>
class PantallaPrueba : public ::testing::Test {
protected:
    PantallaPrueba(std::string pantalla, float frame) : tb(frame), pantalla_(std::move(pantalla)) {}

    void SetUp() override {
        DatosJuego::ReiniciarCache();
        RegistrarPantallas(tb.engine);
    }

    void Abrir() {
        tb.engine.load_screen(pantalla_);
        tb.step();
        platform::Node* raiz = tb.engine.find(pantalla_);
        ASSERT_NE(raiz, nullptr) << pantalla_;
        c = raiz->template get<Controlador>();
        ASSERT_NE(c, nullptr) << pantalla_;
    }
    // Through the engine's routing: whatever covers the node gets the tap.
    void Tocar(const std::string& ruta) { ASSERT_TRUE(tb.tap(pantalla_ + "/" + ruta)) << ruta; }
    platform::Node* N(const std::string& ruta) { return tb.engine.find(pantalla_ + "/" + ruta); }
    bool Visible(const std::string& ruta) {
        platform::Node* n = N(ruta);
        return n && n->active_in_hierarchy();
    }

    platform::testing::TestBackend tb;
    Controlador* c = nullptr;

private:
    std::string pantalla_;
};
