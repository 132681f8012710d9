// The account parts of the options screen: connecting and disconnecting the
// social account, the name and picture, the daily share bonus, the friends
// and connect windows.
#include "platform/engine/image.h"
#include "platform/engine/node.h"
#include "platform/engine/text.h"
#include "platform/clock.h"
#include "platform/services.h"
#include "platform/system.h"
#include "screens/options/controlador_opciones.h"
#include "shell/services/controlador_facebook.h"
#include "state/datos_juego.h"
#include "state/datos_jugador.h"
#include "ui/foto_redonda.h"
#include "ui/mensaje_pop_up.h"

using platform::Node;

namespace {

const char* kConectarse = "Conectarse con Facebook";
const char* kDesconectarse = "Desconectarse de Facebook";

// Uses the system service without checking it, so it must be set before any account button is
// pressed.
bool HayConexion() { return platform::services().system->internet_reachable(); }

// Accepts null because the account rows are optional: a layout without them leaves these pointers
// empty.
void Etiqueta(platform::Text* t, const std::string& texto) {
    if (t) t->content = texto;
}

std::string NombreCompleto() { return DatosJugador::nombre() + " " + DatosJugador::apellido(); }

}  // namespace

// Prepared here because start() already asks for the login state through IniciarCuenta.
void ControladorOpciones::awake() { ControladorFacebook::Inicializar(); }

void ControladorOpciones::IniciarCuenta() {
    if (ControladorFacebook::estaLogueado()) {
        Etiqueta(tituloNombreUsuario, NombreCompleto());
        Etiqueta(txtBtnFb, kDesconectarse);
        ControladorFacebook::ObtenerFotoPerfil(platform::guarded(watch(), [this] { OnProfilePicCompleto(); }));
        return;
    }
    Etiqueta(tituloNombreUsuario, "");
    Etiqueta(txtBtnFb, kConectarse);
    // Back from the network's page that the browser left this screen for:
    // the sign-in goes on as if it had never left.
    if (ControladorFacebook::LogInDeVueltaEn("MenuOpciones")) ConectarseFB();
}

void ControladorOpciones::ConectarseFB() {
    if (!HayConexion()) {
        mensajeError->Mostrar();
        return;
    }
    if (ControladorFacebook::estaLogueado()) {
        ControladorFacebook::LogOut();
        DatosJugador::BorrarDatos();
        Etiqueta(txtBtnFb, kConectarse);
        Etiqueta(tituloNombreUsuario, "");
        return;
    }
    platform::Watch w = watch();
    bool abierta = ControladorFacebook::LogIn(platform::guarded(w, [this] { OnLoginCompleto(); }),
                                              platform::guarded(w, [this] { OnDataUsuarioCompleto(); }),
                                              platform::guarded(w, [this] { OnProfilePicCompleto(); }),
                                              platform::guarded(w, [this](ControladorFacebook::FalloLogIn fallo) {
                                                  OcultarEspera();
                                                  if (fallo == ControladorFacebook::FalloLogIn::SinNavegador)
                                                      MostrarSinNavegador();
                                                  if (fallo == ControladorFacebook::FalloLogIn::Rechazado &&
                                                      mensajeLogInRechazado)
                                                      mensajeLogInRechazado->Mostrar();
                                              }));
    // The page is in the browser: say so here, with a way to give it up.
    if (abierta && esperaNavegador) esperaNavegador->set_active(true);
}

void ControladorOpciones::OcultarEspera() {
    if (esperaNavegador) esperaNavegador->set_active(false);
}

void ControladorOpciones::OnBtnCancelarLogIn() {
    OcultarEspera();
    ControladorFacebook::CancelarLogIn();
}

void ControladorOpciones::MostrarSinNavegador() {
    if (mensajeNavegador) mensajeNavegador->Mostrar();
}

void ControladorOpciones::OnLoginCompleto() {
    OcultarEspera();
    Etiqueta(txtBtnFb, kDesconectarse);
    if (ventanaEnReserva) {
        // The waiting window takes the connect window's place, and with it
        // the title and the slide-out, so no window is left showing under
        // the next one.
        ventanaEnReserva->set_active(true);
        if (ventanaContectarFB) ventanaContectarFB->set_active(false);
        ventanaActiva = ventanaEnReserva;
        Etiqueta(tituloVentanaInformativa, ventanaEnReserva->name());
    }
    if (DatosJuego::CobrarRecompensaPrimerLogin())
        mensaje->Mostrar("!Gracias por registrarte!", "Te regalamos:", DatosJuego::kRecompensaPrimerLogin);
}

void ControladorOpciones::OnDataUsuarioCompleto() { Etiqueta(tituloNombreUsuario, NombreCompleto()); }

void ControladorOpciones::OnProfilePicCompleto() {
    if (!imgProfile) return;
    // Without a picture the laid-out silhouette stays.
    if (DatosJugador::fotoPerfil.empty()) return;
    imgProfile->sprite = FotoRedonda(DatosJugador::fotoPerfil);
    imgProfile->node().rect.pivot = {0.5f, 0.5f};
}

void ControladorOpciones::OnCompartirFB() {
    if (!ControladorFacebook::estaLogueado()) {
        OnMostrarVentanaInformativa(ventanaContectarFB);
        return;
    }
    if (!HayConexion()) {
        mensajeError->Mostrar();
        return;
    }
    platform::Watch w = watch();
    ControladorFacebook::Compartir(platform::guarded(w, [this] { OnCompleteCompartir(); }),
                                   platform::guarded(w, [this] { MostrarSinNavegador(); }));
}

void ControladorOpciones::OnCompleteCompartir() {
    const platform::DateTime L = DatosJuego::fechaUltimaShare();
    const platform::DateTime N = platform::services().clock->now();
    // Field by field, not as a date: a clock set back can pay again.
    bool pagar = false;
    if (L.year < N.year)
        pagar = true;
    else if (L.month < N.month)
        pagar = true;
    else if (L.day < N.day)
        pagar = true;
    if (!pagar) {
        // The share went out; only the day's feathers are already paid.
        mensaje->Mostrar("¡Gracias por compartir!", "Hoy ya recibiste tus plumas. Regresa mañana por más.");
        return;
    }
    mensaje->Mostrar("¡Gracias por Compartir!", "Regresa mañana para obtener más plumas", recompenzaPlumas);
    DatosJuego::setFechaUltimaShare(N);
    DatosJuego::SumarPlumas(recompenzaPlumas);
}

void ControladorOpciones::OnBtnCompartir() {
    platform::Watch w = watch();
    ControladorFacebook::Compartir(platform::guarded(w, [this] { OnBtnRegresarVentaInformativa(); }),
                                   platform::guarded(w, [this] { MostrarSinNavegador(); }));
}

void ControladorOpciones::OnBtnVerAmigosFB(Node* ventana) {
    if (ControladorFacebook::estaLogueado()) {
        OnMostrarVentanaInformativa(ventana);
        return;
    }
    // Remembered so that OnLoginCompleto can put this window in the connect window's place. Going
    // back clears it.
    ventanaEnReserva = ventana;
    OnMostrarVentanaInformativa(ventanaContectarFB);
}
