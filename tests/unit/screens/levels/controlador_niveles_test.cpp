/*
 * Opens the levels screen on the testing backend and checks the ladder of twenty markers, the
 * progress pop-up, the scrolling and the sync of the level rewards from a server. A test usually
 * writes the process-wide level table first, or stores a list in the preferences, and then opens
 * the screen, which marks the current level and asks for a new list when the network is reachable.
 * Taps and drags go through the engine's pointer input, so covered or clipped markers are noticed.
 * Table rows and markers count from zero, while titles and the server's level numbers count from
 * one. Because the table outlives a screen and a test, the fixture resets it at both ends.
 */
#include "screens/levels/controlador_niveles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/pantallas.h"
#include "catalogue/carpeta_datos.h"
#include "net/entorno_red.h"
#include "net/servidor_fijo.h"
#include "net/servidor_local.h"
#include "platform/engine/engine.h"
#include "platform/engine/image.h"
#include "platform/engine/node.h"
#include "platform/engine/scroll_view.h"
#include "platform/engine/text.h"
#include "platform/json.h"
#include "screens/levels/nivel_ui.h"
#include "state/datos_juego.h"

using namespace platform;
using namespace std::chrono_literals;

namespace {

const std::string kRaiz = "Niveles";
// The preference that holds the level list as JSON text. Tests seed it before the table is first
// read, and watch it to learn that an answer has been stored.
const std::string kClave = "VLM_DataNiveles";
const std::string kPopUp = "MensajeNivel/PopUp/";

// Twenty ascending thresholds with row 3 at 600 and row 4 at 1000.
std::vector<int> Umbrales() {
    // After row 4 the steps are 500, so row 10 needs 4000, row 18 needs 8000 and row 19, the last,
    // needs 8500.
    std::vector<int> u = {0, 100, 300, 600, 1000};
    while (u.size() < 20) u.push_back(u.back() + 500);
    return u;
}

// A level list of `filas` rows paying `plumas(r)`, as the server sends it.
std::string Lista(int filas, int (*plumas)(int)) {
    // The row passed to plumas counts from zero while the level written counts from one. The
    // parameter is a plain function pointer, so a lambda given here can't capture anything.
    OrderedJson l = OrderedJson::array();
    for (int r = 0; r < filas; ++r) l.push_back({{"level", r + 1}, {"feather", plumas(r)}});
    return l.dump();
}

// The levels screen as the app builds it, on the testing backend with the
// real HTTP client and a fresh data folder. Without a reason to sync, the
// device has no network.
class PantallaNiveles : public EntornoRed {
protected:
    void SetUp() override {
        EntornoRed::SetUp();
        DatosJuego::ReiniciarCache();
        RegistrarPantallas(tb.engine);
        // Off by default so that opening the screen sends nothing. A test of the sync must turn it
        // on before Abrir, since the request is made as the screen starts.
        tb.system.reachable = false;
    }
    void TearDown() override {
        DatosJuego::ReiniciarCache();
        EntornoRed::TearDown();
    }

    // The table as held for the process, with its thresholds replaced and
    // the reached flags following `experiencia`.
    void Tabla(const std::vector<int>& umbrales, int experiencia) {
        tb.preferences.set_int("Experiencia", experiencia);
        // A reference to the live table, so the edits below reach the screen without touching the
        // stored list. Resetting the cache afterwards would discard them, which is why the tests
        // reset first and call this second.
        std::vector<Nivel>& filas = DatosJuego::dataNiveles().niveles;
        filas.assign(umbrales.size(), Nivel{});
        for (std::size_t r = 0; r < umbrales.size(); ++r) {
            filas[r].expNecesaria = umbrales[r];
            // Row r pays r + 1 feathers, a different number for each row, so the reward shown in
            // the pop-up tells which row it was read from.
            filas[r].numPlumasRecompenza = int(r) + 1;
            filas[r].alcanzado = experiencia >= umbrales[r];
        }
    }

