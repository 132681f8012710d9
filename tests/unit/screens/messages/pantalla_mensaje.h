#pragma once

#include <gtest/gtest.h>

#include <string>

#include "app/pantallas.h"
#include "net/entorno_red.h"
#include "platform/engine/engine.h"
#include "platform/engine/node.h"
#include "platform/engine/text.h"
#include "screens/messages/controlador_menu_mensaje.h"
#include "screens/messages/esfera_energia.h"
#include "state/datos_juego.h"
#include "state/mensajes_angelicales.h"

// The message screen as the app builds it, on the testing backend with the
// real HTTP client and, unless a test says otherwise, no network (so no
// sync). The message list and the free message live for the process, so
// each test starts and ends without them.
class PantallaMensaje : public EntornoRed {
protected:
    static inline const std::string kRaiz = "MensajeAngelical/";
    static inline const std::string kClaveLista = "VLA_MensajesAngelicales";

    void SetUp() override {
        EntornoRed::SetUp();
        MensajesAngelicales::ReiniciarCache();
        DatosJuego::setMensajeGratis(false);
        RegistrarPantallas(tb.engine);
        tb.system.reachable = false;
    }
    void TearDown() override {
        DatosJuego::setMensajeGratis(false);
        MensajesAngelicales::ReiniciarCache();
        EntornoRed::TearDown();
    }

    void Abrir() {
        tb.engine.load_screen("MensajeAngelical");
        tb.step();
        c = tb.engine.find("MensajeAngelical")->get<ControladorMenuMensaje>();
        ASSERT_NE(c, nullptr);
        esfera = c->esferaMensaje;
        ASSERT_NE(esfera, nullptr);
    }

    platform::Node& Nodo(const std::string& ruta) {
        platform::Node* n = tb.engine.find(kRaiz + ruta);
        if (!n) ADD_FAILURE() << "no node " << ruta;
        return n ? *n : tb.engine.screen_root();
    }
    bool Visible(const std::string& ruta) { return Nodo(ruta).active_in_hierarchy(); }
    std::string Texto(const std::string& ruta) { return Nodo(ruta).get<platform::Text>()->content; }

    // A press at the middle of the node, which must reach the node itself.
    void Tocar(const std::string& ruta) {
        platform::Vec2 px = Centro(Nodo(ruta));
        const platform::Node* n = tb.engine.hit_test(px);
        while (n && n != &Nodo(ruta)) n = n->parent();
        ASSERT_EQ(n, &Nodo(ruta)) << ruta << " is covered or off screen";
        tb.engine.pointer_down(px);
        tb.engine.pointer_up(px);
        tb.step();
    }
    platform::Vec2 Centro(const platform::Node& n) {
        platform::Vec2 s = n.size();
        return tb.engine.canvas_to_pixel(
            n.local_to_canvas().apply({(0.5f - n.rect.pivot.x) * s.x, (0.5f - n.rect.pivot.y) * s.y}));
    }

    // The one message the screen can show, stored as if synced earlier.
    void SoloElMensaje(const std::string& texto) {
        MensajesAngelicales::ReiniciarCache();
        tb.preferences.set_string(kClaveLista, platform::Json::array({platform::Json{{"id", 1}, {"mensaje", texto}}}).dump());
    }

    ControladorMenuMensaje* c = nullptr;
    EsferaEnergia* esfera = nullptr;
};
