/*
 * Lays out the downloads window as a fixed set of rows that its menu component can fill in, with
 * no row created later. Each row starts hidden and blank, and its node, texts and delete
 * background are stored in the menu's entry of the same index. A delete press comes back to the
 * menu with that index, so the menu has to know which theme stands in which row. The total and the
 * text for an empty list are handed over the same way.
 */
#include "screens/options/layout_descargas.h"

#include <string>

#include "platform/engine/button.h"
#include "platform/engine/image.h"
#include "platform/engine/node.h"
#include "platform/engine/text.h"
#include "screens/options/menu_descargas.h"
#include "ui/estilo.h"

using namespace platform;

namespace {

const Color kFila = Color::rgb(0xFFFFFF, 0.10f);
// As estilo::BotonIcono draws it.
const Color kBorrar = Color::rgb(0xFFFFFF, 0.14f);
const Color kConfirmar = Color::rgb(0xC8557E);
constexpr float kAncho = 810;
constexpr float kAltoFila = 150;
// 150 of row and 24 of gap, so rows start 174 apart.
constexpr float kPaso = kAltoFila + 24;

}  // namespace

void ConstruirDescargas(Node& ventana) {
    auto& menu = ventana.add<MenuDescargas>();
    // The menu gets its colours from here, which keeps the normal and the confirming look next to
    // the rest of the styling.
    menu.colorBorrar = kBorrar;
    menu.colorConfirmar = kConfirmar;
    menu.colorTamano = estilo::kTintaSuave;
    menu.colorPregunta = estilo::kRosa;

    // The space of them all, as a row of its own above them.
    Node* total = ventana.add_child("Total");
    total->rect = Rect::at({0.5f, 1}, {0.5f, 1}, 0, -10, kAncho, 110);
    total->add<Image>(kFila, 44).raycast_target = false;
    estilo::Etiqueta(*total, "Texto", "Espacio usado", Rect::at({0, 0.5f}, {0, 0.5f}, 36, 0, 420, 70), 42,
                     estilo::kTinta, HAlign::Left, true);
    Node* valor = estilo::Etiqueta(*total, "Valor", "", Rect::at({1, 0.5f}, {1, 0.5f}, -36, 0, 300, 70), 44,
                                   estilo::kOro, HAlign::Right, true);
    valor->get<Text>()->wrap = false;
    menu.txtTotal = valor->get<Text>();

    for (int i = 0; i < MenuDescargas::kFilas; ++i) {
        MenuDescargas::FilaDescarga& f = menu.filas[size_t(i)];
        Node* fila = ventana.add_child("Fila" + std::to_string(i));
        // The total ends at -120 and row 0 starts at -150. Row 1 follows at -324, and with eight
        // rows the last starts at -1368 and ends at -1518.
        fila->rect = Rect::at({0.5f, 1}, {0.5f, 1}, 0, -150 - float(i) * kPaso, kAncho, kAltoFila);
        fila->add<Image>(kFila, 44).raycast_target = false;
        fila->set_active(false);
        f.fila = fila;
        estilo::Dibujo(*fila, "Icono", "img/icon_descargas.svg", Rect::at({0, 0.5f}, {0, 0.5f}, 36, 0, 72, 72));
        // The texts span 136 to 666 from the left, and the delete button starts at 810 - 28 - 100
        // = 682, so a widened text would run under it.
        Node* t = estilo::Etiqueta(*fila, "Tema", "", Rect::at({0, 0.5f}, {0, 0.5f}, 136, 22, 530, 60), 42,
                                   estilo::kTinta, HAlign::Left, true);
        t->get<Text>()->wrap = false;
        f.titulo = t->get<Text>();
        Node* s = estilo::Etiqueta(*fila, "Tamano", "", Rect::at({0, 0.5f}, {0, 0.5f}, 136, -30, 530, 46), 34,
                                   estilo::kTintaSuave, HAlign::Left);
        s->get<Text>()->wrap = false;
        f.tamano = s->get<Text>();
        // i is captured by value: by reference, the buttons would all refer to a loop variable
        // that no longer exists.
        Node* b = estilo::BotonIcono(*fila, "BtnBorrar", "img/icon_papelera.svg",
                                     Rect::at({1, 0.5f}, {1, 0.5f}, -28, 0, 100, 100),
                                     [&menu, i] { menu.OnBtnBorrar(i); });
        f.fondoBorrar = b->get<Image>();
    }

    // It takes the same space as the first rows, so it is meant to show only when they are hidden.
    Node* vacio = estilo::Etiqueta(ventana, "SinDescargas",
                                   "No hay temas descargados. Lo que descargues desde Meditaciones aparecerá aquí.",
                                   Rect::at({0.5f, 1}, {0.5f, 1}, 0, -170, kAncho - 80, 200), 40, estilo::kTintaSuave);
    menu.sinDescargas = vacio;
}
