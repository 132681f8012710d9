#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "catalogue/cache_audio.h"
#include "catalogue/carpeta_datos.h"
#include "catalogue/data_meditaciones.h"
#include "net/entorno_red.h"
#include "platform/engine/engine.h"
#include "platform/engine/node.h"
#include "platform/engine/text.h"
#include "screens/meditation/menu_meditaciones.h"
#include "screens/meditation/menu_temas_meditacion.h"
#include "app/pantallas.h"
#include "state/datos_juego.h"

// The meditations screen as the app builds it, on the testing backend with
// the real HTTP client, a fresh data folder and no network (so no theme
// sync). The panels' selection statics point into this test's catalogue, and
// the free message is not stored: neither may outlive the test.
class PantallaMeditacionBase : public EntornoRed {
protected:
    void SetUp() override {
        EntornoRed::SetUp();
        DatosJuego::ReiniciarCache();
        MenuTemasMeditacion::temaSeleccionado = nullptr;
        MenuTemasMeditacion::seleccionado = false;
        MenuMeditaciones::meditacionSeleccionada = nullptr;
        RegistrarPantallas(tb.engine);
        tb.system.reachable = false;
    }
    void TearDown() override {
        MenuTemasMeditacion::temaSeleccionado = nullptr;
        MenuMeditaciones::meditacionSeleccionada = nullptr;
        DatosJuego::setMensajeGratis(false);
        DatosJuego::ReiniciarCache();
        EntornoRed::TearDown();
    }
};

// The same screen, for the tests of its two list panels.
class PanelesMeditacion : public PantallaMeditacionBase {
protected:
    static inline const std::string kRaiz = "MenuMeditaciones/";

    void Abrir(int ancho = 1080, int alto = 1920) {
        tb.engine.set_screen_size(ancho, alto);
        tb.engine.load_screen("MenuMeditaciones");
        tb.step();
        temas = Nodo("PanelTemas").get<MenuTemasMeditacion>();
        meditaciones = Nodo("PanelMeditaciones").get<MenuMeditaciones>();
        ASSERT_NE(temas, nullptr);
        ASSERT_NE(meditaciones, nullptr);
    }

    static std::vector<TemaMeditacion>& Catalogo() { return DatosJuego::ObtenerTemas(); }
    // Keeps only the first n themes of the authored catalogue.
    static void Recortar(std::size_t n) {
        std::vector<TemaMeditacion> t = Catalogo();
        t.resize(n);
        DatosJuego::datosMeditaciones() = DataMeditaciones(std::move(t));
    }

    platform::Node& Nodo(const std::string& ruta) {
        platform::Node* n = tb.engine.find(kRaiz + ruta);
        if (!n) ADD_FAILURE() << "no node " << ruta;
        return n ? *n : tb.engine.screen_root();
    }
    bool Visible(const std::string& ruta) { return Nodo(ruta).active_in_hierarchy(); }
    std::string Texto(const std::string& ruta) { return Nodo(ruta).get<platform::Text>()->content; }

    // A press at the middle of the node, which must reach the node itself
    // (not a veil or a panel over it).
    void Tocar(const std::string& ruta) {
        platform::Vec2 px = Centro(ruta);
        const platform::Node* n = tb.engine.hit_test(px);
        while (n && n != &Nodo(ruta)) n = n->parent();
        ASSERT_EQ(n, &Nodo(ruta)) << ruta << " is covered or off screen";
        tb.engine.pointer_down(px);
        tb.engine.pointer_up(px);
        tb.step();
    }
    platform::Vec2 Centro(const std::string& ruta) {
        platform::Node& n = Nodo(ruta);
        platform::Vec2 s = n.size();
        platform::Vec2 c = n.local_to_canvas().apply({(0.5f - n.rect.pivot.x) * s.x, (0.5f - n.rect.pivot.y) * s.y});
        return tb.engine.canvas_to_pixel(c);
    }
    // Lets every slide of the screen end.
    void Deslizar() { tb.step(int(0.3f / tb.frame_time) + 1); }

    // Opens theme i from the list, as the user does.
    void AbrirTema(int i) {
        Tocar("PanelTemas/Scroll/Contenedor/Tema" + std::to_string(i));
        Deslizar();
    }

    // The theme's audio as if downloaded earlier: each file in the data
    // folder, fetched from its current address, lasting `ms`.
    void Descargado(TemaMeditacion& t, int ms = 60000) {
        for (Meditacion& m : t.meditaciones) {
            ASSERT_TRUE(CacheAudio::Guardar(m.nombreAudioFile(), {1, 2, 3}));
            m.setUrlAudioAnterior(m.urlAudio);
            tb.music.set_duration(m.nombreAudioFile(), ms);
        }
    }

    CarpetaDatos carpeta;
    MenuTemasMeditacion* temas = nullptr;
    MenuMeditaciones* meditaciones = nullptr;
};