    void Abrir(int ancho = 1080, int alto = 1920) {
        // The size is set before loading so that the layout and the opening scroll position are
        // worked out for it.
        tb.engine.set_screen_size(ancho, alto);
        tb.engine.load_screen(kRaiz);
        tb.step();
        // Looked up again after a load, because a pointer from an earlier visit belongs to a
        // screen that has been replaced.
        c = tb.engine.find(kRaiz)->get<ControladorNiveles>();
        ASSERT_NE(c, nullptr);
    }
    Node& Nodo(const std::string& ruta) {
        Node* n = tb.engine.find(kRaiz + "/" + ruta);
        // The failure is recorded without stopping the test, and the screen root stands in so that
        // the returned reference is bound to a real node.
        if (!n) ADD_FAILURE() << "no node " << ruta;
        return n ? *n : tb.engine.screen_root();
    }
    static std::string Marcador(int i) { return "Scroll/Contenedor/Nivel" + std::to_string(i); }
    NivelUI& Ui(int i) { return *Nodo(Marcador(i)).get<NivelUI>(); }
    std::string Texto(const std::string& ruta) { return Nodo(ruta).get<Text>()->content; }
    bool Visible(const std::string& ruta) { return Nodo(ruta).active_in_hierarchy(); }

    // A press and release at the node's centre, which must reach the node
    // itself (not the veil, nor a marker clipped off the view).
    void Tap(const std::string& ruta) {
        Node& objetivo = Nodo(ruta);
        Vec2 px = tb.engine.canvas_to_pixel(objetivo.canvas_position());
        // The hit may land on a child such as the number's text, so the loop climbs the parents
        // until it meets the target. Reaching null means something else is on top, and the press
        // is not sent.
        const Node* n = tb.engine.hit_test(px);
        while (n && n != &objetivo) n = n->parent();
        ASSERT_EQ(n, &objetivo) << ruta << " is covered or off the view";
        tb.engine.pointer_down(px);
        tb.engine.pointer_up(px);
        tb.step();
    }
    // A finger drag of `dy` pixels down the screen (up when negative) in the view.
    void Arrastrar(float dy) {
        Vec2 px = tb.engine.canvas_to_pixel(Nodo("Scroll").canvas_position());
        tb.engine.pointer_down(px);
        tb.step();
        // Ten moves with a frame after each let the view follow the finger as it would on a
        // device. With dy = 576 the finger advances 57.6 pixels a frame.
        for (int k = 1; k <= 10; ++k) {
            tb.engine.pointer_move({px.x, px.y + dy * float(k) / 10});
            tb.step();
        }
        tb.engine.pointer_up({px.x, px.y + dy});
        tb.step();
    }
    // Whether the marker's centre lies inside the scroll view.
    bool EnVista(int i) {
        Node& vista = Nodo("Scroll");
        const float mitad = vista.size().y / 2;
        // Measured from the centre of the view in canvas units, so half the view's height is the
        // limit in both directions. Only the centre has to be inside; the marker's edge may be cut
        // off.
        const float y = Nodo(Marcador(i)).canvas_position().y - vista.canvas_position().y;
        return y > -mitad && y < mitad;
    }
    // Opens marker i's pop-up with a real tap, scrolling it into view first.
    void Tocar(int i) {
        auto& vista = *Nodo("Scroll").get<ScrollView>();
        // The distance that would bring the marker to the middle: a marker at y = -200 relative to
        // the view gives dy = 200. The clamp then pulls the content back near the ends, where the
        // marker stays off centre but can still be tapped.
        const float dy = vista.node().canvas_position().y - Nodo(Marcador(i)).canvas_position().y;
        vista.content->rect.anchored_position.y += dy;
        vista.clamp();
        Tap(Marcador(i));
    }
    void Cerrar() { Tap(kPopUp + "BtnAceptar"); }
    std::string Avance() {
        const std::string d = Texto(kPopUp + "Descripcion");
        const std::string inicio = "Avance:\n";
        const std::string fin = "%\n\nSigue meditando para desbloquear nuevos niveles";
        // The size is checked before the comparison with the ending because the subtraction is
        // unsigned: a short text would wrap to a huge position and compare would throw.
        if (d.rfind(inicio, 0) != 0 || d.size() < inicio.size() + fin.size() ||
            d.compare(d.size() - fin.size(), fin.size(), fin) != 0) {
            ADD_FAILURE() << "unexpected description: " << d;
            return "";
        }
        return d.substr(inicio.size(), d.size() - inicio.size() - fin.size());
    }
    int Marcados() {
        int n = 0;
        for (int i = 0; i < 20; ++i) {
            const bool sel = Visible(Marcador(i) + "/Seleccion");
            // The highlight and the angel must agree on each marker, so counting the highlight
            // alone is enough for both.
            EXPECT_EQ(sel, Visible(Marcador(i) + "/Angel")) << i;
            n += sel;
        }
        return n;
    }
    bool LogContiene(const std::string& linea) {
        return std::find(Lineas().begin(), Lineas().end(), linea) != Lineas().end();
    }

