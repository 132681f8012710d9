/*
 * Runs the meditation screen by keeping three panels in step: themes, meditations of the chosen
 * theme, and the player. The current theme and meditation are read from static members of the two
 * list menus, so a selection has to be made there before the matching panel is opened here. Panel
 * changes end in one shared slide routine that holds a handle per node, and completion callbacks
 * restore input or hide what is covered. Opening the screen also starts a theme request, whose
 * answer may arrive after this controller is gone, so deferred callbacks test a watch before
 * touching members. The reward pop-ups share one entrance animation.
 */
#include "screens/meditation/controlador_meditaciones.h"

#include <memory>
#include <utility>

#include "net/al_soltar.h"
#include "net/lista_sincronizada.h"
#include "net/mi_servicio_data.h"
#include "platform/engine/engine.h"
#include "platform/engine/group.h"
#include "platform/engine/image.h"
#include "platform/engine/node.h"
#include "platform/engine/text.h"
#include "platform/json.h"
#include "platform/log.h"
#include "platform/services.h"
#include "platform/system.h"
#include "screens/meditation/menu_meditaciones.h"
#include "screens/meditation/menu_temas_meditacion.h"
#include "screens/meditation/reproductor_meditacion.h"
#include "shell/audio_background.h"
#include "state/datos_juego.h"
#include "ui/custom_tweens.h"
#include "ui/util_ui.h"

using platform::Color;
using platform::Group;
using platform::Node;
using platform::RoutineHandle;
using platform::Vec2;

namespace {

constexpr float kDuracionDeslizamiento = 0.25f;
// The hidden panels wait off to the right at this fixed x, whatever the
// canvas width; the slides then move by the real width.
constexpr float kPosFueraDerecha = 1080.0f;


void Mostrar(Node* n, bool valor) {
    if (n) n->set_active(valor);
}

// Takes the handle by reference and leaves it empty, so the stored copy no longer refers to the
// stopped tween and a second call does nothing.
void DetenerSiCorre(RoutineHandle& h) {
    // Stopping an ended tween would still count it off the runner.
    if (h.running()) CustomTweens::DetenerAnimacion(h);
    h = {};
}

}  // namespace

// ---- screen start -------------------------------------------------------------

void ControladorMeditaciones::start() {
    // Measured before anything can slide, because the width is the distance the slides to either
    // side use. With a width of 886, a panel sent right ends at x = 886, not at the 1080 where it
    // was first parked.
    anchoCanvas = UtilUI::ObtenerAnchoPantalla(1920);
    // A theme tapped just before the screen was left must not keep the
    // list closed on the next visit.
    MenuTemasMeditacion::seleccionado = false;

    if (menuTemasMeditacion) menuTemasMeditacion->node().set_active(true);
    if (menuMeditaciones) menuMeditaciones->node().set_active(false);
    if (reproductor) reproductor->node().set_active(false);
    Mostrar(ventanaMensaje, false);
    Mostrar(ventanaRecompensaDiaria, false);
    Mostrar(loader, false);

    // The cards are built before the request goes out, so the list does not depend on the network
    // and a later answer has cards to update.
    if (menuTemasMeditacion) menuTemasMeditacion->CrearListaTemas();

    if (menuMeditaciones) menuMeditaciones->node().rect.anchored_position = {kPosFueraDerecha, 0};
    if (reproductor) reproductor->node().rect.anchored_position = {kPosFueraDerecha, 0};

    ObtenerDataMeditaciones();
}

// ---- theme sync -----------------------------------------------------------------

