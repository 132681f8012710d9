/*
 * Drives the panel that lists a theme's meditations: the row of items, the meditation offered
 * first, the detail text, and the action button that downloads or starts. Tests change the records
 * of the shared catalogue, then let the panel read them by opening the theme, calling SetearDatos
 * or calling ActualizarMeditacionesUI. Taps go through the inherited fixture, which fails if
 * another node covers the target. Download tests use real HTTP against small servers, except the
 * full-disk one, which swaps in its own client, and they wait for the dialogs to change.
 */
#include "screens/meditation/menu_meditaciones.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "catalogue/lista_temas.h"
#include "net/servidor_fijo.h"
#include "net/servidor_local.h"
#include "platform/engine/button.h"
#include "platform/http_client.h"
#include "platform/engine/image.h"
#include "platform/engine/text.h"
#include "screens/meditation/layout_panel_temas.h"
#include "screens/meditation/meditacion_ui.h"
#include "screens/meditation/paneles_meditacion.h"

using namespace platform;
namespace fs = std::filesystem;

namespace {

// These paths leave out the screen's root, which Nodo() puts in front; a direct call to the
// engine's find() needs kRaiz added.
const std::string kPanel = "PanelMeditaciones/";
const std::string kBoton = kPanel + "BtnAccion";
const std::string kDescripcion = kPanel + "Detalle/DescripcionMeditacion";

// `meditaciones` is null until Abrir() has run, so the helpers that read the row need an open
// screen.
class PanelMeditaciones : public PanelesMeditacion {
protected:
    MeditacionUI* Item(std::size_t i) { return meditaciones->meditacionesUI.at(i); }
    std::string RutaItem(int i) { return kPanel + "Lista/Meditacion" + std::to_string(i); }
    // The one highlighted item, which is also the one that takes no taps;
    // -1 unless exactly one is.
    int Resaltado() {
        int visto = -1, cuantos = 0;
        for (std::size_t i = 0; i < meditaciones->meditacionesUI.size(); ++i) {
            MeditacionUI* ui = Item(i);
            const bool sel = ui->sombraSeleccion->node().active_self();
            EXPECT_EQ(ui->boton->is_interactable, !sel) << i;
            if (sel) visto = int(i), ++cuantos;
        }
        return cuantos == 1 ? visto : -1;
    }
    // Writes both flags of each meditation, so an index missing from a list is cleared, not left
    // as it was. Only the records change; the panel shows it after its next refresh.
    void Estados(TemaMeditacion& t, const std::vector<int>& completadas, const std::vector<int>& abiertas) {
        for (int i = 0; i < int(t.meditaciones.size()); ++i) {
            auto en = [i](const std::vector<int>& v) { return std::find(v.begin(), v.end(), i) != v.end(); };
            t.meditaciones[i].setCompletado(en(completadas));
            t.meditaciones[i].setDesbloqueado(en(abiertas));
        }
    }
    std::string TextoBoton() { return Texto(kBoton + "/Texto"); }
};

// Item i of n stands at (i - (n - 1) / 2) cells from the centre: with 200 wide cells and n = 2
// that is -100 and 100, with n = 5 it runs from -400 to 400.
TEST_F(PanelMeditaciones, TheRowIsCentredOnThePanelOneCellApart) {
    struct Caso {
        std::size_t n;
        std::vector<float> xs;
    };
    Abrir();
    AbrirTema(0);
    TemaMeditacion& t = Catalogo()[0];
    ASSERT_EQ(t.meditaciones.size(), 5u);
    // Set before SetearDatos, which takes the cell width from it, so the expected positions are
    // round numbers.
    meditaciones->tamPlantillaMeditacion.x = 200;
    // The counts go down, so for 2 and 1 the slot just past the new row was filled by the row
    // before, and the last check of the loop would find an item left behind.
    for (const Caso& k : {Caso{5, {-400, -200, 0, 200, 400}}, Caso{2, {-100, 100}}, Caso{1, {0}}}) {
        SCOPED_TRACE(k.n);
        t.meditaciones.resize(k.n);
        meditaciones->SetearDatos(&t);
        tb.step();
        EXPECT_EQ(meditaciones->anchoCelda, 200);
        ASSERT_EQ(meditaciones->meditacionesUI.size(), k.n);
        for (std::size_t i = 0; i < k.n; ++i) {
            Node& item = Nodo(RutaItem(int(i)));
            EXPECT_EQ(item.get<MeditacionUI>(), Item(i));
            EXPECT_EQ(item.rect.anchored_position, (Vec2{k.xs[i], 0}));
            EXPECT_EQ(Item(i)->numeral->content, std::to_string(i + 1));
            EXPECT_EQ(Item(i)->index, int(i));
        }
        // The previous row is gone.
        EXPECT_EQ(tb.engine.find(kRaiz + RutaItem(int(k.n))), nullptr);
    }
}

// The offer is the last open meditation whose predecessor is completed, or the first one if there
// is none. In the gap case, 1 qualifies through 0 and 3 through 2, while 2 fails because 1 is not
// done; the last that qualifies is 3.
TEST_F(PanelMeditaciones, OpensOnTheMeditationAfterTheLastCompletedWhenItIsOpen) {
    struct Caso {
        const char* nombre;
        std::vector<int> completadas, abiertas;
        int ofrecida;
    };
    const Caso casos[] = {
        {"nothing done", {}, {0}, 0},
        {"two done, the third open", {0, 1}, {0, 1, 2}, 2},
        {"two done, the third locked", {0, 1}, {0}, 0},
        // The rule takes the last open one after a completed one, even a done one.
        {"two done and open, the third locked", {0, 1}, {0, 1}, 1},
        {"three done, the fourth locked", {0, 1, 2}, {0, 1, 2}, 2},
        {"all done", {0, 1, 2, 3, 4}, {0, 1, 2, 3, 4}, 4},
        {"a gap before the last open one", {0, 2}, {0, 1, 2, 3}, 3},
    };
    Abrir();
    AbrirTema(0);
    TemaMeditacion& t = Catalogo()[0];
    for (const Caso& k : casos) {
        SCOPED_TRACE(k.nombre);
        Estados(t, k.completadas, k.abiertas);
        meditaciones->SetearDatos(&t);
        // Addresses are compared, not names: the selection must point into the catalogue itself,
        // so the vector must not be resized between SetearDatos and this line.
        EXPECT_EQ(MenuMeditaciones::meditacionSeleccionada, &t.meditaciones[k.ofrecida]);
        EXPECT_EQ(Resaltado(), k.ofrecida);
        EXPECT_EQ(Texto(kPanel + "Detalle/TituloMeditacion"), t.meditaciones[k.ofrecida].nombre);
    }
}

TEST_F(PanelMeditaciones, ItemsShowLockedOpenAndCompletedAndFollowPlayback) {
    Abrir();
    TemaMeditacion& t = Catalogo()[0];
    // Set before the theme is opened, so the row is built from these states.
    Estados(t, {0}, {0, 1});
    AbrirTema(0);
    // The number colour a locked item keeps is the template's own.
    Node* suelto = tb.engine.instantiate(kPlantillaMeditacion, &Nodo("PanelMeditaciones"));
    // Read from a spare copy that the panel has not filled in, since the items in the row may
    // already have been recoloured.
    const Color comoPlantilla = suelto->get<MeditacionUI>()->numeral->color;
    // The spare hangs from the panel's own node, so it is removed before the row is checked.
    suelto->destroy();

    struct Esperado {
        const Sprite* dibujo;
        Color numero;
    };
    // Checks only the first e.size() items, so a shorter list leaves the rest of the row
    // unchecked.
    auto comprobar = [&](const std::vector<Esperado>& e) {
        for (std::size_t i = 0; i < e.size(); ++i) {
            MeditacionUI* ui = Item(i);
            EXPECT_EQ(ui->fondo->sprite, *e[i].dibujo) << i;
            EXPECT_EQ(ui->numeral->color, e[i].numero) << i;
            EXPECT_EQ(ui->fondo->color, (Color{1, 1, 1, 1})) << i;
        }
    };
    // Used to the end of the test for its sprites and colour, so ActualizarMeditacionesUI has to
    // refresh the items in place and keep this one alive.
    MeditacionUI* u = Item(0);
    const Color blanco{1, 1, 1, 1};
    // If two of these looks were equal, the comparisons below could pass on an item in the wrong
    // state.
    ASSERT_NE(u->colorDesbloqueado, comoPlantilla);
    ASSERT_NE(u->actual, u->completo);
    ASSERT_NE(u->actual, u->bloqueado);
    comprobar({{&u->completo, blanco}, {&u->actual, u->colorDesbloqueado}, {&u->bloqueado, comoPlantilla}});
    EXPECT_EQ(Resaltado(), 1);

    // The second one is played to its end: it turns completed and the third
    // opens and is offered.
    t.meditaciones[1].setCompletado(true);
    t.meditaciones[2].setDesbloqueado(true);
    meditaciones->ActualizarMeditacionesUI();
    comprobar({{&u->completo, blanco},
               {&u->completo, blanco},
               {&u->actual, u->colorDesbloqueado},
               {&u->bloqueado, comoPlantilla}});
    EXPECT_EQ(Resaltado(), 2);
    EXPECT_EQ(MenuMeditaciones::meditacionSeleccionada, &t.meditaciones[2]);

    // The last one finished shows completed at once and stays selected.
    Estados(t, {0, 1, 2, 3, 4}, {0, 1, 2, 3, 4});
    meditaciones->ActualizarMeditacionesUI();
    EXPECT_EQ(Item(4)->fondo->sprite, u->completo);
    EXPECT_EQ(Resaltado(), 4);
}

// The unit changes just above a minute: 61 s reads "min." while exactly 60 s still reads "seg.".
// 754000 ms is 754 s, or 12 * 60 + 34, hence 12:34.
TEST_F(PanelMeditaciones, TheDetailGivesTheDurationOnceTheTrackIsLoaded) {
    struct Caso {
        int ms;
        std::string linea;
    };
    const Caso casos[] = {
        {754000, "\n\nDuración : 12:34 min."},
        {61000, "\n\nDuración : 01:01 min."},
        {60000, "\n\nDuración : 01:00 seg."},
        {45000, "\n\nDuración : 00:45 seg."},
    };
    Abrir();
    // Not on the device: no duration.
    AbrirTema(1);
    TemaMeditacion& t = Catalogo()[1];
    EXPECT_EQ(Texto(kDescripcion), t.meditaciones[0].descripcion);
    for (const Caso& k : casos) {
        SCOPED_TRACE(k.linea);
        // Lets go of the previous case's tracks before the files get a new duration.
        t.LiberarAudios();
        Descargado(t, k.ms);
        meditaciones->SetearDatos(&t);
        EXPECT_EQ(Texto(kDescripcion), t.meditaciones[0].descripcion + k.linea);
        // Selecting it again replaces the line instead of adding another.
        Tocar(RutaItem(1));
        // The highlighted item takes no taps, so the other one had to be selected before item 0
        // could be tapped again.
        Tocar(RutaItem(0));
        EXPECT_EQ(Texto(kDescripcion), t.meditaciones[0].descripcion + k.linea);
    }
}

// Before the download the button shows for locked meditations too, because it fetches the audio of
// the whole theme. Once the audio is here it would start playback, so it is hidden on a locked
// one.
TEST_F(PanelMeditaciones, TheActionDownloadsUntilTheAudioIsHereThenStartsOpenMeditations) {
    Abrir();
    TemaMeditacion& t = Catalogo()[0];
    AbrirTema(0);
    EXPECT_EQ(TextoBoton(), "Descargar");
    EXPECT_TRUE(Visible(kBoton));
    // A locked one still offers the download.
    Tocar(RutaItem(2));
    EXPECT_EQ(MenuMeditaciones::meditacionSeleccionada, &t.meditaciones[2]);
    EXPECT_EQ(Texto(kPanel + "Detalle/TituloMeditacion"), t.meditaciones[2].nombre);
    EXPECT_TRUE(Visible(kBoton));

    // The files are put in place while the theme is closed; opening it again makes the panel look
    // for them and change the button.
    Tocar(kPanel + "BtnRegresar");
    Deslizar();
    Descargado(t);
    AbrirTema(0);
    EXPECT_EQ(TextoBoton(), "Empezar");
    EXPECT_TRUE(Visible(kBoton));
    Tocar(RutaItem(2));
    // The third meditation is locked in the authored catalogue.
    EXPECT_FALSE(Visible(kBoton));
    Tocar(RutaItem(0));
    ASSERT_TRUE(Visible(kBoton));
    Tocar(kBoton);
    Deslizar();
    EXPECT_TRUE(Visible("Reproductor"));
    EXPECT_FALSE(Visible("PanelMeditaciones"));
    EXPECT_EQ(MenuMeditaciones::meditacionSeleccionada, &t.meditaciones[0]);
}

// A server that is not there is told apart from one that fails the
// download: the one needs starting, the other another try.
TEST_F(PanelMeditaciones, AFailedDownloadClosesTheDialogAndSaysWhy) {
    ServidorFijo roto([](const ServidorFijo::Peticion&) {
        return ServidorFijo::Respuesta{503, "text/plain", "mantenimiento"};
    });
    struct Caso {
        std::string servidor;
        const char* titulo;
        const char* descripcion;
    } casos[] = {{"http://127.0.0.1:" + std::to_string(PuertoCerrado()), "¡Sin conexión!",
                  "No se puede conectar con el servidor. Revise su conexión e inténtelo nuevamente."},
                 {roto.Base(), "¡Error en la descarga!", "Inténtelo nuevamente."}};
    Abrir();
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.servidor);
        // The addresses are replaced before the theme is opened, so the tap on the button asks
        // this case's server.
        for (Meditacion& m : Catalogo()[0].meditaciones) m.urlAudio = c.servidor + "/media/" + m.id + ".mp3";
        AbrirTema(0);
        Tocar(kBoton);
        EXPECT_TRUE(Visible(kPanel + "MenuDescarga"));
        // The transfer is real and ends some time after the tap, so the test waits for the message
        // instead of expecting it at once.
        ASSERT_TRUE(Hasta([&] { return Visible("MensajeErrorInternet"); }));
        EXPECT_FALSE(Visible(kPanel + "MenuDescarga"));
        EXPECT_EQ(Texto("MensajeErrorInternet/PopUp/Titulo"), c.titulo);
        EXPECT_EQ(Texto("MensajeErrorInternet/PopUp/Descripcion"), c.descripcion);
        EXPECT_EQ(TextoBoton(), "Descargar");
        Tocar("MensajeErrorInternet/PopUp/BtnAceptar");
        // Back to the list, from where the next case opens the theme afresh.
        Tocar(kPanel + "BtnRegresar");
        Deslizar();
    }

    // The app went on each time: the message closed and the way back worked.
    EXPECT_FALSE(Visible("MensajeErrorInternet"));
    EXPECT_TRUE(Visible("PanelTemas"));
}

