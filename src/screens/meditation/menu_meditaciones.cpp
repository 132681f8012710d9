/*
 * Runs the panel of one theme: a row of numbered meditations, the detail of the selected one, and
 * a button that either downloads the theme's audio or opens the player. Selection goes through the
 * items themselves: the panel calls an item's OnBtnClick just as a tap would, and the item's
 * onClick leads back to MostrarDetalleMeditacion. Items and selection hold bare pointers to
 * records inside the theme's vector, so SeguirRegistros runs on every update and before the button
 * acts, moving them when those records are replaced.
 */
#include "screens/meditation/menu_meditaciones.h"

#include "catalogue/meditacion.h"
#include "catalogue/tema_meditacion.h"
#include "platform/engine/button.h"
#include "platform/engine/engine.h"
#include "platform/engine/image.h"
#include "platform/engine/node.h"
#include "platform/engine/text.h"
#include "platform/log.h"
#include "platform/services.h"
#include "screens/meditation/controlador_meditaciones.h"
#include "screens/meditation/meditacion_ui.h"
#include "screens/meditation/menu_descarga.h"
#include "ui/mensaje_pop_up.h"
#include "ui/util_ui.h"

// The download dialog stays out of sight until OnBtnEmpezar opens it.
void MenuMeditaciones::awake() {
    if (vistaDescarga) vistaDescarga->node().set_active(false);
}

void MenuMeditaciones::update() { SeguirRegistros(); }

// Picks the last meditation that is unlocked and follows a completed one. With five, where 0 and 1
// are completed and 2 is unlocked, k = 4 and k = 3 fail because 3 and 2 are not completed, and k =
// 2 is returned. With nothing completed it gives 0. It also gives 0 for an empty list, so callers
// check for that before indexing.
int MenuMeditaciones::IndiceAOfrecer(std::vector<Meditacion>& m) {
    // The test reads k before lowering it, so inside the loop k is at least 1 and m[k - 1] is in
    // range.
    for (std::size_t k = m.size(); k-- > 1;)
        if (m[k - 1].completado() && m[k].desbloqueado()) return int(k);
    return 0;
}

// A null theme is stored and the texts and the row stay as they are; the other methods then return
// early or skip what needs a theme.
void MenuMeditaciones::SetearDatos(TemaMeditacion* pTema) {
    tema = pTema;
    if (!tema) return;
    // Loaded before the row is made, because making it selects an item, whose detail shows the
    // length of the loaded track.
    const int danados = tema->CargarAudios();
    if (titulo) titulo->content = tema->titulo;
    if (descripcion) descripcion->content = tema->subtitulo;
    if (fondo) fondo->sprite = tema->fondo;
    ActualizarTextoBoton();
    // Has to come before the row: an empty theme or a locked selection hides the button again.
    MostrarBoton(true);
    LimpiarContenido();
    CrearListaMeditaciones(tema->meditaciones);
    if (danados > 0) AvisarAudioDanado();
}

// Borrows the controller's error dialog; with no controller or no dialog the damage goes
// unreported.
void MenuMeditaciones::AvisarAudioDanado() {
    if (controlador && controlador->mensajeErrorInternet)
        controlador->mensajeErrorInternet->Mostrar("¡Audio dañado!",
                                                   "No se pudo abrir un audio de este tema. Descárguelo nuevamente.");
}

void MenuMeditaciones::LimpiarContenido() {
    if (contenedorMeditaciones)
        for (auto& hijo : contenedorMeditaciones->children()) hijo->destroy();
    // The pointers go together with the items, since SeguirRegistros reads through every entry.
    meditacionesUI.clear();
}