void ControladorMeditaciones::ObtenerDataMeditaciones() {
    platform::System* sistema = platform::services().system;
    // Leaves before the loader goes up, since without a request nothing would take it down again.
    if (!sistema || !sistema->internet_reachable()) return;

    Mostrar(loader, true);
    // Each request captures its own number. If request 2 starts while 1 is still out, the end of 1
    // finds 1 != 2 and leaves the loader up for 2.
    const int peticion = ++peticionTemas;
    respuestaTemas = false;
    auto w = watch();
    // Runs when the last copy of `fin` is released, whether or not the answer callback was called.
    // After an answer `respuestaTemas` is already true and the call does nothing; without one it
    // is what takes the loader down.
    auto fin = std::make_shared<AlSoltar>([this, w, peticion] {
        if (w.alive()) PeticionTerminada(peticion);
    });
    // `fin` rides with the callback only to be let go together with it.
    MiServicioData::GET(MiServicioData::OBTENER_TEMAS(), std::nullopt, [this, w, peticion, fin](std::string result) {
        // The list is the catalogue's, not the screen's: it is taken even
        // when the user has already left.
        if (!w.alive()) {
            GuardarTemas(result);
            return;
        }
        // Set before the answer is handled, so that the release of `fin` that follows is not taken
        // for a failed request.
        if (peticion == peticionTemas) respuestaTemas = true;
        OnGetTemasComplete(result);
    });
}

void ControladorMeditaciones::PeticionTerminada(int peticion) {
    if (peticion != peticionTemas || respuestaTemas) return;
    // The request failed; the service has logged why. The catalogue stays
    // as it was, and the screen must not wait for ever.
    platform::warn("Temas sin respuesta");
    Mostrar(loader, false);
}

void ControladorMeditaciones::OnGetTemasComplete(const std::string& result) {
    Mostrar(loader, false);
    if (result == "ERROR") return;

    // The cards are refreshed only when the new list was accepted; a rejected answer leaves them
    // as they are.
    if (GuardarTemas(result) && menuTemasMeditacion) menuTemasMeditacion->ActualizarDisponibilidad();
}

bool ControladorMeditaciones::GuardarTemas(const std::string& result) {
    // Read once; the stored text is written from this parse.
    std::optional<platform::Json> lista = ListaSincronizada::LeerData(result, "temas");
    // An unreadable answer gives an empty optional, and the short circuit then returns false
    // without touching the catalogue.
    return lista && DatosJuego::ActualizarDataMeditaciones(*lista);
}

// ---- moving between the panels ----------------------------------------------------

void ControladorMeditaciones::MostrarMeditaciones() {
    // Without a chosen theme there is nothing to fill the panel with, so the theme list stays
    // where it is.
    if (!menuMeditaciones || !menuTemasMeditacion || !MenuTemasMeditacion::temaSeleccionado) return;
    menuMeditaciones->node().set_active(true);
    // Filled before the slide begins, so the panel does not come into view with the previous
    // theme's data.
    menuMeditaciones->SetearDatos(MenuTemasMeditacion::temaSeleccionado);
    MoverPosCentro(menuMeditaciones->node());
    MoverPosIzq(menuTemasMeditacion->node());
}

void ControladorMeditaciones::OnBtnMeditacionesRegresar() {
    MenuTemasMeditacion::seleccionado = false;
    if (MenuTemasMeditacion::temaSeleccionado) MenuTemasMeditacion::temaSeleccionado->LiberarAudios();
    // Refreshed before the list slides back in, so progress made in the meditations shows as soon
    // as the cards do.
    if (menuTemasMeditacion) menuTemasMeditacion->ActualizarProgresos();
    if (menuMeditaciones) MoverPosDer(menuMeditaciones->node());
    if (menuTemasMeditacion) MoverPosCentro(menuTemasMeditacion->node());
}

void ControladorMeditaciones::MostrarReproductor() {
    if (!reproductor || !menuMeditaciones || !MenuTemasMeditacion::temaSeleccionado ||
        !MenuMeditaciones::meditacionSeleccionada)
        return;
    // The list does not slide away here: the player moves in over it. Input is off on both panels
    // during the move, so a tap can't pick another meditation or press a player control halfway.
    // At the end the player takes input and the covered list is deactivated.
    SetInteractable(menuMeditaciones, false);
    reproductor->node().set_active(true);
    reproductor->Mostrar(MenuTemasMeditacion::temaSeleccionado, MenuMeditaciones::meditacionSeleccionada);
    AudioBackground::Pause(false);
    SetInteractable(reproductor, false);
    auto w = watch();
    MoverPosCentro(reproductor->node(), [this, w] {
        if (!w.alive()) return;
        SetInteractable(reproductor, true);
        menuMeditaciones->node().set_active(false);
    });
}