// The client's word that the disk is full, for every request, as a file
// sink on a full disk gives it.
class ClienteSinEspacio : public HttpClient {
public:
    std::shared_ptr<HttpTransfer> start(HttpRequest request) override {
        auto t = std::make_shared<HttpTransfer>();
        HttpResult r;
        // This text is meant for the log, where the test below looks for its ending; the user gets
        // the dialog's own words.
        r.error = "cannot write " + request.file + ".part: No space left on device";
        r.no_space = true;
        // Posted instead of finished on the spot, so the result arrives after the caller has
        // received the transfer. The lambda's copy of `t` keeps it alive until then.
        engine().post([t, r] { t->finish(r); });
        return t;
    }
};

TEST_F(PanelMeditaciones, ADiskWithoutRoomIsToldApartFromANetworkFailure) {
    ClienteSinEspacio lleno;
    services().http = &lleno;
    Abrir();
    AbrirTema(0);
    Tocar(kBoton);
    ASSERT_TRUE(Hasta([&] { return Visible("MensajeErrorInternet"); }));
    EXPECT_FALSE(Visible(kPanel + "MenuDescarga"));
    EXPECT_EQ(Texto("MensajeErrorInternet/PopUp/Titulo"), "¡No hay espacio!");
    EXPECT_EQ(Texto("MensajeErrorInternet/PopUp/Descripcion"),
              "No hay espacio suficiente en el dispositivo. Libere espacio e inténtelo nuevamente.");
    EXPECT_EQ(TextoBoton(), "Descargar");
    // The system's own reason stays in the log.
    EXPECT_TRUE(std::any_of(Lineas().begin(), Lineas().end(),
                            [](const std::string& l) { return l.ends_with(".part: No space left on device"); }));
    // `lleno` is a local of this test, so the global service must point at the fixture's client
    // again before it is destroyed.
    services().http = &http;
}

