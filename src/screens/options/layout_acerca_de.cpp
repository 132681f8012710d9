/*
 * Builds the credits window as one tall column with fixed offsets inside a scroll view. The
 * viewport fills the window apart from a strip at the top, and the content node moves under it,
 * with its blocks hung from its top edge at ever lower y values. The content's height is computed
 * before its blocks are placed, so the offsets, the row step and that sum have to change together.
 * The window's component receives just the version label, which is left blank here.
 */
#include "screens/options/layout_acerca_de.h"

#include "platform/engine/image.h"
#include "platform/engine/node.h"
#include "platform/engine/scroll_view.h"
#include "platform/engine/text.h"
#include "screens/options/acerca_de.h"
#include "ui/estilo.h"

using namespace platform;

namespace {

constexpr float kAncho = 810;

struct Biblioteca {
    const char* nombre;
    const char* uso;
    const char* licencia;
};

// What the app is made with, and under which licence each piece comes.
const Biblioteca kBibliotecas[] = {
    {"SDL2", "ventana, dibujo y entrada", "licencia zlib"},
    {"SDL2_image", "imágenes PNG, JPEG y SVG", "licencia zlib"},
    {"SDL2_ttf", "textos", "licencia zlib"},
    {"SDL2_mixer", "música y meditaciones", "licencia zlib"},
    {"libcurl", "conexión con el servidor", "licencia curl (tipo MIT)"},
    {"SQLite", "preferencias guardadas", "dominio público"},
    {"nlohmann/json", "datos JSON", "licencia MIT"},
    {"libsecret y GLib", "llavero del escritorio", "LGPL 2.1 o posterior"},
    {"OpenSSL", "conexiones cifradas", "licencia Apache 2.0"},
    {"cpp-httplib", "servidor local de la app", "licencia MIT"},
    {"Noto Sans", "tipografía", "SIL Open Font License 1.1"},
    {"DejaVu Sans", "tipografía de reserva", "licencia Bitstream Vera"},
};

}  // namespace

void ConstruirAcercaDe(Node& ventana) {
    auto& acerca = ventana.add<AcercaDe>();

    Node* vista = ventana.add_child("Vista");
    vista->rect = Rect::stretch();
    // The height shrinks by 40 and the centre moves down by 20, so the top edge drops 40 while the
    // bottom edge stays on the window's.
    vista->rect.size_delta = {0, -40};
    vista->rect.anchored_position = {0, -20};
    // Transparent, but it takes the drags anywhere in the window.
    vista->add<Image>(Color{0, 0, 0, 0});
    auto& scroll = vista->add<ScrollView>();
    scroll.wheel_step = 120;

    // 1140 covers what stands above the first row, 130 each row and 160 the closing line. With the
    // twelve entries of the table that is 1140 + 1560 + 160 = 2860. A new library needs only its
    // entry in the table, since both this sum and the loop follow the table's size.
    const float alto = 1140 + 130.0f * float(std::size(kBibliotecas)) + 160;
    Node* contenido = vista->add_child("Contenido");
    contenido->rect = Rect::at({0.5f, 1}, {0.5f, 1}, 0, 0, kAncho, alto);
    scroll.content = contenido;

    estilo::Dibujo(*contenido, "Logo", "img/logo.svg", Rect::at({0.5f, 1}, {0.5f, 1}, 0, -20, 300, 300));

    estilo::Etiqueta(*contenido, "Nombre", "Velunora", Rect::at({0.5f, 1}, {0.5f, 1}, 0, -330, kAncho, 100), 76,
                     estilo::kOro, HAlign::Center, true);
    Node* version = estilo::Etiqueta(*contenido, "Version", "", Rect::at({0.5f, 1}, {0.5f, 1}, 0, -430, kAncho, 60), 40,
                                     estilo::kTintaSuave);
    acerca.version = version->get<Text>();

    estilo::Etiqueta(*contenido, "Creditos",
                     "Meditaciones guiadas en compañía de tu ángel.\n\n"
                     "Idea, textos de las meditaciones, ilustraciones y música: el equipo de Velunora. "
                     "Las voces de las meditaciones de muestra se generan con síntesis de voz en español.",
                     Rect::at({0.5f, 1}, {0.5f, 1}, 0, -530, kAncho - 40, 420), 40, estilo::kTinta);

    Node* raya = contenido->add_child("Separador");
    raya->rect = Rect::at({0.5f, 1}, {0.5f, 1}, 0, -990, 160, 6);
    // The line and the row backgrounds are not raycast targets, so a drag that starts on them
    // still reaches the viewport.
    raya->add<Image>(estilo::kRosa, 3).raycast_target = false;

    estilo::Etiqueta(*contenido, "TituloBibliotecas", "Hecho con software libre",
                     Rect::at({0.5f, 1}, {0.5f, 1}, 0, -1030, kAncho, 80), 50, estilo::kOro, HAlign::Center, true);

    float y = -1140;
    int i = 0;
    for (const Biblioteca& b : kBibliotecas) {
        Node* fila = contenido->add_child("Biblioteca" + std::to_string(i++));
        fila->rect = Rect::at({0.5f, 1}, {0.5f, 1}, 0, y, kAncho, 116);
        fila->add<Image>(Color::rgb(0xFFFFFF, 0.08f), 30).raycast_target = false;
        Node* nombre = estilo::Etiqueta(*fila, "Nombre", b.nombre, Rect::at({0, 1}, {0, 1}, 30, -10, kAncho - 60, 54),
                                        40, estilo::kTinta, HAlign::Left, true);
        nombre->get<Text>()->wrap = false;
        // The std::string makes the joining work: two plain char pointers can't be added with +.
        Node* detalle =
            estilo::Etiqueta(*fila, "Licencia", std::string(b.uso) + " · " + b.licencia,
                             Rect::at({0, 1}, {0, 1}, 30, -62, kAncho - 60, 46), 32, estilo::kTintaSuave, HAlign::Left);
        detalle->get<Text>()->wrap = false;
        // Must equal the 130 in the height above: a row of 116 and a gap of 14. After twelve rows
        // y is -2700, so the closing line runs from -2720 to -2820 and leaves 40 free at the
        // bottom.
        y -= 130;
    }
    estilo::Etiqueta(*contenido, "Gracias", "Gracias a quienes escriben y cuidan estas bibliotecas.",
                     Rect::at({0.5f, 1}, {0.5f, 1}, 0, y - 20, kAncho, 100), 36, estilo::kTintaSuave);
}