void ControladorMeditaciones::OnBtnReproductorRegresar() {
    AudioBackground::UnPause(false);
    if (!reproductor || !menuMeditaciones) return;
    // The list has to be active again before the player uncovers it. Its input is still off from
    // when the player opened, and comes back only once the slide is over.
    menuMeditaciones->node().set_active(true);
    SetInteractable(reproductor, false);
    auto w = watch();
    MoverPosDer(reproductor->node(), [this, w] {
        if (w.alive()) SetInteractable(menuMeditaciones, true);
    });
}

void ControladorMeditaciones::SetInteractable(platform::Component* panel, bool valor) {
    if (!panel) return;
    // A panel without a `Group` is left unchanged, so the switch depends on the layout having
    // added one.
    if (Group* g = panel->node().get<Group>()) g->interactable = valor;
}

// ---- slides -----------------------------------------------------------------------

void ControladorMeditaciones::MoverPosIzq(Node& rect, std::function<void()> onComplete) {
    Deslizar(rect, -anchoCanvas, true, std::move(onComplete));
}

void ControladorMeditaciones::MoverPosDer(Node& rect, std::function<void()> onComplete) {
    Deslizar(rect, anchoCanvas, true, std::move(onComplete));
}

void ControladorMeditaciones::MoverPosCentro(Node& rect, std::function<void()> onComplete) {
    // Activated first because an earlier slide out may have left the panel hidden.
    rect.set_active(true);
    Deslizar(rect, 0, false, std::move(onComplete));
}

void ControladorMeditaciones::Deslizar(Node& rect, float x, bool ocultarAlFinal, std::function<void()> onComplete) {
    // Two slides on one panel would fight, and the older one's end would
    // hide a panel that is on its way in.
    DetenerSiCorre(deslizamientos[&rect]);
    Node* nodo = &rect;
    platform::Watch vigia = rect.watch();
    deslizamientos[&rect] = CustomTweens::AnimarVector2(
        rect.rect.anchored_position, Vec2{x, 0}, kDuracionDeslizamiento,
        [nodo, vigia, ocultarAlFinal, onComplete = std::move(onComplete)](Vec2 pos, bool terminado) {
            if (!vigia.alive()) return;
            nodo->rect.anchored_position = pos;
            platform::engine().request_redraw();
            if (!terminado) return;
            // Hiding comes before the callback, so a callback that activates this panel again has
            // the last word.
            if (ocultarAlFinal) nodo->set_active(false);
            if (onComplete) onComplete();
        },
        0, Curvas::EaseOutQuad);
}

// ---- reward pop-ups ------------------------------------------------------------------

std::string ControladorMeditaciones::TextoExperiencia(int experiencia) {
    // Zero and negative amounts both give an empty label.
    return experiencia > 0 ? "+" + std::to_string(experiencia) + " de experiencia" : "";
}

