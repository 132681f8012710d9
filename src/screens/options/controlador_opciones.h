#pragma once

#include <string>

#include "platform/engine/component.h"
#include "platform/engine/routine.h"

namespace platform {
class Image;
class Node;
class Text;
}  // namespace platform
class MensajePopUp;
class SliderOpciones;

// The options screen: the music switch, the information windows that slide
// in over the settings from the right edge, rating the app and going back.
class ControladorOpciones : public platform::Component {
public:
    // The app's page in each phone store: settings of the build.
    static const std::string urlTiendaAndroid;
    static const std::string urlTiendaIOS;
    // A computer has no app store for it: "Calificar la app" opens this.
    static const std::string urlProyecto;

    // Set by the layout.
    SliderOpciones* sliderSonido = nullptr;
    platform::Node* ajustes = nullptr;
    platform::Node* ventanasInformativas = nullptr;
    // The account rows: set by the layout that fills the account slots
    // (layout_menu_opciones.h); empty until then, and nothing here needs them.
    platform::Image* imgProfile = nullptr;
    platform::Text* tituloNombreUsuario = nullptr;
    platform::Text* tituloVentanaInformativa = nullptr;
    platform::Text* txtBtnFb = nullptr;
    platform::Node* ventanaContectarFB = nullptr;
    MensajePopUp* mensaje = nullptr;
    MensajePopUp* mensajeError = nullptr;
    // No browser could show a page (sign-in, share, invitation, rating).
    MensajePopUp* mensajeNavegador = nullptr;
    // The answer of the sign-in page was refused.
    MensajePopUp* mensajeLogInRechazado = nullptr;
    // Over the screen while the sign-in page is in the browser.
    platform::Node* esperaNavegador = nullptr;
    int recompenzaPlumas = 10;
    platform::Node* opcionCompartir = nullptr;

    platform::Node* ventanaActiva = nullptr;
    platform::Node* ventanaEnReserva = nullptr;

    static constexpr float kDuracionDeslizamiento = 0.25f;

    void awake() override;
    void start() override;

    void OnCambioSonido(bool estado);
    void OnMostrarVentanaInformativa(platform::Node* ventana);
    void OnBtnRegresarVentaInformativa();
    void ApagarVentanaInformativa(platform::Node* ventana);
    void OnBtnCalificar();
    void OpenURL(const std::string& url);
    void OnBtnRegresar();

    // The account (controlador_opciones_cuenta.cpp).
    void ConectarseFB();
    void OnCompartirFB();
    void OnBtnCompartir();
    void OnBtnVerAmigosFB(platform::Node* ventana);
    void OnLoginCompleto();
    void OnDataUsuarioCompleto();
    void OnProfilePicCompleto();
    void OnCompleteCompartir();
    // "Cancelar" while waiting for the sign-in page: gives it up.
    void OnBtnCancelarLogIn();
    void MostrarSinNavegador();

private:
    void IniciarCuenta();
    void OcultarEspera();
    void Deslizar(bool entrar);
    platform::RoutineHandle deslizamiento;
};
