/*
 * Drives the options screen: the sound switch, the information windows that slide in over the
 * settings, the outgoing links and the way back to the main menu. Showing a window and going back
 * both end in Deslizar(), which moves the shared container. ventanaActiva remembers which window
 * is inside it and deslizamiento holds the slide under way. What must disappear is switched off
 * only when a slide ends, so both sides stay visible while it moves.
 */
#include "screens/options/controlador_opciones.h"

#include "platform/engine/engine.h"
#include "platform/engine/node.h"
#include "platform/engine/text.h"
#include "platform/log.h"
#include "platform/services.h"
#include "platform/system.h"
#include "shell/audio_background.h"
#include "state/datos_juego.h"
#include "ui/custom_tweens.h"
#include "ui/slider_opciones.h"
#include "ui/util_ui.h"

using platform::Node;
using platform::Vec2;

// The addresses are set at build time through macros. These strings are built during static
// initialisation, so static initialisers in other source files must not read them.
const std::string ControladorOpciones::urlTiendaAndroid = VELUNORA_URL_TIENDA_ANDROID;
const std::string ControladorOpciones::urlTiendaIOS = VELUNORA_URL_TIENDA_IOS;
const std::string ControladorOpciones::urlProyecto = VELUNORA_URL_PROYECTO;

void ControladorOpciones::start() {
    if (sliderSonido) {
        // The saved state goes in before the handler is attached, so restoring it does not come
        // back through OnCambioSonido() as if the user had changed it.
        sliderSonido->setEstado(DatosJuego::audioPrendido());
        sliderSonido->onCambioEstado = platform::guarded(watch(), [this](bool estado) { OnCambioSonido(estado); });
    }
    if (ventanasInformativas) ventanasInformativas->set_active(false);
    if (ajustes) ajustes->set_active(true);
    if (opcionCompartir) opcionCompartir->set_active(true);
    IniciarCuenta();
}

void ControladorOpciones::OnCambioSonido(bool estado) {
    DatosJuego::setAudioPrendido(estado);
    // Mute is the opposite of the stored flag, read back after saving so that sound and setting
    // agree.
    AudioBackground::setMute(!DatosJuego::audioPrendido());
}

void ControladorOpciones::OnMostrarVentanaInformativa(Node* ventana) {
    Deslizar(true);
    // One window at a time, even when the last one had not slid out yet.
    if (ventanaActiva && ventanaActiva != ventana) ventanaActiva->set_active(false);
    // Set after Deslizar(true) has stopped a slide still going out; that slide's end would
    // otherwise switch off whichever window is recorded here.
    ventanaActiva = ventana;
    if (ventana) ventana->set_active(true);
    // The node's name doubles as the visible title, so renaming a window in the layout changes
    // what the user reads.
    if (tituloVentanaInformativa && ventana) tituloVentanaInformativa->content = ventana->name();
    platform::engine().request_redraw();
}

void ControladorOpciones::OnBtnRegresarVentaInformativa() {
    ventanaEnReserva = nullptr;
    // The window is not hidden here, or the container would slide out empty; the end of the slide
    // does it.
    Deslizar(false);
}

void ControladorOpciones::ApagarVentanaInformativa(Node* ventana) {
    if (ventana) ventana->set_active(false);
}

void ControladorOpciones::OnBtnCalificar() { OpenURL(urlProyecto); }

void ControladorOpciones::OpenURL(const std::string& url) {
    platform::log("OpenURL " + url);
    // Without a system service nothing happens at all; the notice about a missing browser comes
    // only when the attempt reports failure.
    if (auto* sistema = platform::services().system)
        sistema->open_url(url, platform::guarded(watch(), [this](bool abierta) {
                              if (!abierta) MostrarSinNavegador();
                          }));
}

void ControladorOpciones::OnBtnRegresar() { platform::engine().load_screen("MainMenu"); }

// The container comes in from the right edge and goes back out there. A
// slide started while the other one runs replaces it: otherwise the first
// one's end would hide what the second has just shown.
void ControladorOpciones::Deslizar(bool entrar) {
    if (!ventanasInformativas) return;
    CustomTweens::DetenerAnimacion(deslizamiento);
    deslizamiento = {};
    const float ancho = UtilUI::ObtenerAnchoPantalla(1920);
    Vec2 fuera{ancho, 0}, dentro{0, 0};
    // Whatever is about to be seen is switched on before the movement: the container when
    // entering, the settings it uncovers when leaving.
    if (entrar) {
        ventanasInformativas->set_active(true);
    } else if (ajustes) {
        ajustes->set_active(true);
    }
    // Entering starts from outside the right edge. Leaving starts from wherever the container is,
    // so going back halfway, say at x = 300, carries on from 300 without a jump.
    deslizamiento = CustomTweens::AnimarVector2(entrar ? fuera : ventanasInformativas->rect.anchored_position,
                                                entrar ? dentro : fuera, kDuracionDeslizamiento,
                                                platform::guarded(watch(),
                                                                  [this, entrar](Vec2 v, bool terminado) {
                                                                      ventanasInformativas->rect.anchored_position = v;
                                                                      if (!terminado) return;
                                                                      // Dropped at once because the next Deslizar() stops
                                                                      // this handle without asking whether it still runs,
                                                                      // and an ended tween must not be stopped again.
                                                                      deslizamiento = {};
                                                                      if (entrar) {
                                                                          if (ajustes) ajustes->set_active(false);
                                                                      } else {
                                                                          // Looked up when the slide ends, not when it starts,
                                                                          // so it is the window recorded at that moment that
                                                                          // goes off.
                                                                          if (ventanaActiva)
                                                                              ventanaActiva->set_active(false);
                                                                          ventanasInformativas->set_active(false);
                                                                      }
                                                                  }),
                                                0, CustomTweens::EaseOutQuad);
}