// A server that sends its headers and then nothing holds the modal dialog,
// which covers the back button; its own button gives the download up.
TEST_F(PanelMeditaciones, AStalledDownloadIsGivenUpFromItsDialog) {
    const std::string base = ServidorLocal::Base();
    ASSERT_FALSE(base.empty());
    Abrir();
    TemaMeditacion& t = Catalogo()[0];
    for (Meditacion& m : t.meditaciones) m.urlAudio = base + "/test/media/test_corta_1.mp3?stall=60";
    AbrirTema(0);
    Tocar(kBoton);
    ASSERT_TRUE(Visible(kPanel + "MenuDescarga/BtnCancelar"));
    // Gives the transfer time to get under way, so that the cancel meets a download in progress.
    Durante(std::chrono::milliseconds(200));
    // The screen is kept awake while the download lasts, and the cancel has to hand it back to the
    // system's setting.
    EXPECT_EQ(tb.screen_sleep.mode, ScreenSleep::Mode::NeverSleep);

    Tocar(kPanel + "MenuDescarga/BtnCancelar");
    EXPECT_FALSE(Visible(kPanel + "MenuDescarga"));
    EXPECT_EQ(tb.screen_sleep.mode, ScreenSleep::Mode::SystemSetting);
    EXPECT_EQ(TextoBoton(), "Descargar");
    // No error follows the cancel, and the way back is open.
    Durante(std::chrono::milliseconds(300));
    EXPECT_FALSE(Visible("MensajeErrorInternet"));
    // Nothing may stay in the data folder after a cancel, not even a partial file.
    EXPECT_TRUE(CarpetaDatos::Nombres(carpeta.datos).empty());
    Tocar(kPanel + "BtnRegresar");
    Deslizar();
    EXPECT_TRUE(Visible("PanelTemas"));
}

