/*
 * Exercises the meditations screen from the theme list through the meditation panel and the player
 * to the reward pop-ups, with its panel slides, background music and theme sync. The fixture opens
 * the screen, taps through the engine's hit test and steps the frames until the slides end; tests
 * that play a track must first put the theme's audio in the data folder. The sync runs with a real
 * HTTP client against a local server, so those tests wait on the loading indicator or on the
 * running requests instead of counting frames. The stored theme list, the cached themes and the
 * selected theme outlive a screen, which is why several tests leave and open it again.
 */
#include "screens/meditation/controlador_meditaciones.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "catalogue/cache_audio.h"
#include "catalogue/carpeta_datos.h"
#include "net/entorno_red.h"
#include "net/servidor_fijo.h"
#include "screens/meditation/paneles_meditacion.h"
#include "platform/engine/engine.h"
#include "platform/engine/group.h"
#include "platform/engine/image.h"
#include "platform/engine/text.h"
#include "platform/json.h"
#include "screens/meditation/menu_meditaciones.h"
#include "screens/meditation/menu_temas_meditacion.h"
#include "screens/meditation/tema_ui.h"
#include "shell/audio_background.h"
#include "app/pantallas.h"
#include "state/datos_juego.h"
#include "ui/curvas.h"

using namespace platform;
using platform::testing::FakeAudioSource;

namespace {

using namespace std::chrono_literals;

const std::string kRaiz = "MenuMeditaciones";
const std::string kTema0 = "PanelTemas/Scroll/Contenedor/Tema0";
// The preference that keeps the theme list as JSON text. The sync tests put a value here first and
// check whether the answer replaced it.
const std::string kClaveTemas = "VLM_Data";

// The meditations screen on the testing backend, with the real HTTP client
// for the theme sync. Without a reason to sync, the device has no network.
class PantallaMeditaciones : public PantallaMeditacionBase {
protected:
    void abrir() {
        tb.engine.load_screen(kRaiz);
        // One frame lets the new screen start before its controller is looked up. Pointers from an
        // earlier visit are not to be used after this call.
        tb.step();
        c = tb.engine.find(kRaiz)->get<ControladorMeditaciones>();
        ASSERT_NE(c, nullptr);
    }
    Node& nodo(const std::string& ruta) {
        Node* n = tb.engine.find(kRaiz + "/" + ruta);
        if (!n) ADD_FAILURE() << "no node " << ruta;
        return n ? *n : tb.engine.screen_root();
    }
    bool visible(const std::string& ruta) { return nodo(ruta).active_in_hierarchy(); }
    bool interactuable(const std::string& panel) { return nodo(panel).get<Group>()->interactable; }
    float x(const std::string& ruta) { return nodo(ruta).rect.anchored_position.x; }
    // A press at the node's centre, which must reach the node itself (not
    // a veil or a panel over it).
    void tap(const std::string& ruta) {
        Node& objetivo = nodo(ruta);
        Vec2 px = tb.engine.canvas_to_pixel(objetivo.canvas_position());
        // The topmost node under the pointer may be a child of the target, so its parents are
        // followed upwards. A panel in front leads to null and fails the helper before any press
        // is sent.
        const Node* n = tb.engine.hit_test(px);
        while (n && n != &objetivo) n = n->parent();
        ASSERT_EQ(n, &objetivo) << ruta << " is covered or off screen";
        tb.engine.pointer_down(px);
        tb.engine.pointer_up(px);
        tb.step();
    }
    // Lets every 0.25 s slide end.
    void deslizar() { tb.step(int(0.3f / tb.frame_time) + 1); }