void MenuMeditaciones::CrearListaMeditaciones(std::vector<Meditacion>& meditaciones) {
    platform::log("CrearListaMeditaciones");
    // Items are spaced one cell apart. For three items and a cell of 100, the positions set below
    // are -100, 0 and 100.
    anchoCelda = tamPlantillaMeditacion.x + 0;
    const int n = int(meditaciones.size());
    meditacionesUI.assign(n, nullptr);
    for (int i = 0; i < n; ++i) {
        platform::Node* item = platform::engine().instantiate(plantillaMeditacion, contenedorMeditaciones);
        MeditacionUI* ui = item ? item->get<MeditacionUI>() : nullptr;
        if (!ui) {
            platform::log("Plantilla de meditación sin MeditacionUI: " + plantillaMeditacion);
            if (item) item->destroy();
            // Emptied rather than left with null entries, because the other loops use each entry
            // without a check.
            meditacionesUI.clear();
            return;
        }
        item->set_name("Meditacion" + std::to_string(i));
        // The row is centred on the container.
        item->rect.anchored_position = {anchoCelda * float(i) - anchoCelda * float(n - 1) * 0.5f, 0};
        // The address points into the theme's own vector, which is why the list is passed by
        // reference and never copied.
        ui->SetDatosPlantilla(&meditaciones[i], i);
        ui->onClick.push_back([this](Meditacion* m) { MostrarDetalleMeditacion(m); });
        meditacionesUI[i] = ui;
    }
    if (n == 0) {
        // Nothing to show or to start.
        meditacionSeleccionada = nullptr;
        if (tituloMeditacion) tituloMeditacion->content.clear();
        if (descripcionMeditacion) descripcionMeditacion->content.clear();
        MostrarBoton(false);
        return;
    }
    // Selecting waits until the whole row exists and its handlers are in place; this click is what
    // fills in the detail and sets the button's visibility.
    meditacionesUI[IndiceAOfrecer(meditaciones)]->OnBtnClick();
}

void MenuMeditaciones::ActualizarMeditacionesUI() {
    platform::log("ActualizarMeditacionesUI");
    if (!tema) return;
    std::vector<Meditacion>& m = tema->meditaciones;
    // Items and records are paired by position, so with different counts the row is remade by
    // SeguirRegistros, which also makes the selection.
    if (m.size() != meditacionesUI.size()) {
        SeguirRegistros();
        return;
    }
    for (std::size_t i = 0; i < m.size(); ++i) meditacionesUI[i]->Actualizar(&m[i]);
    if (!m.empty()) meditacionesUI[IndiceAOfrecer(m)]->OnBtnClick();
}

// Runs when the download dialog is accepted or cancelled. Unlike ActualizarMeditacionesUI, it also
// renews the button's text.
void MenuMeditaciones::ActualizarDisponibilidad() {
    platform::log("ActualizarDisponibilidad");
    if (!tema) return;
    std::vector<Meditacion>& m = tema->meditaciones;
    if (m.size() != meditacionesUI.size()) {
        SeguirRegistros();
    } else {
        for (std::size_t i = 0; i < m.size(); ++i) meditacionesUI[i]->Actualizar(&m[i]);
        // After a download the first meditation is offered, whatever was done.
        if (!m.empty()) meditacionesUI[0]->OnBtnClick();
    }
    // Needed even after SeguirRegistros: the dialog runs its callbacks before it hides itself, so
    // it is still active at this point and SeguirRegistros leaves the text alone.
    ActualizarTextoBoton();
}

void MenuMeditaciones::MostrarDetalleMeditacion(Meditacion* pMeditacion) {
    platform::log("MostrarDetalleMeditacion");
    meditacionSeleccionada = pMeditacion;
    if (!pMeditacion) return;
    if (tituloMeditacion) tituloMeditacion->content = pMeditacion->nombre;
    std::string texto = pMeditacion->descripcion;
    // The length is known only once the track is loaded.
    const float t = pMeditacion->audioDuracion;
    // A length of 0 adds no duration line. The unit changes above 60, so exactly 60 still reads
    // "seg.".
    if (t != 0) texto += "\n\nDuración : " + UtilUI::FormatearTiempo(t) + (t > 60 ? " min." : " seg.");
    if (descripcionMeditacion) descripcionMeditacion->content = texto;
    // A theme that still needs its audio always offers the download.
    MostrarBoton((tema && tema->NecesitaActualizar()) || pMeditacion->desbloqueado());
}

void MenuMeditaciones::OnBtnEmpezar() {
    // The records may have been replaced since the last update, so the selection is moved to the
    // new ones before it is read below.
    SeguirRegistros();
    if (!tema) return;
    if (tema->NecesitaActualizar()) {
        // No network check: without one the download fails and says so.
        MenuDescarga* vista = vistaDescarga;
        // The progress callbacks hold the dialog's bare pointer, so they are tied to its watch;
        // those that use the panel are tied to the panel's.
        platform::Watch vigiaVista = vista ? vista->watch() : platform::Watch{};
        // Opened before the download starts, because Mostrar sets the progress back to zero and
        // would wipe out a report that came earlier.
        if (vista)
            vista->Mostrar(platform::guarded(watch(), [this] { ActualizarDisponibilidad(); }),
                           platform::guarded(watch(), [this] { OnCancelarDescarga(); }));
        tema->DescargarAudios(
            platform::guarded(vigiaVista, [vista](int itemActual, int totalItems) {
                vista->ActualizarProgresoTotal(itemActual, totalItems);
            }),
            platform::guarded(vigiaVista, [vista](float porcentaje) { vista->ActualizarProgresoAudio(porcentaje); }),
            platform::guarded(watch(), [this](FalloDescarga fallo) { OnErrorDescarga(fallo); }));
    } else if (meditacionSeleccionada && meditacionSeleccionada->desbloqueado()) {
        // Reached only when the theme needs no download; with a locked selection or none, the
        // press does nothing.
        if (controlador) controlador->MostrarReproductor();
    }
}