// What an older version stored (a page saved as an .mp3) would never play
// and never be fetched again.
TEST_F(PanelMeditaciones, ACachedFileThatWillNotOpenGoesAndTheDownloadIsOfferedAgain) {
    Abrir();
    TemaMeditacion& t = Catalogo()[0];
    Descargado(t);
    const std::string danado = t.meditaciones[1].nombreAudioFile();
    // Marked before the theme is opened, because opening is what loads the tracks.
    tb.music.set_unreadable(danado);
    AbrirTema(0);
    ASSERT_TRUE(Visible("MensajeErrorInternet"));
    EXPECT_EQ(Texto("MensajeErrorInternet/PopUp/Titulo"), "¡Audio dañado!");
    EXPECT_EQ(Texto("MensajeErrorInternet/PopUp/Descripcion"),
              "No se pudo abrir un audio de este tema. Descárguelo nuevamente.");
    EXPECT_EQ(TextoBoton(), "Descargar");
    // Only the damaged file goes. Its remembered address is cleared with it, so it no longer
    // counts as fetched, while the sound files stay and need no second download.
    EXPECT_FALSE(fs::exists(carpeta.datos / danado));
    EXPECT_EQ(t.meditaciones[1].urlAudioAnterior(), "");
    EXPECT_TRUE(fs::exists(carpeta.datos / t.meditaciones[0].nombreAudioFile()));
}

