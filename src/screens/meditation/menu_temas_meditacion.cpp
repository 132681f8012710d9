/*
 * Builds a two-column grid of theme items from the list in DatosJuego and refreshes it later.
 * CrearListaTemas must run first, with controlador already set, since each item's handler copies
 * that pointer; it fills temasUI so that entry i stands for theme i. The two refresh methods walk
 * that vector and skip null entries.
 */
#include "screens/meditation/menu_temas_meditacion.h"

#include <cmath>

#include "catalogue/tema_meditacion.h"
#include "platform/engine/engine.h"
#include "platform/engine/grid_layout.h"
#include "platform/engine/node.h"
#include "platform/log.h"
#include "platform/services.h"
#include "screens/meditation/controlador_meditaciones.h"
#include "screens/meditation/tema_ui.h"
#include "state/datos_juego.h"

namespace {

// Halves never occur in the values rounded here; ties would go to even.
int Redondear(float x) { return int(std::nearbyint(x)); }

}  // namespace

void MenuTemasMeditacion::CrearListaTemas() {
    std::vector<TemaMeditacion>& temas = DatosJuego::ObtenerTemas();
    const int n = int(temas.size());
    temasUI.assign(n, nullptr);
    const float h = tamPlantillaTema.y;

    // ⌈n / 2⌉ rows; the 0.1 keeps the product off the half.
    const int filas = Redondear((n + 0.1f) * 0.5f);
    contenedorTemas->rect.size_delta = {0, 50 + (h + 100) * float(filas)};

    // Tall phones get the narrower gap between the columns.
    platform::Engine& engine = platform::engine();
    // A 1080 by 1920 screen gives about 1.78 and the 75 gap; 1080 by 2400 gives about 2.22 and the
    // 30 gap.
    const float proporcion = float(engine.screen_height()) / float(engine.screen_width());
    if (auto* grid = contenedorTemas->get<platform::GridLayout>()) grid->spacing = {proporcion >= 2 ? 30.0f : 75.0f, 50};

    for (int i = 0; i < n; ++i) {
        platform::Node* item = engine.instantiate(plantillaTema, contenedorTemas);
        TemaUI* ui = item ? item->get<TemaUI>() : nullptr;
        if (!ui) {
            platform::log("Plantilla de tema sin TemaUI: " + plantillaTema);
            if (item) item->destroy();
            // The entry stays null, so later themes keep their own index.
            continue;
        }
        item->set_name("Tema" + std::to_string(i));
        const float w = contenedorTemas->size().x;
        const float lado = i % 2 == 0 ? -1.0f : 1.0f;
        // Two items share a row: i = 2 gives 0.9 and i = 3 gives 1.4, both rounded to row 1.
        const int fila = Redondear(i * 0.5f - 0.1f);
        item->rect.anchored_position = {lado * w * 0.25f, -(h + 100) * float(fila) - 50};
        ui->SetDatosPlantilla(&temas[i], i);
        ControladorMeditaciones* c = controlador;
        ui->onClickDesbloqueado.push_back([c] {
            if (c) c->MostrarMeditaciones();
        });
        temasUI[i] = ui;
    }
}

void MenuTemasMeditacion::ActualizarDisponibilidad() {
    std::vector<TemaMeditacion>& temas = DatosJuego::ObtenerTemas();
    // Stops at the shorter of the two lists, so themes added since the grid was built get no item
    // here.
    for (std::size_t i = 0; i < temas.size() && i < temasUI.size(); ++i)
        if (temasUI[i]) temasUI[i]->SetDatosPlantilla(&temas[i], int(i));
}

void MenuTemasMeditacion::ActualizarProgresos() {
    for (TemaUI* ui : temasUI)
        if (ui) ui->CalcularProgreso();
}
