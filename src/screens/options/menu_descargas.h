#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/engine/component.h"
#include "platform/engine/math.h"

namespace platform {
class Image;
class Node;
class Text;
}  // namespace platform
class TemaMeditacion;

// The "Descargas" window of the options: each theme with audio in the data
// folder and the space it takes, the space of them all, and a delete that
// frees a theme's files (a first tap asks, a second one deletes); the theme
// then offers "Descargar" again. Read each time the window is shown.
class MenuDescargas : public platform::Component {
public:
    static constexpr int kFilas = 8;

    // Set by the layout.
    struct FilaDescarga {
        platform::Node* fila = nullptr;
        platform::Text* titulo = nullptr;
        platform::Text* tamano = nullptr;
        platform::Image* fondoBorrar = nullptr;
    };
    std::array<FilaDescarga, kFilas> filas{};
    platform::Text* txtTotal = nullptr;
    platform::Node* sinDescargas = nullptr;
    // The delete button and the size line, as they stand and while asking.
    platform::Color colorBorrar, colorConfirmar, colorTamano, colorPregunta;

    void on_enable() override { Actualizar(); }
    void Actualizar();
    void OnBtnBorrar(int fila);

    // "850 KB", "12,4 MB", "1,2 GB", with the decimal comma.
    static std::string TextoTamano(std::int64_t bytes);

private:
    void Preguntar(int fila, bool preguntar);
    std::vector<TemaMeditacion*> temas_;
    std::vector<std::int64_t> tamanos_;
    int porConfirmar_ = -1;
};