// A page answered with 200 for a meditation is no download.
TEST_F(PanelMeditaciones, AnAnswerThatIsNoAudioFailsTheDownload) {
    ServidorFijo pagina([](const ServidorFijo::Peticion&) {
        return ServidorFijo::Respuesta{200, "text/html; charset=utf-8", "<html><body>Mantenimiento</body></html>"};
    });
    Abrir();
    TemaMeditacion& t = Catalogo()[0];
    for (Meditacion& m : t.meditaciones) m.urlAudio = pagina.Base() + "/media/1.mp3";
    AbrirTema(0);
    Tocar(kBoton);
    ASSERT_TRUE(Hasta([&] { return Visible("MensajeErrorInternet"); }));
    EXPECT_EQ(Texto("MensajeErrorInternet/PopUp/Titulo"), "¡Error en la descarga!");
    EXPECT_EQ(TextoBoton(), "Descargar");
    // The page's body must not be left behind under a meditation's file name.
    EXPECT_TRUE(CarpetaDatos::Nombres(carpeta.datos).empty());
    // The count is used as a yes or no: one such line or several will do.
    EXPECT_TRUE(std::count(Lineas().begin(), Lineas().end(), "Motivo: la respuesta no es audio (text/html; charset=utf-8)"));
}

TEST_F(PanelMeditaciones, AnAcceptedDownloadOffersTheFirstMeditationToStart) {
    const std::string base = ServidorLocal::Base();
    ASSERT_FALSE(base.empty());
    Abrir();
    TemaMeditacion& t = Catalogo()[1];
    for (std::size_t i = 0; i < t.meditaciones.size(); ++i)
        t.meditaciones[i].urlAudio = base + "/media/test_corta_" + std::to_string(i % 3 + 1) + ".mp3";
    // The third is offered: it is open and the second is done. The fourth is open too, but the
    // third is not done.
    Estados(t, {0, 1}, {0, 1, 2, 3});
    AbrirTema(1);
    EXPECT_EQ(Resaltado(), 2);
    Tocar(kBoton);
    // The accept button shows once the download has ended, so waiting for it is waiting for the
    // files.
    ASSERT_TRUE(Hasta([&] { return Visible(kPanel + "MenuDescarga/BtnAceptar"); }));
    Tocar(kPanel + "MenuDescarga/BtnAceptar");
    EXPECT_FALSE(Visible(kPanel + "MenuDescarga"));
    EXPECT_EQ(TextoBoton(), "Empezar");
    // Accepting moves the offer from the third meditation to the first, though the completed and
    // open flags have not changed.
    EXPECT_EQ(Resaltado(), 0);
    EXPECT_EQ(MenuMeditaciones::meditacionSeleccionada, &t.meditaciones[0]);
    // The tracks came in loaded (the testing player makes each a minute).
    EXPECT_EQ(Texto(kDescripcion), t.meditaciones[0].descripcion + "\n\nDuración : 01:00 seg.");
}