    // The theme's audio as if it had been downloaded: its files in the data
    // folder, fetched from the current addresses, each two seconds long.
    void Descargado(int tema) {
        // Taken by reference, so the change to the previous address is kept in the shared list
        // that the screen reads.
        for (Meditacion& m : DatosJuego::ObtenerTemas().at(tema).meditaciones) {
            ASSERT_TRUE(CacheAudio::Guardar(m.nombreAudioFile(), {1, 2, 3}));
            // The address the file came from must equal the current one for the audio to count as
            // up to date. Three bytes are enough as content because the fake music takes its
            // length from set_duration.
            m.setUrlAudioAnterior(m.urlAudio);
            tb.music.set_duration(m.nombreAudioFile(), 2000);
        }
    }
    // From the theme list to the end of the selected meditation's track.
    void MeditarHastaElFinal() {
        // Needs the screen open on the theme list and the audio of theme 0 in place. The label
        // check stops here if the button offers anything other than starting.
        tap(kTema0);
        deslizar();
        ASSERT_EQ(nodo("PanelMeditaciones/BtnAccion/Texto").get<Text>()->content, "Empezar");
        tap("PanelMeditaciones/BtnAccion");
        deslizar();
        tap("Reproductor/BtnPlay");
        // Ends the track at once instead of stepping through its two seconds; the frame after it
        // lets the player notice and give the rewards.
        tb.music.finish();
        tb.step();
    }

