/*
 * Dresses two slots the options list already holds and ties them to one OpcionesInstalacion
 * component added to `raiz`. It only builds nodes and hands over pointers: the component's start()
 * decides later which rows show. A slot that find() does not return is skipped, and the matching
 * pointer in the component stays null.
 */
#include "screens/options/layout_opciones_instalacion.h"

#include <string>

#include "platform/engine/button.h"
#include "platform/engine/image.h"
#include "platform/engine/node.h"
#include "platform/engine/text.h"
#include "screens/options/opciones_instalacion.h"
#include "ui/estilo.h"

using namespace platform;

namespace {

const Color kFila = Color::rgb(0xFFFFFF, 0.10f);

void IconoYTexto(Node& fila, const std::string& texto, const std::string& icono) {
    fila.add<Image>(kFila, 44);
    estilo::Dibujo(fila, "Icono", icono, Rect::at({0, 0.5f}, {0, 0.5f}, 36, 0, 80, 80));
    Node* t = estilo::Etiqueta(fila, "Texto", texto, Rect::at({0, 0.5f}, {0, 0.5f}, 140, 0, 420, 90), 46,
                               estilo::kTinta, HAlign::Left, true);
    t->get<Text>()->wrap = false;
}

}  // namespace

void ConstruirOpcionesInstalacion(Node& raiz, Node& lista) {
    auto& c = raiz.add<OpcionesInstalacion>();
    if (Node* fila = lista.find("FilaInstalar")) {
        IconoYTexto(*fila, "Instalar la app", "img/icon_instalar.svg");
        // The callback keeps a reference to the component on `raiz`, so that component must live
        // as long as this button.
        fila->add<Button>([&c] { c.OnBtnInstalar(); });
        estilo::Dibujo(*fila, "Chevron", "img/icon_chevron.svg", Rect::at({1, 0.5f}, {1, 0.5f}, -30, 0, 64, 64));
        c.filaInstalar = fila;
    }
    if (Node* fila = lista.find("FilaEspacio")) {
        IconoYTexto(*fila, "Espacio usado", "img/icon_espacio.svg");
        // The ellipsis stands until ActualizarEspacio gets its answer.
        Node* valor = estilo::Etiqueta(*fila, "Valor", "…", Rect::at({1, 0.5f}, {1, 0.5f}, -40, 0, 260, 90), 44,
                                       estilo::kTintaSuave, HAlign::Right, true);
        valor->get<Text>()->wrap = false;
        c.filaEspacio = fila;
        c.txtEspacio = valor->get<Text>();
    }
}