    // A server answering every request with `cuerpo`, counting them.
    std::unique_ptr<ServidorFijo> Servidor(std::string cuerpo) {
        auto s = std::make_unique<ServidorFijo>([this, cuerpo](const ServidorFijo::Peticion& p) {
            // The path is stored before the counter rises, so a test that has seen the count reach
            // n finds n paths in the list.
            rutas.push_back(p.ruta);
            ++peticiones;
            return ServidorFijo::Respuesta{200, "application/json", cuerpo};
        });
        // The screen reads its host from the settings, so this has to run before Abrir. The caller
        // must keep the returned pointer, since letting it go ends the server.
        services().settings.api_host = s->Base();
        return s;
    }
    std::vector<int> Recompensas() {
        // A copy, so a list taken before the sync keeps its values and can be compared with the
        // table afterwards.
        std::vector<int> r;
        for (const Nivel& n : DatosJuego::dataNiveles().niveles) r.push_back(n.numPlumasRecompenza);
        return r;
    }

    CarpetaDatos carpeta;
    ControladorNiveles* c = nullptr;
    // Atomic because it is raised while the server answers and read by the test that waits for it.
    std::atomic<int> peticiones{0};
    std::vector<std::string> rutas;
};

// ---- numbering and marking -----------------------------------------------------------

TEST_F(PantallaNiveles, MarkersAreNumberedAndExactlyTheCurrentOneCarriesHighlightAndAngel) {
    // On and around the thresholds: 0 and 99 are row 0, 100 is row 1 because equality counts as
    // reached, 700 is row 3, 1000 is row 4, and 20000 stays on row 19.
    for (int exp : {0, 99, 100, 700, 1000, 20000}) {
        SCOPED_TRACE(exp);
        Lineas().clear();
        DatosJuego::ReiniciarCache();
        Tabla(Umbrales(), exp);
        Abrir();
        const int actual = DatosJuego::ObtenerNivel();
        for (int i = 0; i < 20; ++i) EXPECT_EQ(Texto(Marcador(i) + "/TxtNumero"), std::to_string(i + 1));
        EXPECT_EQ(Marcados(), 1);
        EXPECT_TRUE(Visible(Marcador(actual) + "/Angel"));
        EXPECT_TRUE(LogContiene("Nivel Actual " + std::to_string(actual)));
        // Reached levels and the ones ahead read apart at a glance.
        for (int i = 0; i < 20; ++i) {
            const bool alcanzado = i <= actual;
            EXPECT_EQ(Visible(Marcador(i) + "/Candado"), !alcanzado) << i;
            EXPECT_EQ(Ui(i).imgBase->sprite, alcanzado ? Ui(i).baseAlcanzado : Ui(i).baseBloqueado) << i;
        }
        // The view opens on the current level.
        EXPECT_TRUE(EnVista(actual));
    }
}

TEST_F(PantallaNiveles, BelowTheFirstThresholdTheFirstLevelIsMarkedAndNothingIsReached) {
    std::vector<int> u = Umbrales();
    u[0] = 50;
    Tabla(u, 10);
    // With 10 points and a first threshold of 50 no row is reached, which is reported as -1. The
    // screen logs that value as it is but marks row 0, so there is always one marker to start from
    // in a table like this.
    ASSERT_EQ(DatosJuego::ObtenerNivel(), -1);
    Abrir();
    EXPECT_TRUE(LogContiene("Nivel Actual -1"));
    EXPECT_EQ(Marcados(), 1);
    EXPECT_TRUE(Visible(Marcador(0) + "/Seleccion"));
    Tocar(0);
    EXPECT_EQ(Texto(kPopUp + "Titulo"), "Nivel 1");
    EXPECT_EQ(Avance(), "0");
    EXPECT_TRUE(Visible(kPopUp + "Candado"));
}

TEST_F(PantallaNiveles, ATableLongerThanTheLadderNeverReachesPastTheLastMarker) {
    std::vector<int> u = Umbrales();
    while (u.size() < 25) u.push_back(u.back() + 500);
    // Row 22 needs 10000 and is the current level, three places past marker 19. No marker takes
    // the highlight in its stead.
    Tabla(u, u[22]);
    Abrir();
    EXPECT_EQ(Marcados(), 0);
    EXPECT_TRUE(LogContiene("Nivel Actual 22"));
    // And a table shorter than the ladder: its extra markers open nothing.
    DatosJuego::ReiniciarCache();
    // Three rows for twenty markers: 150 points fall on row 1, and marker 5 has no row behind it.
    // It shows its padlock and its tap is ignored rather than reading past the table.
    Tabla({0, 100, 300}, 150);
    Abrir();
    EXPECT_EQ(Marcados(), 1);
    EXPECT_TRUE(Visible(Marcador(1) + "/Seleccion"));
    EXPECT_TRUE(Visible(Marcador(5) + "/Candado"));
    Tocar(5);
    EXPECT_FALSE(Visible("MensajeNivel"));
}

// ---- the pop-up ----------------------------------------------------------------------

TEST_F(PantallaNiveles, EachMarkerOpensItsOwnLevel) {
    Tabla(Umbrales(), 700);
    Abrir();
    for (int i = 0; i < 20; ++i) {
        SCOPED_TRACE(i);
        Tocar(i);
        ASSERT_TRUE(Visible("MensajeNivel"));
        EXPECT_EQ(Texto(kPopUp + "Titulo"), "Nivel " + std::to_string(i + 1));
        EXPECT_EQ(Texto(kPopUp + "Plumas/NumPlumas"), "+" + std::to_string(i + 1));
        // The pop-up covers the ladder, so it has to be closed before the next marker can receive
        // its tap.
        Cerrar();
        EXPECT_FALSE(Visible("MensajeNivel"));
    }
}

TEST_F(PantallaNiveles, TheFullDescriptionHasItsLineBreaks) {
    Tabla(Umbrales(), 700);
    Abrir();
    Tocar(3);
    EXPECT_EQ(Texto(kPopUp + "Titulo"), "Nivel 4");
    EXPECT_EQ(Texto(kPopUp + "Descripcion"), "Avance:\n70%\n\nSigue meditando para desbloquear nuevos niveles");
}

// One pop-up to check: indice is the row counted from zero, avance the number expected before the
// percent sign, and candado whether the padlock shows.
struct CasoAvance {
    const char* nombre;
    std::vector<int> umbrales;
    int experiencia;
    int indice;
    const char* avance;
    bool candado;
};

// GoogleTest finds this through the argument's namespace and prints the case name in place of the
// raw bytes of the struct.
void PrintTo(const CasoAvance& k, std::ostream* os) { *os << k.nombre; }

class AvanceNivel : public PantallaNiveles, public ::testing::WithParamInterface<CasoAvance> {};

TEST_P(AvanceNivel, PopUpShowsProgressAndPadlock) {
    const CasoAvance& k = GetParam();
    Tabla(k.umbrales, k.experiencia);
    Abrir();
    Tocar(k.indice);
    EXPECT_EQ(Texto(kPopUp + "Titulo"), "Nivel " + std::to_string(k.indice + 1));
    EXPECT_EQ(Avance(), k.avance);
    EXPECT_EQ(Visible(kPopUp + "Candado"), k.candado);
    EXPECT_EQ(Texto(kPopUp + "Plumas/NumPlumas"), "+" + std::to_string(k.indice + 1));
}

std::vector<int> ConSiguienteEnCero() {
    std::vector<int> u = Umbrales();
    // With row 1 at zero, the share of row 0 would be a division by zero. The case expects a full
    // 100 and no padlock.
    u[1] = 0;
    return u;
}
std::vector<int> Mitades() {
    std::vector<int> u = Umbrales();
    u[1] = 200;
    u[2] = 300;
    return u;
}

// The expected numbers come from experience over the next row's threshold: 8001 of 8500 is 94.13,
// shown as 94. A row below the current one shows 100 and one above shows 0, so the last row shows
// 0 with 8499 points although it is one short.
INSTANTIATE_TEST_SUITE_P(Casos, AvanceNivel,
                         ::testing::Values(
                             // 700 of the next row's 1000, counted from zero.
                             CasoAvance{"Actual", Umbrales(), 700, 3, "70", false},
                             CasoAvance{"PorDebajo", Umbrales(), 700, 2, "100", false},
                             CasoAvance{"PorEncima", Umbrales(), 700, 4, "0", true},
                             CasoAvance{"SiguienteEnCero", ConSiguienteEnCero(), 0, 0, "100", false},
                             // 125 of 200: half a point rounds up.
                             CasoAvance{"MedioPuntoHaciaArriba", Mitades(), 125, 0, "63", false},
                             CasoAvance{"UltimoAlcanzado", Umbrales(), Umbrales().back(), 19, "100", false},
                             CasoAvance{"UltimoMuyPorEncima", Umbrales(), 1000000, 19, "100", false},
                             CasoAvance{"UltimoPendiente", Umbrales(), Umbrales().back() - 1, 19, "0", true},
                             CasoAvance{"PenultimoActual", Umbrales(), Umbrales()[18] + 1, 18, "94", false}),
                         [](const ::testing::TestParamInfo<CasoAvance>& i) { return std::string(i.param.nombre); });

TEST_F(PantallaNiveles, TheLastRowMeasuresAgainstItsOwnThreshold) {
    Tabla(Umbrales(), Umbrales().back() - 1);
    // Not reached: the share of its own threshold, then nothing shown for a
    // level above the current one.
    EXPECT_EQ(ControladorNiveles::ProgresoNivel(19), 0.0f);
    // Only the stored experience changes here; the reached flag written by Tabla stays false. The
    // result still jumps from 0 to 100, so progress follows the experience.
    tb.preferences.set_int("Experiencia", Umbrales().back());
    EXPECT_EQ(ControladorNiveles::ProgresoNivel(19), 100.0f);
    // Out of the table: nothing, and no row read.
    EXPECT_EQ(ControladorNiveles::ProgresoNivel(20), 0.0f);
    EXPECT_EQ(ControladorNiveles::ProgresoNivel(-1), 0.0f);
}

TEST_F(PantallaNiveles, BackGoesToTheMainMenu) {
    Abrir();
    Tap("BtnRegresar");
    tb.step();
    EXPECT_EQ(tb.engine.current_screen(), "MainMenu");
}

// ---- the ladder scrolls --------------------------------------------------------------

TEST_F(PantallaNiveles, TheLadderOpensOnTheCurrentLevelAndDragsBothWays) {
    // Two aspect ratios, 9:16 and a taller one, because the visible height of the ladder differs.
    // Row 10 sits in the middle, leaving room to scroll both ways.
    for (Vec2 tam : {Vec2{540, 960}, Vec2{1080, 2340}}) {
        SCOPED_TRACE(tam.y);
        DatosJuego::ReiniciarCache();
        Tabla(Umbrales(), Umbrales()[10]);
        Abrir(int(tam.x), int(tam.y));
        EXPECT_TRUE(EnVista(10));
        EXPECT_FALSE(EnVista(0));
        EXPECT_FALSE(EnVista(19));
        auto& vista = *Nodo("Scroll").get<ScrollView>();
        const float antes = vista.normalized_position().y;
        // The road follows the finger: pulled down, it brings the higher levels in.
        Arrastrar(tam.y * 0.6f);
        EXPECT_GT(vista.normalized_position().y, antes);
        // Five screen heights go well past the end, so the exact 1 shows that the position is held
        // at the limit. The drag back is twice as long, to reach the other end from the top.
        Arrastrar(tam.y * 5);
        EXPECT_EQ(vista.normalized_position().y, 1.0f);
        EXPECT_TRUE(EnVista(19));
        Arrastrar(-tam.y * 10);
        EXPECT_EQ(vista.normalized_position().y, 0.0f);
        EXPECT_TRUE(EnVista(0));
        // A drag is no tap: no pop-up opened on the way.
        EXPECT_FALSE(Visible("MensajeNivel"));
    }
}

TEST_F(PantallaNiveles, TheMouseWheelClimbsAndDescendsTheLadder) {
    Tabla(Umbrales(), Umbrales()[10]);
    Abrir();
    auto& vista = *Nodo("Scroll").get<ScrollView>();
    const Vec2 px = tb.engine.canvas_to_pixel(Nodo("Scroll").canvas_position());
    const float antes = vista.normalized_position().y;
    // Away from the user: the higher levels come down into view.
    tb.engine.pointer_scroll(px, 1);
    tb.step();
    EXPECT_GT(vista.normalized_position().y, antes);
    // Sixty notches overshoot the ladder, and the position stops at exactly 1; the same number the
    // other way stops at 0.
    tb.engine.pointer_scroll(px, 60);
    tb.step();
    EXPECT_EQ(vista.normalized_position().y, 1.0f);
    EXPECT_TRUE(EnVista(19));
    tb.engine.pointer_scroll(px, -60);
    tb.step();
    EXPECT_EQ(vista.normalized_position().y, 0.0f);
    EXPECT_TRUE(EnVista(0));
}

// ---- the level sync ------------------------------------------------------------------

TEST_F(PantallaNiveles, WithoutNetworkThereIsNoRequestAndTheTableStays) {
    // The server is up and would answer, so a count of zero comes from the missing network alone.
    auto servidor = Servidor(R"({"data":[]})");
    tb.preferences.set_string(kClave, "anterior");
    const std::vector<int> antes = Recompensas();
    Abrir();
    Durante(300ms);
    EXPECT_EQ(peticiones, 0);
    EXPECT_EQ(tb.preferences.get_string(kClave, ""), "anterior");
    EXPECT_EQ(Recompensas(), antes);
}

TEST_F(PantallaNiveles, TheServersLevelListIsStoredWithoutItsEnvelope) {
    services().settings.api_host = ServidorLocal::Base();
    tb.system.reachable = true;
    std::ifstream in(tb.resources.file_path("server/level.json"));
    std::stringstream s;
    s << in.rdbuf();
    // Parsing and dumping gives the file the same spacing and member order as the stored text, so
    // the two can be compared as strings.
    const std::string esperado = Json::parse(s.str()).dump();
    Abrir();
    ASSERT_TRUE(Hasta([&] { return !tb.preferences.get_string(kClave, "").empty(); }));
    EXPECT_EQ(tb.preferences.get_string(kClave, ""), esperado);
}

TEST_F(PantallaNiveles, ANewListChangesTheRewardsEvenAfterTheScreenWasLeft) {
    // Row 3 pays 7 and the others pay 40 + r, so row 19 pays 59. Neither matches the r + 1 of
    // Tabla, and the extra members around the list must not be stored.
    OrderedJson sobre = {{"status", "ok"},
                         {"data", OrderedJson::parse(Lista(20, [](int r) { return r == 3 ? 7 : 40 + r; }))},
                         {"pagina", 1}};
    auto servidor = Servidor(sobre.dump(2));
    tb.system.reachable = true;
    Abrir();
    // Gone before the answer comes.
    tb.engine.load_screen("MainMenu");
    // The stored text is the sign that the answer was handled, since the screen that asked for it
    // has already been replaced.
    ASSERT_TRUE(Hasta([&] { return !tb.preferences.get_string(kClave, "").empty(); }));
    EXPECT_EQ(rutas.at(0), "/api/level");
    // Stored from the parse, members in the reader's order.
    EXPECT_EQ(tb.preferences.get_string(kClave, ""), Json::parse(sobre["data"].dump()).dump());
    EXPECT_EQ(Recompensas().at(3), 7);
    EXPECT_EQ(Recompensas().at(19), 59);
    // The next visit reads it; this one asks again.
    Abrir();
    Tocar(3);
    EXPECT_EQ(Texto(kPopUp + "Plumas/NumPlumas"), "+7");
    EXPECT_TRUE(Hasta([&] { return peticiones == 2; }));
}

TEST_F(PantallaNiveles, AnAnswerThatIsNoUsableLevelListChangesNothing) {
    const std::string corta = Lista(19, [](int) { return 3; });
    const std::string negativa = Lista(20, [](int) { return -1000; });
    OrderedJson malaFila = OrderedJson::parse(Lista(20, [](int) { return 3; }));
    malaFila[7]["feather"] = "siete";
    // An empty linea means that no particular log line is required for that body.
    struct Caso {
        std::string cuerpo;
        std::string linea;
    } casos[] = {
        {"ERROR", ""},
        {"<html>", "Respuesta de niveles sin lista \"data\""},
        {"[1, 2]", "Respuesta de niveles sin lista \"data\""},
        {R"({"status":"error","error":"nada"})", "Respuesta de niveles sin lista \"data\""},
        {R"({"data":{"feather":3}})", "Respuesta de niveles sin lista \"data\""},
        {R"({"data":[]})", "Lista de niveles vacía: se queda la anterior"},
        {R"({"data":)" + corta + "}", "Lista de niveles que no se puede convertir: se queda la anterior"},
        {R"({"data":)" + malaFila.dump() + "}", "Lista de niveles que no se puede convertir: se queda la anterior"},
        {R"({"data":)" + negativa + "}", "Lista de niveles que no se puede convertir: se queda la anterior"},
        // Nested deeper than any list is, refused before anything recursive
        // touches it.
        {R"({"data":)" + std::string(100000, '[') + std::string(100000, ']') + "}",
         "Lista de niveles rechazada: anidada a más de 32 niveles"},
    };
    tb.system.reachable = true;
    const std::string buena = Lista(20, [](int r) { return 100 + r; });
    for (const Caso& k : casos) {
        SCOPED_TRACE(k.cuerpo);
        // The cache is reset before the good list is stored, so the next read builds the table
        // from it. The check on row 5, which pays 105, proves this before the bad answer arrives.
        DatosJuego::ReiniciarCache();
        tb.preferences.set_string(kClave, buena);
        const std::vector<int> antes = Recompensas();
        ASSERT_EQ(antes.at(5), 105);
        Lineas().clear();
        peticiones = 0;
        auto servidor = Servidor(k.cuerpo);
        Abrir();
        ASSERT_TRUE(Hasta([&] { return peticiones == 1; }));
        // The request counts as received before its answer is processed, so the test waits longer
        // before checking that nothing changed.
        Durante(200ms);
        EXPECT_EQ(tb.preferences.get_string(kClave, ""), buena);
        EXPECT_EQ(Recompensas(), antes);
        if (!k.linea.empty()) {
            EXPECT_TRUE(LogContiene(k.linea));
        }
    }
}

TEST_F(PantallaNiveles, AFailedRequestLeavesTheTableAsStored) {
    tb.system.reachable = true;
    const std::string buena = Lista(20, [](int r) { return 100 + r; });
    tb.preferences.set_string(kClave, buena);
    // A port nobody listens on makes the connection fail at once, unlike the earlier cases, where
    // an answer does arrive.
    services().settings.api_host = "http://127.0.0.1:" + std::to_string(PuertoCerrado());
    const std::vector<int> antes = Recompensas();
    Abrir();
    Durante(300ms);
    EXPECT_EQ(tb.preferences.get_string(kClave, ""), buena);
    EXPECT_EQ(Recompensas(), antes);
    Tocar(2);
    EXPECT_EQ(Texto(kPopUp + "Plumas/NumPlumas"), "+102");
}

}  // namespace
