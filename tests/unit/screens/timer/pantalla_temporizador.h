#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "app/pantallas.h"
#include "platform/engine/engine.h"
#include "platform/engine/node.h"
#include "platform/engine/text.h"
#include "platform/testing/test_backend.h"
#include "screens/timer/controlador_temporizador.h"
#include "state/datos_juego.h"

// The timer screen as the app builds it, on the testing backend. Its time
// is the fake clock's, which only the test moves: frames alone move nothing.
// The sittings told to the practice's keeper land in `sesiones`.
class PantallaTemporizador : public ::testing::Test {
protected:
    static inline const std::string kRaiz = "Temporizador/";

    void SetUp() override {
        DatosJuego::ReiniciarCache();
        RegistrarPantallas(tb.engine);
        ControladorTemporizador::alTerminarSesion = [this](const std::string& titulo, int segundos) {
            sesiones.emplace_back(titulo, segundos);
        };
    }
    void TearDown() override {
        ControladorTemporizador::alTerminarSesion = nullptr;
        DatosJuego::ReiniciarCache();
    }

    void Abrir() {
        tb.engine.load_screen("Temporizador");
        tb.step(2);
        c = tb.engine.find("Temporizador")->get<ControladorTemporizador>();
        ASSERT_NE(c, nullptr);
    }
    void Tocar(const std::string& ruta) { ASSERT_TRUE(tb.tap(kRaiz + ruta)) << "no node " << ruta; }
    // Time goes by on the clock; one frame lets the screen see it.
    void Pasar(double segundos) {
        tb.clock.steady += segundos;
        tb.step();
    }
    platform::Node& Nodo(const std::string& ruta) {
        platform::Node* n = tb.engine.find(kRaiz + ruta);
        if (!n) ADD_FAILURE() << "no node " << ruta;
        return n ? *n : tb.engine.screen_root();
    }
    std::string Texto(const std::string& ruta) { return Nodo(ruta).get<platform::Text>()->content; }
    bool Visible(const std::string& ruta) { return Nodo(ruta).active_in_hierarchy(); }

    // The fake sources the screen made for its clips.
    platform::testing::FakeAudioSource* Fuente(const std::string& clip) {
        for (platform::testing::FakeAudioSource* f : tb.audio.sources())
            if (f->clip() == clip) return f;
        return nullptr;
    }
    int Campanadas() {
        platform::testing::FakeAudioSource* f = Fuente("audio/notification_alert.ogg");
        return f ? int(std::count(f->calls.begin(), f->calls.end(), "play")) : -1;
    }

    platform::testing::TestBackend tb;
    ControladorTemporizador* c = nullptr;
    std::vector<std::pair<std::string, int>> sesiones;
};
