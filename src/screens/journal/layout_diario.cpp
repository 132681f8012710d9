/*
 * Builds the journal's node tree and hands the controller pointers to the parts it will fill.
 * Labels with changing content are created empty, and the controller writes them in start(), so
 * every pointer has to be set before then. The blocks hang from the top of the screen, and each
 * one's y is worked out from the height of the block above, so changing a height moves everything
 * below it. Button callbacks hold a reference to the controller, which lives on the root node.
 */
#include "screens/journal/layout_diario.h"

#include <string>

#include "platform/engine/button.h"
#include "platform/engine/image.h"
#include "platform/engine/node.h"
#include "platform/engine/text.h"
#include "screens/journal/controlador_diario.h"
#include "ui/estilo.h"

using namespace platform;

namespace {

const Color kTarjeta = Color::rgb(0xFFFFFF, 0.10f);
const Color kMarca = Color::rgb(0xF3C969, 0.92f);
// The column everything lines up in; it fits the narrowest canvas (886).
constexpr float kAncho = 810;
constexpr float kEspacio = 24;
constexpr float kAltoCabecera = 250;
constexpr float kLadoCelda = 66;
constexpr float kAltoCifra = 160;
// The seven columns share the card's width less a margin of 20 on each side: 770 / 7 = 110.
constexpr float kAnchoCelda = (kAncho - 40) / 7;

Node* Tarjeta(Node& padre, const std::string& nombre, const Rect& rect) {
    Node* n = padre.add_child(nombre);
    n->rect = rect;
    // The card's background takes no pointer hits; it is only decoration.
    n->add<Image>(kTarjeta, 40).raycast_target = false;
    return n;
}

// A figure with its name under it: the figure's text is what the
// controller fills.
Text* Cifra(Node& padre, const std::string& nombre, const std::string& etiqueta, const Rect& rect) {
    Node* t = Tarjeta(padre, nombre, rect);
    Node* v = estilo::Etiqueta(*t, "Valor", "", Rect::at({0.5f, 0.5f}, {0.5f, 0.5f}, 0, 20, rect.size_delta.x - 24, 76),
                               50, estilo::kOro, HAlign::Center, true);
    // Wrapping is off so that a long figure stays on one line.
    v->get<Text>()->wrap = false;
    Node* e = estilo::Etiqueta(*t, "Etiqueta", etiqueta,
                               Rect::at({0.5f, 0.5f}, {0.5f, 0.5f}, 0, -40, rect.size_delta.x - 24, 50), 34,
                               estilo::kTintaSuave);
    e->get<Text>()->wrap = false;
    return v->get<Text>();
}

// A row of the last sessions: the theme and when on the left, the time
// heard on the right.
ControladorDiario::FilaSesion FilaSesion(Node& lista, int i, float y) {
    // The three text pointers are collected here, while the controller supplies their content and
    // hides the row when there is no session for it.
    ControladorDiario::FilaSesion f;
    f.fila = Tarjeta(lista, "Sesion" + std::to_string(i), Rect::at({0.5f, 1}, {0.5f, 1}, 0, y, kAncho, 96));
    estilo::Dibujo(*f.fila, "Icono", "img/icon_meditar.svg", Rect::at({0, 0.5f}, {0, 0.5f}, 24, 0, 60, 60));
    Node* t = estilo::Etiqueta(*f.fila, "Tema", "", Rect::at({0, 0.5f}, {0, 0.5f}, 104, 18, 500, 48), 36,
                               estilo::kTinta, HAlign::Left, true);
    t->get<Text>()->wrap = false;
    f.titulo = t->get<Text>();
    Node* c = estilo::Etiqueta(*f.fila, "Cuando", "", Rect::at({0, 0.5f}, {0, 0.5f}, 104, -22, 500, 40), 30,
                               estilo::kTintaSuave, HAlign::Left);
    c->get<Text>()->wrap = false;
    f.cuando = c->get<Text>();
    Node* d = estilo::Etiqueta(*f.fila, "Duracion", "", Rect::at({1, 0.5f}, {1, 0.5f}, -30, 0, 190, 60), 38,
                               estilo::kOro, HAlign::Right, true);
    d->get<Text>()->wrap = false;
    f.duracion = d->get<Text>();
    return f;
}

}  // namespace

