#pragma once

#include "platform/apple_sign_in.h"
#include "platform/engine/component.h"

namespace platform {
class Node;
class Text;
class Image;
class Group;
}  // namespace platform
class MensajePopUp;

// The first-run screen: sign in (or not), the welcome reward on the first
// sign-in, then the tutorial; skip is the only way out.
class ControladorRegistroTutorial : public platform::Component {
public:
    // Set by the layout.
    platform::Text* titulo = nullptr;
    platform::Node* tutorial = nullptr;
    platform::Node* registro = nullptr;
    MensajePopUp* mensajeError = nullptr;
    platform::Node* btnLoginApple = nullptr;
    platform::Node* ventanaMensaje = nullptr;
    platform::Group* popUpGroup = nullptr;
    platform::Node* popUp = nullptr;
    platform::Image* fondoMensaje = nullptr;
    // Tells the user when progress was reset or cannot be saved (AvisoAlmacen).
    MensajePopUp* mensajeAlmacen = nullptr;
    // No browser could show the sign-in page.
    MensajePopUp* mensajeNavegador = nullptr;
    // The answer of the sign-in page was refused.
    MensajePopUp* mensajeLogInRechazado = nullptr;
    // Over the screen while the sign-in page is in the browser.
    platform::Node* esperaNavegador = nullptr;

    void OnBtnFacebook();
    void OnBtnApple();
    void OnBtnOtroMomento();
    // The first-run screen is done: later launches open the main menu.
    void OnBtnSaltar();
    void OnBtnAceptarRecompensa();
    // "Cancelar" while waiting for the sign-in page: gives it up.
    void OnBtnCancelarLogIn();
    void OnLoginComplete();
    void OnLogin(const platform::AppleSignInArgs& args);
    void OnError(const platform::AppleSignInArgs& args);

    void awake() override;
    void start() override;

private:
    void MostrarTutorial();
    void OcultarEspera();
    void MostrarMensajeRecompensa();
};