void MenuMeditaciones::OnBtnRegresar() {
    if (controlador) controlador->OnBtnMeditacionesRegresar();
}

void MenuMeditaciones::OnCancelarDescarga() {
    // The download is stopped first, then the row and the button are refreshed. The dialog closes
    // itself once this returns.
    if (tema) tema->CancelarDescarga();
    // What was stored before the cancel counts; the rest waits for the next
    // "Descargar".
    ActualizarDisponibilidad();
}

void MenuMeditaciones::OnErrorDescarga(FalloDescarga fallo) {
    // Hides the node directly, without OnBtnCancelar, so the cancel callback does not run. The row
    // and the button's text stay as they were, ready for another try.
    if (vistaDescarga) vistaDescarga->node().set_active(false);
    if (!controlador || !controlador->mensajeErrorInternet) return;
    // Each says what would help: room on the disk, a server that answers, or
    // just another try.
    switch (fallo) {
    case FalloDescarga::SinEspacio:
        controlador->mensajeErrorInternet->Mostrar("¡No hay espacio!", "No hay espacio suficiente en el dispositivo. "
                                                                      "Libere espacio e inténtelo nuevamente.");
        break;
    case FalloDescarga::SinConexion:
        controlador->mensajeErrorInternet->Mostrar("¡Sin conexión!", "No se puede conectar con el servidor. "
                                                                    "Revise su conexión e inténtelo nuevamente.");
        break;
    case FalloDescarga::Otro:
        controlador->mensajeErrorInternet->Mostrar("¡Error en la descarga!", "Inténtelo nuevamente.");
        break;
    }
}

// A merge of the server's list makes new meditation records and ends the old
// ones. The panel moves to the new records, by position, before anything
// reads them: the row, the selection and the detail, with the new records'
// audio loaded again.
void MenuMeditaciones::SeguirRegistros() {
    if (!tema) return;
    std::vector<Meditacion>& m = tema->meditaciones;
    // Current means as many items as records and every item's record still alive. An empty theme
    // with an empty row counts as current, so nothing is redone on each update.
    bool vigentes = meditacionesUI.size() == m.size();
    for (MeditacionUI* ui : meditacionesUI) vigentes = vigentes && ui->RegistroVivo();
    if (vigentes) return;
    // Without its template the row cannot be made, now or later.
    if (meditacionesUI.size() != m.size() && !platform::engine().has_template(plantillaMeditacion)) return;

    platform::log("Meditaciones renovadas");
    const bool danado = tema->CargarAudios() > 0;
    if (titulo) titulo->content = tema->titulo;
    if (descripcion) descripcion->content = tema->subtitulo;
    if (meditacionesUI.size() != m.size()) {
        // A remade row has new items, so the old selection is lost and CrearListaMeditaciones
        // offers one by progress.
        LimpiarContenido();
        CrearListaMeditaciones(m);
    } else {
        // Stays 0 when the item selected last belongs to another row or is gone.
        std::size_t elegida = 0;
        for (std::size_t i = 0; i < meditacionesUI.size(); ++i) {
            if (meditacionesUI[i] == MeditacionUI::anterior()) elegida = i;
            // Each item gets its new record before the click below, since OnBtnClick does not run
            // its handlers for a record that has ended, and the panel would keep the old
            // selection.
            meditacionesUI[i]->Actualizar(&m[i]);
        }
        if (!m.empty()) meditacionesUI[elegida]->OnBtnClick();
    }
    // The texts of a download under way stay as they are until it is accepted.
    if (!vistaDescarga || !vistaDescarga->node().active_self()) ActualizarTextoBoton();
    if (danado) AvisarAudioDanado();
}

void MenuMeditaciones::MostrarBoton(bool visible) {
    if (btnEmpezar) btnEmpezar->node().set_active(visible);
}

// Uses the same test as OnBtnEmpezar, so the label matches what a press does. Call it whenever the
// audio on hand may have changed.
void MenuMeditaciones::ActualizarTextoBoton() {
    if (txtBtnEmpezar && tema) txtBtnEmpezar->content = tema->NecesitaActualizar() ? "Descargar" : "Empezar";
}
