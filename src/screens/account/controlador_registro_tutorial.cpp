/*
 * Switches the first-run screen between two panels, registration and tutorial, with the reward
 * window laid over them. start() picks the panel from the sign-in state; a finished sign-in then
 * leads to the tutorial, either directly or through the reward window's accept button. Callbacks
 * of logins and tweens are tied to this component's watch, because both can outlast the screen.
 */
#include "screens/account/controlador_registro_tutorial.h"

#include "platform/engine/engine.h"
#include "platform/engine/group.h"
#include "platform/engine/image.h"
#include "platform/engine/node.h"
#include "platform/engine/text.h"
#include "platform/log.h"
#include "platform/services.h"
#include "platform/system.h"
#include "shell/aviso_almacen.h"
#include "shell/services/controlador_facebook.h"
#include "state/datos_juego.h"
#include "ui/custom_tweens.h"
#include "ui/mensaje_pop_up.h"

using namespace platform;

void ControladorRegistroTutorial::awake() {
    // Nothing shows it again: the desktop offers the social sign-in only.
    if (btnLoginApple) btnLoginApple->set_active(false);
}

void ControladorRegistroTutorial::start() {
    // The layout builds this window active. It has to be hidden before the early return below, or
    // a player already signed in would find it lying over the tutorial.
    ventanaMensaje->set_active(false);
    // A damaged store that lost the first-run flag lands here, not on the menu.
    AvisoAlmacen::Avisar(mensajeAlmacen);
    if (ControladorFacebook::estaLogueado()) {
        MostrarTutorial();
        return;
    }
    titulo->content = "Registro";
    registro->set_active(true);
    tutorial->set_active(false);
    // Back from the network's page that the browser left this screen for.
    if (ControladorFacebook::LogInDeVueltaEn("RegistroTutorial")) OnBtnFacebook();
}

// Both panels share one title node, so its text changes together with their visibility; start()
// sets the opposite state.
void ControladorRegistroTutorial::MostrarTutorial() {
    titulo->content = "Tutorial";
    registro->set_active(false);
    tutorial->set_active(true);
}

// Serves the button and also start(), when a sign-in that left the page comes back: the new run
// holds none of the old callbacks, so the same call hands them over again.
void ControladorRegistroTutorial::OnBtnFacebook() {
    if (!services().system->internet_reachable()) {
        mensajeError->Mostrar();
        return;
    }
    // The login outlives the screen; its callbacks must not.
    Watch w = watch();
    bool abierta = ControladorFacebook::LogIn(guarded(w, [this] { OnLoginComplete(); }), nullptr, nullptr,
                                              guarded(w, [this](ControladorFacebook::FalloLogIn fallo) {
                                                  OcultarEspera();
                                                  // Stays null for any other kind of failure, which
                                                  // then just takes the waiting panel down without a
                                                  // dialog.
                                                  MensajePopUp* m = nullptr;
                                                  if (fallo == ControladorFacebook::FalloLogIn::SinNavegador)
                                                      m = mensajeNavegador;
                                                  if (fallo == ControladorFacebook::FalloLogIn::Rechazado)
                                                      m = mensajeLogInRechazado;
                                                  if (m) m->Mostrar();
                                              }));
    // The page is in the browser: say so here, with a way to give it up.
    if (abierta && esperaNavegador) esperaNavegador->set_active(true);
}

void ControladorRegistroTutorial::OcultarEspera() {
    if (esperaNavegador) esperaNavegador->set_active(false);
}

void ControladorRegistroTutorial::OnBtnCancelarLogIn() {
    // Takes the panel down at once instead of counting on the failure callback to do it.
    OcultarEspera();
    ControladorFacebook::CancelarLogIn();
}

void ControladorRegistroTutorial::OnLoginComplete() {
    OcultarEspera();
    // False means there is no reward to hand out this time, so the window announcing it is
    // skipped.
    if (!DatosJuego::CobrarRecompensaPrimerLogin()) {
        MostrarTutorial();
        return;
    }
    MostrarMensajeRecompensa();
}

// Three tweens start together: in half a second the window fades in and the backdrop goes from
// clear to half-opaque black, while the box takes a full second to grow.
void ControladorRegistroTutorial::MostrarMensajeRecompensa() {
    ventanaMensaje->set_active(true);
    Watch w = watch();
    CustomTweens::AnimarValor(0, 1, 0.5f, guarded(w, [this](float v, bool) { popUpGroup->alpha = v; }));
    CustomTweens::AnimarColor(Color{0, 0, 0, 0}, Color{0, 0, 0, 0.5f}, 0.5f,
                              guarded(w, [this](Color c, bool) { fondoMensaje->color = c; }));
    // EaseOutBack runs past its end value before settling, so the box swells a little beyond full
    // size and comes back to 1.
    CustomTweens::AnimarValor(
        0, 1, 1.0f, guarded(w, [this](float v, bool) { popUp->rect.local_scale = Vec3{v, v, v}; }), 0,
        CustomTweens::EaseOutBack);
}

void ControladorRegistroTutorial::OnBtnAceptarRecompensa() {
    MostrarTutorial();
    ventanaMensaje->set_active(false);
}

void ControladorRegistroTutorial::OnBtnOtroMomento() { MostrarTutorial(); }

void ControladorRegistroTutorial::OnBtnSaltar() {
    platform::log("OnBtnSaltar");
    // Pressing skip is what clears the flag in this class; a player who quits during the tutorial
    // leaves it as it was.
    DatosJuego::setMostrarPrimeraVez(false);
    engine().load_screen("MainMenu");
}

void ControladorRegistroTutorial::OnBtnApple() {
    // The layout puts AppleSignIn on this same node; its answer arrives later in OnLogin or
    // OnError.
    if (auto* apple = node().get<AppleSignIn>()) apple->log_in();
}

void ControladorRegistroTutorial::OnLogin(const AppleSignInArgs& args) {
    platform::log("Sign in with Apple login has completed.");
    // The identity token stays out of the log.
    platform::log(args.user_info.display_name + " " + args.user_info.email + " " + args.user_info.user_id);
    MostrarMensajeRecompensa();
}

void ControladorRegistroTutorial::OnError(const AppleSignInArgs& args) {
    platform::log("A Sign in with Apple error has occured! " + args.error);
    // Borrows the connection dialog but passes its own title and text, since the layout's wording
    // is about Facebook.
    mensajeError->Mostrar("Error", "No se pudo registrar con Apple.");
}