void ConstruirDiario(Node& raiz) {
    estilo::Fondo(raiz, "img/bg_screen.svg");
    auto& c = raiz.add<ControladorDiario>();

    estilo::BotonRegresar(raiz, [&c] { c.OnBtnRegresar(); }, true);
    Rect rTitulo = Rect::at({0.5f, 1}, {0.5f, 1}, 0, -70, 0, 150);
    // The title stretches between the screen's edges, so its width is a difference from the
    // parent's: -420 leaves 210 free on each side, which keeps the centred text clear of the back
    // control. On a canvas of 886 it is 466 wide.
    rTitulo.anchor_min.x = 0;
    rTitulo.anchor_max.x = 1;
    rTitulo.size_delta.x = -2 * (50 + 140 + 20);
    estilo::Etiqueta(raiz, "Titulo", "Diario", rTitulo, 60, estilo::kTinta, HAlign::Center, true);

    // The figures: minutes on the first row, sessions and streaks on the second.
    Node* resumen = raiz.add_child("Resumen");
    resumen->rect = Rect::at({0.5f, 1}, {0.5f, 1}, 0, -kAltoCabecera, kAncho, 2 * kAltoCifra + kEspacio);
    // Three columns and two gaps fill the row: (810 - 48) / 3 = 254. The first centre is at -405 +
    // 127 = -278, and steps of 278 put the others at 0 and 278.
    const float tercio = (kAncho - 2 * kEspacio) / 3;
    const float x0 = -kAncho / 2 + tercio / 2;
    auto celda = [&](int columna, int fila) {
        return Rect::at({0.5f, 1}, {0.5f, 1}, x0 + float(columna) * (tercio + kEspacio),
                        -float(fila) * (kAltoCifra + kEspacio), tercio, kAltoCifra);
    };
    c.txtHoy = Cifra(*resumen, "Hoy", "Hoy", celda(0, 0));
    c.txtSemana = Cifra(*resumen, "Semana", "Esta semana", celda(1, 0));
    c.txtTotal = Cifra(*resumen, "Total", "En total", celda(2, 0));
    c.txtSesiones = Cifra(*resumen, "Sesiones", "Sesiones", celda(0, 1));
    // Cifra returns only the figure's text, so the card is looked up by the name just given to it;
    // the two strings have to match.
    c.tarjetaSesiones = resumen->find("Sesiones");
    c.anchoFila = kAncho;
    // The two streaks share one node, so the option hides them together.
    Node* rachas = resumen->add_child("Rachas");
    // Stretched over the whole summary, this node has the same frame as its parent, so the
    // positions from celda() hold for the cards inside it too.
    rachas->rect = Rect::stretch();
    c.tarjetaRachas = rachas;
    c.txtRachaActual = Cifra(*rachas, "Actual", "Racha actual", celda(1, 1));
    c.txtRachaMasLarga = Cifra(*rachas, "MasLarga", "Mejor racha", celda(2, 1));

    // The month, Monday first.
    const float yCalendario = -kAltoCabecera - (2 * kAltoCifra + kEspacio) - 36;
    // 96 for the month's name and arrows, 50 for the weekday initials, six weeks of 66 and 14
    // spare at the bottom: 556. The offsets -96 and -146 used below follow from the first two, so
    // they have to change together.
    const float altoCalendario = 96 + 50 + 6 * kLadoCelda + 14;
    Node* cal = Tarjeta(raiz, "Calendario", Rect::at({0.5f, 1}, {0.5f, 1}, 0, yCalendario, kAncho, altoCalendario));
    Node* mes = estilo::Etiqueta(*cal, "Mes", "", Rect::at({0.5f, 1}, {0.5f, 1}, 0, -18, 520, 70), 44, estilo::kTinta,
                                 HAlign::Center, true);
    mes->get<Text>()->wrap = false;
    c.txtMes = mes->get<Text>();
    Node* anterior = estilo::BotonIcono(*cal, "BtnMesAnterior", "img/icon_chevron.svg",
                                        Rect::at({0, 1}, {0, 1}, 20, -14, 78, 78), [&c] { c.OnBtnMesAnterior(); });
    // Both arrows use the same drawing; half a turn makes this one point back.
    anterior->find("Icono")->rect.rotation.z = 180;
    Node* siguiente = estilo::BotonIcono(*cal, "BtnMesSiguiente", "img/icon_chevron.svg",
                                         Rect::at({1, 1}, {1, 1}, -20, -14, 78, 78), [&c] { c.OnBtnMesSiguiente(); });
    c.btnMesSiguiente = siguiente;
    const char* const iniciales[] = {"L", "M", "X", "J", "V", "S", "D"};
    // The first column's centre: -405 + 20 + 55 = -330. The initials and the day cells both start
    // from it, which keeps them aligned.
    const float xCelda0 = -kAncho / 2 + 20 + kAnchoCelda / 2;
    for (int i = 0; i < 7; ++i)
        estilo::Etiqueta(*cal, std::string("Semana") + iniciales[i], iniciales[i],
                         Rect::at({0.5f, 1}, {0.5f, 1}, xCelda0 + float(i) * kAnchoCelda, -96, kAnchoCelda, 50), 30,
                         estilo::kTintaSuave, HAlign::Center, true);
    Node* dias = cal->add_child("Dias");
    dias->rect = Rect::stretch();
    c.colorDia = estilo::kTinta;
    c.colorDiaPractica = estilo::kIndigo;
    c.colorHoy = estilo::kOro;
    // Cells run left to right, then down: cell 9 is column 2 of row 1. The order matters, since
    // the controller works out each day from the cell's index.
    for (int i = 0; i < ControladorDiario::kCeldas; ++i) {
        Node* d = dias->add_child("Dia" + std::to_string(i));
        d->rect = Rect::at({0.5f, 1}, {0.5f, 1}, xCelda0 + float(i % 7) * kAnchoCelda,
                           -146 - float(i / 7) * kLadoCelda, kAnchoCelda, kLadoCelda);
        // The mark is added before the number so that the number is drawn over it.
        Node* marca = d->add_child("Marca");
        marca->rect = Rect::centered(0, 0, kLadoCelda - 8, kLadoCelda - 8);
        auto& img = marca->add<Image>(kMarca, (kLadoCelda - 8) / 2);
        img.raycast_target = false;
        // Marks start hidden; MostrarMes shows those of the days with practice.
        marca->set_active(false);
        c.marcasCalendario[size_t(i)] = &img;
        Node* t = estilo::Etiqueta(*d, "Numero", "", Rect::stretch(), 32);
        t->get<Text>()->wrap = false;
        c.diasCalendario[size_t(i)] = t->get<Text>();
    }

    // The last sessions.
    const float yUltimas = yCalendario - altoCalendario - 36;
    Node* ultimas = raiz.add_child("Ultimas");
    // Stretched over the root, so the offsets inside are still measured from the top of the
    // screen.
    ultimas->rect = Rect::stretch();
    estilo::Etiqueta(*ultimas, "Titulo", "Últimas sesiones", Rect::at({0.5f, 1}, {0.5f, 1}, 0, yUltimas, kAncho, 60),
                     42, estilo::kTinta, HAlign::Left, true);
    for (int i = 0; i < ControladorDiario::kUltimas; ++i)
        c.filasSesiones[size_t(i)] = FilaSesion(*ultimas, i, yUltimas - 76 - float(i) * (96 + 12));
    // This message shares the space of the first rows. They do not collide, because the controller
    // shows it only when the list is empty, and then every row is hidden.
    Node* vacio = estilo::Etiqueta(*ultimas, "SinSesiones",
                                   "Aún no hay sesiones. Cada meditación de al menos un minuto aparecerá aquí.",
                                   Rect::at({0.5f, 1}, {0.5f, 1}, 0, yUltimas - 90, kAncho - 80, 160), 36,
                                   estilo::kTintaSuave);
    c.sinSesiones = vacio;
}