void ControladorMeditaciones::MostrarPopUpLevelUp(std::function<void()> onComplete) {
    Mostrar(ventanaMensaje, true);
    onCompleteLevelUp = std::move(onComplete);

    const int n = DatosJuego::ObtenerNivel();
    if (tituloPopUp) {
        // Saved only once, since filling in the title overwrites the marker that the next level-up
        // has to find.
        if (!plantillaTitulo) plantillaTitulo = tituloPopUp->content;
        // The level as users count it, from 1.
        const std::string numero = std::to_string(n + 1);
        const std::string marca = "∆";
        std::string titulo = *plantillaTitulo;
        // The search resumes after the inserted digits. With a stored level of 4, "Nivel ∆"
        // becomes "Nivel 5". The marker takes several bytes in UTF-8, hence `marca.size()` rather
        // than 1.
        for (std::size_t p = titulo.find(marca); p != std::string::npos; p = titulo.find(marca, p + numero.size()))
            titulo.replace(p, marca.size(), numero);
        tituloPopUp->content = titulo;
    }
    if (txtCantidadPlumas) {
        const auto& niveles = DatosJuego::dataNiveles().niveles;
        // The table is indexed with the level counted from 0, unlike the title: level 4 reads
        // `niveles[4]` while the title says 5. A level outside the table shows "+0".
        const int plumas = n >= 0 && n < int(niveles.size()) ? niveles[n].numPlumasRecompenza : 0;
        txtCantidadPlumas->content = "+" + std::to_string(plumas);
    }
    if (txtExperienciaLevelUp) txtExperienciaLevelUp->content = TextoExperiencia(experienciaGanada);
    if (popUp) AnimarEntrada(*popUp, popUpGroup, fondoMensaje, tweensLevelUp);
}

void ControladorMeditaciones::OcultarPopUpLevelUp() {
    // The window is hidden before the callback runs, so the callback can open another pop-up
    // without this one still on top.
    Mostrar(ventanaMensaje, false);
    // Kept: the next showing replaces it.
    if (onCompleteLevelUp) onCompleteLevelUp();
}

void ControladorMeditaciones::MostrarPopUpRecompensaDiaria() {
    Mostrar(ventanaRecompensaDiaria, true);
    if (txtExperienciaDiaria) txtExperienciaDiaria->content = TextoExperiencia(experienciaGanada);
    if (popUpRecompensaDiaria)
        AnimarEntrada(*popUpRecompensaDiaria, recompensaDiariaGroup, fondoRecompenza, tweensRecompensa);
}

void ControladorMeditaciones::AnimarEntrada(Node& tarjeta, Group* grupo, platform::Image* fondo,
                                            RoutineHandle (&tweens)[3]) {
    // The array is the caller's member, passed by reference, so showing a pop-up again stops its
    // own earlier entrance before the values restart from 0.
    for (RoutineHandle& h : tweens) DetenerSiCorre(h);
    auto w = watch();
    if (grupo) {
        tweens[0] = CustomTweens::AnimarValor(0, 1, 0.5f, [w, grupo](float a, bool) {
            if (!w.alive()) return;
            grupo->alpha = a;
            platform::engine().request_redraw();
        });
    }
    if (fondo) {
        tweens[1] = CustomTweens::AnimarColor(Color{0, 0, 0, 0}, Color{0, 0, 0, 0.5f}, 0.5f, [w, fondo](Color c, bool) {
            if (w.alive()) fondo->color = c;
        });
    }
    Node* carta = &tarjeta;
    // The card grows for twice as long as the fades last, and `EaseOutBack` carries the scale
    // slightly past 1 before it settles there.
    tweens[2] = CustomTweens::AnimarValor(
        0, 1, 1.0f,
        [w, carta](float s, bool) {
            if (w.alive()) carta->rect.local_scale = {s, s, s};
        },
        0, Curvas::EaseOutBack);
}

// ---- leaving the screen --------------------------------------------------------------

void ControladorMeditaciones::IrAlMensajeAngelical() {
    platform::engine().load_screen("MensajeAngelical");
    // The flag is static, so clearing it after `load_screen` uses nothing of this controller.
    MenuTemasMeditacion::seleccionado = false;
}

void ControladorMeditaciones::OnBtnTemasRegresar() {
    platform::engine().load_screen("MainMenu");
    MenuTemasMeditacion::seleccionado = false;
}

void ControladorMeditaciones::OnBtnTemporizador() {
    platform::engine().load_screen("Temporizador");
    MenuTemasMeditacion::seleccionado = false;
}