TEST_F(PanelMeditaciones, AMergeWhileAThemeIsOpenMovesThePanelToTheNewRecords) {
    struct Caso {
        int meditaciones;
        int seleccionada;  // after the merge
    };
    // The same count keeps the selected place; another count rebuilds the row.
    for (const Caso& k : {Caso{5, 2}, Caso{3, 0}}) {
        SCOPED_TRACE(k.meditaciones);
        // The merge of the previous case changed the catalogue, so each case starts again from the
        // authored one.
        DatosJuego::ReiniciarCache();
        Abrir();
        AbrirTema(0);
        Tocar(RutaItem(2));
        DatosJuego::ActualizarDataMeditaciones(lista_temas::Lista(6, k.meditaciones).dump());
        tb.step();
        // Taken only after the merge, which puts new records in place; a reference or pointer from
        // before it could be left dangling.
        std::vector<Meditacion>& m = Catalogo()[0].meditaciones;
        ASSERT_EQ(meditaciones->meditacionesUI.size(), m.size());
        for (std::size_t i = 0; i < m.size(); ++i) EXPECT_EQ(Item(i)->meditacion, &m[i]);
        // With three meditations the old place, index 2, would still exist, yet the selection
        // returns to 0: a change of count is enough to start over.
        EXPECT_EQ(MenuMeditaciones::meditacionSeleccionada, &m[k.seleccionada]);
        EXPECT_EQ(Texto(kPanel + "Detalle/TituloMeditacion"), m[k.seleccionada].nombre);
        EXPECT_EQ(Texto(kPanel + "Cabecera/Titulo"), Catalogo()[0].titulo);
        Tocar(kPanel + "BtnRegresar");
        Deslizar();
    }
}

// The value is clamped to 0..1 first and halved afterwards, and only for a locked item's
// background: 1.5 becomes 1 and then 0.5, not 0.75. The numeral takes the clamped value whole,
// locked or not.
TEST_F(PanelMeditaciones, FadingClampsAndKeepsLockedItemsAtHalf) {
    struct Caso {
        float a, esperado;
    };
    Abrir();
    AbrirTema(0);
    MeditacionUI* abierta = Item(0);
    MeditacionUI* cerrada = Item(1);
    // Read before the first fade, as the red, green and blue that must survive all of them.
    const Color numero = cerrada->numeral->color;
    // The same two items go through all the cases, so each call has to set the alpha outright:
    // multiplying would leave 0.4 after the second case, not 1.
    for (const Caso& k : {Caso{0.4f, 0.4f}, Caso{1.5f, 1}, Caso{-1, 0}}) {
        SCOPED_TRACE(k.a);
        abierta->SetearAlpha(k.a);
        cerrada->SetearAlpha(k.a);
        EXPECT_FLOAT_EQ(abierta->numeral->color.a, k.esperado);
        EXPECT_FLOAT_EQ(abierta->fondo->color.a, k.esperado);
        EXPECT_FLOAT_EQ(cerrada->fondo->color.a, k.esperado * 0.5f);
        EXPECT_EQ(cerrada->numeral->color, (Color{numero.r, numero.g, numero.b, k.esperado}));
        EXPECT_EQ(cerrada->fondo->color.r, 1);
    }
}

}  // namespace
