/*
 * Paints the level ladder and fills the level pop-up, both from the table held in DatosJuego. The
 * sync started in awake only updates that table through static functions, while start paints the
 * markers from whatever it holds by then. A tap goes through OnBtnNivel, which reads the row again
 * and asks ProgresoNivel for the percentage.
 */
#include "screens/levels/controlador_niveles.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "net/lista_sincronizada.h"
#include "net/mi_servicio_data.h"
#include "platform/engine/engine.h"
#include "platform/engine/image.h"
#include "platform/engine/node.h"
#include "platform/engine/scroll_view.h"
#include "platform/engine/text.h"
#include "platform/json.h"
#include "platform/log.h"
#include "platform/services.h"
#include "platform/system.h"
#include "screens/levels/nivel_ui.h"
#include "state/datos_juego.h"
#include "ui/mensaje_pop_up.h"

void ControladorNiveles::awake() { ObtenerDatosNiveles(); }

void ControladorNiveles::start() { ActualizarUINiveles(); }

// ---- level sync ------------------------------------------------------------------

void ControladorNiveles::ObtenerDatosNiveles() {
    platform::System* sistema = platform::services().system;
    if (!sistema || !sistema->internet_reachable()) return;
    // The callback captures nothing, so a late answer cannot reach a destroyed screen.
    MiServicioData::GET(MiServicioData::OBTENER_NIVELES(), std::nullopt,
                        [](std::string result) { OnGetNivelesComplete(result); });
}

void ControladorNiveles::OnGetNivelesComplete(const std::string& result) {
    if (result == "ERROR") return;
    // Read once under the answer caps; the stored text is written from this
    // parse, and only when every row converts.
    if (std::optional<platform::Json> lista = ListaSincronizada::LeerData(result, "niveles"))
        DatosJuego::ActualizarDataNiveles(*lista);
}

// ---- the ladder --------------------------------------------------------------------

void ControladorNiveles::ActualizarUINiveles() {
    const std::vector<Nivel>& filas = DatosJuego::dataNiveles().niveles;
    for (std::size_t i = 0; i < niveles.size(); ++i) {
        NivelUI* marcador = niveles[i];
        if (!marcador) continue;
        if (marcador->txtNumero) marcador->txtNumero->content = std::to_string(i + 1);
        // A marker beyond the end of the table counts as not reached, so a short or empty table
        // still paints the whole ladder.
        marcador->ActualizarEstado(i < filas.size() && filas[i].alcanzado);
    }

    const int n = DatosJuego::ObtenerNivel();
    platform::log("Nivel Actual " + std::to_string(n));
    // Below the first threshold the player still stands on the first level.
    const int actual = std::max(n, 0);
    if (actual >= int(niveles.size()) || !niveles[actual]) {
        platform::log("Nivel Actual sin marcador");
        return;
    }
    // Selecting comes after the loop and touches one marker only; a level with no marker returned
    // above, so CentrarEn can index without checking.
    niveles[actual]->Seleccionar();
    CentrarEn(actual);
}

void ControladorNiveles::CentrarEn(int i) {
    if (!scroll || !scroll->content) return;
    // Both heights are in canvas space, so their difference is the shift the content needs: view
    // at 500 and marker at 200 move it by +300. The clamp then pulls the first and last markers
    // back within the scroll limits.
    const float dy = scroll->node().canvas_position().y - niveles[i]->node().canvas_position().y;
    scroll->content->rect.anchored_position.y += dy;
    scroll->clamp();
}

// ---- the pop-up ----------------------------------------------------------------------

float ControladorNiveles::ProgresoNivel(int indexNivel) {
    const std::vector<Nivel>& filas = DatosJuego::dataNiveles().niveles;
    if (indexNivel < 0 || indexNivel >= int(filas.size())) return 0;
    // The top row has no row after it: it is full once reached.
    const int siguiente = std::min(indexNivel + 1, int(filas.size()) - 1);
    const int t = filas[siguiente].expNecesaria;
    // With 150 experience and a next threshold of 200 this gives 75. A threshold of zero or less
    // counts as full, which avoids the division.
    float p = t > 0 ? float(DatosJuego::experiencia()) * 100.0f / float(t) : 100.0f;
    p = std::min(100.0f, p);
    // Without this, a level still ahead would show the share already earned towards it.
    if (DatosJuego::ObtenerNivel() < indexNivel) p = 0;
    return p;
}

std::string ControladorNiveles::FormatearEntero(float valor) { return std::to_string(std::lround(valor)); }

void ControladorNiveles::OnBtnNivel(int indexNivel) {
    const std::vector<Nivel>& filas = DatosJuego::dataNiveles().niveles;
    // The index is a table row, not a marker, so a marker without a row opens no pop-up.
    if (indexNivel < 0 || indexNivel >= int(filas.size())) {
        platform::log("OnBtnNivel: no hay nivel " + std::to_string(indexNivel));
        return;
    }
    const Nivel& fila = filas[indexNivel];
    const std::string titulo = "Nivel " + std::to_string(indexNivel + 1);
    if (txtNumPlumas) txtNumPlumas->content = "+" + std::to_string(fila.numPlumasRecompenza);
    if (candado) candado->node().set_active(!fila.alcanzado);
    const std::string descripcion = "Avance:\n" + FormatearEntero(ProgresoNivel(indexNivel)) +
                                    "%\n\nSigue meditando para desbloquear nuevos niveles";
    if (mensaje) mensaje->Mostrar(titulo, descripcion);
}

void ControladorNiveles::OnBtnRegresar() { platform::engine().load_screen("MainMenu"); }