    // A server answering every request with `cuerpo`, counting them.
    std::unique_ptr<ServidorFijo> Servidor(std::string cuerpo) {
        auto s = std::make_unique<ServidorFijo>([this, cuerpo](const ServidorFijo::Peticion& p) {
            // The path goes in before the counter rises, so it can be read once the count has been
            // seen.
            rutas.push_back(p.ruta);
            ++peticiones;
            return ServidorFijo::Respuesta{200, "application/json", cuerpo};
        });
        services().settings.api_host = s->Base();
        return s;
    }
    bool LogContiene(const std::string& linea) {
        return std::find(Lineas().begin(), Lineas().end(), linea) != Lineas().end();
    }
    std::string TemasDelServidor() {
        // The resource is the bare list with no envelope around it, so tests wrap it in a "data"
        // member themselves.
        std::ifstream in(tb.resources.file_path("server/theme.json"));
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

    CarpetaDatos carpeta;
    ControladorMeditaciones* c = nullptr;
    std::atomic<int> peticiones{0};
    std::vector<std::string> rutas;
};

// ---- screen start and the canvas width ----------------------------------------

TEST_F(PantallaMeditaciones, HiddenPanelsWaitAt1080AndSlidesUseTheCanvasWidth) {
    // The canvas keeps 1920 units of height, so 1080 x 2340 pixels leave a width of 1920 * 1080 /
    // 2340 = 886.15. The first size gives 1080, where the two widths can't be told apart.
    struct Caso {
        int ancho, alto;
        float anchoCanvas;
    } casos[] = {{1080, 1920, 1080.0f}, {1080, 2340, 886.15f}};
    for (const Caso& k : casos) {
        SCOPED_TRACE(k.alto);
        tb.engine.set_screen_size(k.ancho, k.alto);
        abrir();
        EXPECT_NEAR(c->anchoCanvas, k.anchoCanvas, 0.01f);
        EXPECT_TRUE(visible("PanelTemas"));
        for (const char* oculto :
             {"PanelMeditaciones", "Reproductor", "VentanaLevelUp", "VentanaRecompensaDiaria", "Loader"})
            EXPECT_FALSE(visible(oculto)) << oculto;
        // Before the first slide the hidden panels wait at 1080 even on the narrower canvas. After
        // sliding out they rest at the canvas width instead, as checked further down.
        EXPECT_EQ(x("PanelMeditaciones"), 1080.0f);
        EXPECT_EQ(x("Reproductor"), 1080.0f);

        tap(kTema0);
        deslizar();
        EXPECT_NEAR(x("PanelTemas"), -k.anchoCanvas, 0.01f);
        EXPECT_FALSE(visible("PanelTemas"));
        EXPECT_EQ(x("PanelMeditaciones"), 0.0f);
        EXPECT_TRUE(visible("PanelMeditaciones"));

        tap("PanelMeditaciones/BtnRegresar");
        EXPECT_TRUE(visible("PanelTemas"));  // shown as its slide starts
        deslizar();
        EXPECT_NEAR(x("PanelMeditaciones"), k.anchoCanvas, 0.01f);
        EXPECT_FALSE(visible("PanelMeditaciones"));
        EXPECT_EQ(x("PanelTemas"), 0.0f);
        EXPECT_FALSE(MenuTemasMeditacion::seleccionado);
    }
}

TEST_F(PantallaMeditaciones, GoingBackAndOpeningAnotherThemeWorksAtOnce) {
    abrir();
    tap(kTema0);
    // Back while both slides still run: the panels turn round at once.
    nodo("PanelMeditaciones").get<MenuMeditaciones>()->OnBtnRegresar();
    // The slides in the opposite direction replace the ones under way. If an old one ran on to its
    // end, it would hide the theme list that has just come back.
    deslizar();
    EXPECT_TRUE(visible("PanelTemas"));
    EXPECT_EQ(x("PanelTemas"), 0.0f);
    EXPECT_FALSE(visible("PanelMeditaciones"));
    tap("PanelTemas/Scroll/Contenedor/Tema1");
    deslizar();
    // Compared by address: the selection points into the shared list of themes and is not a copy
    // of one.
    EXPECT_EQ(MenuTemasMeditacion::temaSeleccionado, &DatosJuego::ObtenerTemas()[1]);
    EXPECT_TRUE(visible("PanelMeditaciones"));
    EXPECT_FALSE(visible("PanelTemas"));
    EXPECT_EQ(x("PanelMeditaciones"), 0.0f);
}

// ---- the slides -------------------------------------------------------------------

TEST_F(PantallaMeditaciones, SlidesTakeAQuarterSecondOnEaseOutQuadToTheirTargets) {
    // At this size the canvas is 886.15 wide, so a slide that went to 1080 would miss its target.
    tb.engine.set_screen_size(1080, 2340);
    abrir();
    // At 0.05 s a frame, a slide of 0.25 s takes exactly five steps.
    tb.set_frame_time(0.05f);
    using Mover = void (*)(ControladorMeditaciones&, Node&, std::function<void()>);
    struct Caso {
        const char* nombre;
        Mover mover;
        float desde;
        float hasta;  // in canvas widths
        bool visibleAlFinal;
    } casos[] = {
        {"izquierda", [](ControladorMeditaciones& m, Node& n, std::function<void()> f) { m.MoverPosIzq(n, f); }, 0, -1,
         false},
        {"derecha", [](ControladorMeditaciones& m, Node& n, std::function<void()> f) { m.MoverPosDer(n, f); }, 0, 1,
         false},
        {"centro", [](ControladorMeditaciones& m, Node& n, std::function<void()> f) { m.MoverPosCentro(n, f); }, 1080,
         0, true},
    };
    for (const Caso& k : casos) {
        SCOPED_TRACE(k.nombre);
        Node& panel = nodo("PanelMeditaciones");
        panel.rect.anchored_position = {k.desde, 0};
        // The two outgoing slides begin with the panel shown and the incoming one with it hidden,
        // so the change of visibility is observed in both directions.
        panel.set_active(k.visibleAlFinal == false);
        const float hasta = k.hasta * c->anchoCanvas;
        int llamadas = 0;
        k.mover(*c, panel, [&] { ++llamadas; });
        EXPECT_TRUE(panel.active_self());  // the slide into view shows the panel first
        // The first step runs inside the call; each frame adds 0.05 s.
        for (int paso = 1; paso <= 5; ++paso) {
            // To the left, step 1 is a fifth of the time. Ease-out quad gives 1 - 0.8 * 0.8 = 0.36
            // of the way there, so x is about -319 of -886.15.
            EXPECT_NEAR(panel.rect.anchored_position.x, Curvas::EaseOutQuad(k.desde, hasta, paso * 0.05f / 0.25f),
                        0.01f)
                << "step " << paso;
            EXPECT_EQ(panel.rect.anchored_position.y, 0.0f);
            EXPECT_EQ(llamadas, paso == 5 ? 1 : 0) << "step " << paso;
            EXPECT_EQ(panel.active_self(), paso < 5 || k.visibleAlFinal) << "step " << paso;
            // The first step was taken inside the call, so four frames complete the five. Another
            // one here would run past the end before the last check.
            if (paso < 5) tb.step();
        }
        // Frames after the end must not run the callback again.
        tb.step(3);
        EXPECT_EQ(llamadas, 1);
    }
}

// ---- the theme sync ------------------------------------------------------------------

TEST_F(PantallaMeditaciones, WithoutNetworkThereIsNoRequestAndNoIndicator) {
    // A server that would answer is in place, so the zero requests are due to the unreachable
    // network.
    auto servidor = Servidor(R"({"status":"ok","data":[]})");
    tb.preferences.set_string(kClaveTemas, "anterior");
    abrir();
    EXPECT_FALSE(visible("Loader"));
    Durante(300ms);
    EXPECT_EQ(peticiones, 0);
    EXPECT_FALSE(visible("Loader"));
    EXPECT_EQ(tb.preferences.get_string(kClaveTemas, ""), "anterior");
}

TEST_F(PantallaMeditaciones, OnlyTheDataListIsStoredAndTheItemsShowIt) {
    OrderedJson lista = OrderedJson::parse(TemasDelServidor());
    // A name that the bundled list doesn't have, so finding it shows that the server's answer was
    // used.
    lista[0]["name"] = "Tema renovado";
    OrderedJson sobre = {{"status", "ok"}, {"data", lista}, {"pagina", 1}};
    auto servidor = Servidor(sobre.dump(2));
    tb.system.reachable = true;
    abrir();
    EXPECT_TRUE(visible("Loader"));
    // The indicator goes down once the answer has been handled, so what follows can be checked
    // without a further wait.
    ASSERT_TRUE(Hasta([&] { return !visible("Loader"); }));
    EXPECT_EQ(peticiones, 1);
    EXPECT_EQ(rutas.at(0), "/api/theme");
    // The list itself, written from the one parse of the answer (members
    // may come in another order).
    EXPECT_EQ(platform::Json::parse(tb.preferences.get_string(kClaveTemas, "")), platform::Json::parse(lista.dump()));
    EXPECT_EQ(DatosJuego::ObtenerTemas()[0].titulo, "Tema renovado");
    // The item already on screen is updated as well, with no need to open the screen again.
    EXPECT_EQ(nodo(kTema0).get<TemaUI>()->titulo->content, "Tema renovado");
}

TEST_F(PantallaMeditaciones, AnAnswerThatIsNoThemeListChangesNothing) {
    // seAnota tells whether the missing list is logged. The plain ERROR body is turned down
    // without that line, while other unusable bodies leave it.
    struct Caso {
        const char* cuerpo;
        bool seAnota;
    } casos[] = {
        {"ERROR", false},
        {"[1, 2]", true},
        {R"({"status":"ok","data":{"id":1}})", true},
        {R"({"status":"error","error":"nada"})", true},
        {"<html>", true},
    };
    tb.system.reachable = true;
    const std::string titulo = DatosJuego::ObtenerTemas()[0].titulo;
    for (const Caso& k : casos) {
        SCOPED_TRACE(k.cuerpo);
        Lineas().clear();
        // A marker text rather than a real list: it just has to be the same after the answer.
        tb.preferences.set_string(kClaveTemas, "anterior");
        auto servidor = Servidor(k.cuerpo);
        abrir();
        EXPECT_TRUE(visible("Loader"));
        ASSERT_TRUE(Hasta([&] { return !visible("Loader"); }));
        EXPECT_EQ(tb.preferences.get_string(kClaveTemas, ""), "anterior");
        EXPECT_EQ(DatosJuego::ObtenerTemas()[0].titulo, titulo);
        EXPECT_EQ(LogContiene("Respuesta de temas sin lista \"data\""), k.seAnota);
    }
}

// Each of these was once stored under "VLM_Data" (or crashed the app on its
// way there); the good list stored before must stay, and the log stays short.
TEST_F(PantallaMeditaciones, AHostileOrEmptyThemeListNeverReplacesTheGoodOne) {
    const std::string profunda = std::string(100000, '[') + std::string(100000, ']');
    std::string nombreProfundo = TemasDelServidor();
    const std::string nombre = "\"Respiración consciente\"";
    // Without a match the replace below would throw for a position past the end, so the test stops
    // here if the resource no longer has that name.
    ASSERT_NE(nombreProfundo.find(nombre), std::string::npos);
    // The quotes are part of what is replaced, so the name becomes an array 100000 levels deep
    // instead of a string containing brackets.
    nombreProfundo.replace(nombreProfundo.find(nombre), nombre.size(), profunda);
    const struct Caso {
        const char* nombre;
        std::string cuerpo;
    } casos[] = {
        {"empty list", R"({"status":"ok","data":[]})"},
        {"a theme that does not convert", R"({"status":"ok","data":[{"id":"x"}]})"},
        {"a deep array as the list", R"({"status":"ok","data":)" + profunda + "}"},
        {"a deep value in a theme", R"({"status":"ok","data":)" + nombreProfundo + "}"},
        {"too large", R"({"status":"ok","data":[],"relleno":")" + std::string(5u << 20, 'a') + "\"}"},
    };
    tb.system.reachable = true;
    const std::string buena = platform::Json::parse(TemasDelServidor()).dump();
    for (const Caso& k : casos) {
        SCOPED_TRACE(k.nombre);
        Lineas().clear();
        tb.preferences.set_string(kClaveTemas, buena);
        // Dropping the cache after storing the good list makes the next read take its title from
        // that list.
        DatosJuego::ReiniciarCache();
        const std::string titulo = DatosJuego::ObtenerTemas()[0].titulo;
        // Counting the saves also catches a write that puts the same text back, which comparing
        // the contents would miss.
        const int guardados = tb.preferences.saves;
        auto servidor = Servidor(k.cuerpo);
        abrir();
        ASSERT_TRUE(Hasta([&] { return !visible("Loader"); }));
        EXPECT_EQ(tb.preferences.get_string(kClaveTemas, ""), buena);
        EXPECT_EQ(tb.preferences.saves, guardados);
        EXPECT_EQ(DatosJuego::ObtenerTemas()[0].titulo, titulo);
        // A body of megabytes must not be copied into the log. The failure message prints just the
        // first 80 bytes of the line for the same reason.
        for (const std::string& l : Lineas()) EXPECT_LE(l.size(), 1100u) << l.substr(0, 80);
    }
}

// The level and message syncs store what comes after their screen has gone;
// so does the theme sync.
TEST_F(PantallaMeditaciones, AThemeListThatArrivesAfterTheScreenWentIsStored) {
    OrderedJson lista = OrderedJson::parse(TemasDelServidor());
    lista[0]["name"] = "Tema tardío";
    OrderedJson sobre = {{"status", "ok"}, {"data", lista}};
    auto servidor = Servidor(sobre.dump());
    // An empty screen to leave for, so nothing on the new screen starts requests or touches the
    // themes.
    tb.engine.register_screen("Otra", [](Node&) {});
    tb.system.reachable = true;
    abrir();
    ASSERT_TRUE(visible("Loader"));
    tb.engine.load_screen("Otra");
    tb.step();
    ASSERT_EQ(tb.engine.find(kRaiz), nullptr);
    // With the screen gone there is no indicator to watch, so the test waits until the service has
    // no request running.
    ASSERT_TRUE(Hasta([&] { return MiServicioData::contexto().running_count() == 0; }));
    EXPECT_EQ(peticiones, 1);
    EXPECT_EQ(DatosJuego::ObtenerTemas()[0].titulo, "Tema tardío");
    EXPECT_EQ(platform::Json::parse(tb.preferences.get_string(kClaveTemas, "")), platform::Json::parse(lista.dump()));
}

TEST_F(PantallaMeditaciones, AFailedRequestTakesTheIndicatorDown) {
    tb.system.reachable = true;
    tb.preferences.set_string(kClaveTemas, "anterior");
    ServidorFijo mudo;  // takes the connection and never answers
    // Two ways to fail: the closed port refuses the connection straight away, while the silent
    // server accepts it and the wait lasts until the client gives up.
    for (const std::string& base : {"http://127.0.0.1:" + std::to_string(PuertoCerrado()), mudo.Base()}) {
        SCOPED_TRACE(base);
        Lineas().clear();
        services().settings.api_host = base;
        abrir();
        EXPECT_TRUE(visible("Loader"));
        ASSERT_TRUE(Hasta([&] { return !visible("Loader"); }));
        EXPECT_TRUE(LogContiene("Temas sin respuesta"));
        EXPECT_EQ(tb.preferences.get_string(kClaveTemas, ""), "anterior");
        // The theme list takes taps again.
        tap(kTema0);
        deslizar();
        EXPECT_TRUE(visible("PanelMeditaciones"));
        tap("PanelMeditaciones/BtnRegresar");
        deslizar();
    }
}

// ---- the player and the music --------------------------------------------------------------

TEST_F(PantallaMeditaciones, TheMusicPausesExactlyWhileThePlayerIsOpen) {
    AudioBackground::Play();
    // The source is created by the call to Play above, so it can't be fetched before it.
    FakeAudioSource& musica = *tb.audio.sources().at(0);
    Descargado(0);
    abrir();
    tap(kTema0);
    deslizar();
    ASSERT_TRUE(musica.is_playing());

    tap("PanelMeditaciones/BtnAccion");
    // The pause comes with the press and not with the end of the slide, so the music is already
    // silent while the player moves in.
    EXPECT_FALSE(musica.is_playing());
    // Sliding in, neither panel takes input.
    EXPECT_TRUE(visible("Reproductor"));
    EXPECT_FALSE(interactuable("PanelMeditaciones"));
    EXPECT_FALSE(interactuable("Reproductor"));
    deslizar();
    EXPECT_TRUE(interactuable("Reproductor"));
    EXPECT_FALSE(visible("PanelMeditaciones"));
    EXPECT_EQ(x("Reproductor"), 0.0f);
    EXPECT_FALSE(musica.is_playing());

    tap("Reproductor/BtnCerrar");
    // It resumes as the player starts to leave, when the two panels are still moving and take no
    // input.
    EXPECT_TRUE(musica.is_playing());
    EXPECT_TRUE(visible("PanelMeditaciones"));
    EXPECT_FALSE(interactuable("PanelMeditaciones"));
    EXPECT_FALSE(interactuable("Reproductor"));
    deslizar();
    EXPECT_TRUE(interactuable("PanelMeditaciones"));
    EXPECT_FALSE(visible("Reproductor"));
    // Counting the calls shows that the slides did not pause or resume a second time, which
    // is_playing alone would not reveal.
    EXPECT_EQ(std::count(musica.calls.begin(), musica.calls.end(), "pause"), 1);
    EXPECT_EQ(std::count(musica.calls.begin(), musica.calls.end(), "unpause"), 1);
}

// ---- the reward pop-ups ----------------------------------------------------------------------

TEST_F(PantallaMeditaciones, ALevelOnTheFirstMeditationOfTheDayShowsTheDailyRewardOnlyAfterTheLevel) {
    AudioBackground::Play();
    FakeAudioSource& musica = *tb.audio.sources().at(0);
    Descargado(0);
    abrir();
    MeditarHastaElFinal();
    // The first finish reaches level 2 (row 1, which pays 5) on a new day.
    ASSERT_EQ(tb.preferences.get_int("Experiencia", 0), 100);
    EXPECT_TRUE(visible("VentanaLevelUp"));
    EXPECT_FALSE(visible("VentanaRecompensaDiaria"));
    EXPECT_EQ(c->tituloPopUp->content, "¡Nivel 2 alcanzado!");
    EXPECT_EQ(c->txtCantidadPlumas->content, "+5");
    EXPECT_TRUE(musica.is_playing());

    // The card fades and springs in; the veil darkens to half black.
    const int unSegundo = int(1.05f / tb.frame_time);
    float escalaMaxima = 0;
    for (int i = 0; i < unSegundo; ++i) {
        tb.step();
        // The spring goes past full size and comes back, so its peak is recorded on the way. The
        // final scale of 1 would look the same without any spring.
        escalaMaxima = std::max(escalaMaxima, c->popUp->rect.local_scale.x);
    }
    EXPECT_GT(escalaMaxima, 1.05f);
    EXPECT_EQ(c->popUp->rect.local_scale, (Vec3{1, 1, 1}));
    EXPECT_EQ(c->popUpGroup->alpha, 1.0f);
    EXPECT_EQ(c->fondoMensaje->color, (Color{0, 0, 0, 0.5f}));
    EXPECT_FALSE(visible("VentanaRecompensaDiaria"));

    tap("VentanaLevelUp/BtnCerrar");
    EXPECT_FALSE(visible("VentanaLevelUp"));
    EXPECT_TRUE(visible("VentanaRecompensaDiaria"));
    tb.step(unSegundo);
    EXPECT_EQ(c->popUpRecompensaDiaria->rect.local_scale, (Vec3{1, 1, 1}));
    EXPECT_EQ(c->recompensaDiariaGroup->alpha, 1.0f);
    EXPECT_EQ(c->fondoRecompenza->color, (Color{0, 0, 0, 0.5f}));
    tap("VentanaRecompensaDiaria/BtnCerrar");
    EXPECT_FALSE(visible("VentanaRecompensaDiaria"));

    // A second level the same day: another number, and nothing after it.
    DatosJuego::setExperiencia(200);
    tap("PanelMeditaciones/BtnAccion");
    deslizar();
    tap("Reproductor/BtnPlay");
    tb.music.finish();
    tb.step();
    // The finish adds 100 to the 200 set above, which reaches level 3. The day has already been
    // counted, so closing the window opens nothing else.
    ASSERT_EQ(tb.preferences.get_int("Experiencia", 0), 300);
    EXPECT_EQ(c->tituloPopUp->content, "¡Nivel 3 alcanzado!");
    tap("VentanaLevelUp/BtnCerrar");
    EXPECT_FALSE(visible("VentanaLevelUp"));
    EXPECT_FALSE(visible("VentanaRecompensaDiaria"));
    // Over both visits to the player the pauses and resumes must balance, or the music would be
    // left silent.
    EXPECT_EQ(std::count(musica.calls.begin(), musica.calls.end(), "pause"),
              std::count(musica.calls.begin(), musica.calls.end(), "unpause"));
}

TEST_F(PantallaMeditaciones, TheTitleTemplateIsReadOnceAndMayHaveNoMark) {
    // Every mark in the template becomes the level number, so "Nivel ∆ (∆)" with no experience
    // reads "Nivel 1 (1)". A template without a mark is shown as it is.
    struct Caso {
        std::string plantilla;
        int experiencia;
        std::string titulo;
    } casos[] = {
        {"Nivel ∆ (∆)", 0, "Nivel 1 (1)"},
        {"Sin marca", 250, "Sin marca"},
    };
    for (const Caso& k : casos) {
        SCOPED_TRACE(k.plantilla);
        abrir();
        // The text has to be changed before the first pop-up, because that is when the template is
        // taken. Opening the screen again for the next case gives a new one.
        c->tituloPopUp->content = k.plantilla;
        DatosJuego::setExperiencia(k.experiencia);
        int cerrado = 0;
        c->MostrarPopUpLevelUp([&] { ++cerrado; });
        EXPECT_EQ(c->tituloPopUp->content, k.titulo);
        tap("VentanaLevelUp/BtnCerrar");
        // The template as laid out, not the last title, makes the next one.
        DatosJuego::setExperiencia(1000);
        c->MostrarPopUpLevelUp();
        // With the first title reused as the template there would be no mark left to fill, and the
        // number would stay at 1 instead of moving to 6.
        EXPECT_EQ(c->tituloPopUp->content, k.plantilla == "Sin marca" ? "Sin marca" : "Nivel 6 (6)");
        tap("VentanaLevelUp/BtnCerrar");
        // The second pop-up was opened without a callback, so the count stays at 1: the earlier
        // callback is not kept for later windows.
        EXPECT_EQ(cerrado, 1);
        EXPECT_FALSE(visible("VentanaRecompensaDiaria"));
    }
}

// ---- leaving -------------------------------------------------------------------------------------

TEST_F(PantallaMeditaciones, LeavingForTheMessagesClearsTheThemeGuard) {
    abrir();
    tap(kTema0);
    deslizar();
    ASSERT_TRUE(MenuTemasMeditacion::seleccionado);
    // Opened directly, because the test is about leaving through its button and not about earning
    // the reward.
    c->MostrarPopUpRecompensaDiaria();
    tap("VentanaRecompensaDiaria/BtnIrMensajes");
    tb.step();
    EXPECT_EQ(tb.engine.current_screen(), "MensajeAngelical");
    EXPECT_FALSE(MenuTemasMeditacion::seleccionado);

    abrir();
    // A different theme from the first visit, so the selection checked below can't be one left
    // over from before.
    tap("PanelTemas/Scroll/Contenedor/Tema2");
    deslizar();
    EXPECT_EQ(MenuTemasMeditacion::temaSeleccionado, &DatosJuego::ObtenerTemas()[2]);
    EXPECT_TRUE(visible("PanelMeditaciones"));

    tap("PanelMeditaciones/BtnRegresar");
    deslizar();
    tap("PanelTemas/BtnRegresar");
    tb.step();
    EXPECT_EQ(tb.engine.current_screen(), "MainMenu");
}

TEST_F(PantallaMeditaciones, BackRightAfterATapClearsTheThemeGuard) {
    // A theme tapped and the list's back pressed before the panel is in.
    abrir();
    tap(kTema0);
    // The guard goes up with the tap itself, before the slide ends, so the way out has to clear it
    // even when the meditation panel never arrived.
    ASSERT_TRUE(MenuTemasMeditacion::seleccionado);
    tap("PanelTemas/BtnRegresar");
    // Checked before the next frame: the button clears the guard as it is pressed, without waiting
    // for the menu to load.
    EXPECT_FALSE(MenuTemasMeditacion::seleccionado);
    tb.step();
    EXPECT_EQ(tb.engine.current_screen(), "MainMenu");

    abrir();
    tap("PanelTemas/Scroll/Contenedor/Tema1");
    deslizar();
    EXPECT_EQ(MenuTemasMeditacion::temaSeleccionado, &DatosJuego::ObtenerTemas()[1]);
    EXPECT_TRUE(visible("PanelMeditaciones"));
}

TEST_F(PantallaMeditaciones, TheThemeGuardIsClearedWhenTheScreenStarts) {
    // However the last visit ended, a new one opens its themes.
    MenuTemasMeditacion::seleccionado = true;
    // The guard is static and survives a change of screen, so it is set by hand above to imitate a
    // visit that ended without clearing it.
    abrir();
    tap(kTema0);
    deslizar();
    EXPECT_TRUE(visible("PanelMeditaciones"));
}

}  // namespace
