#pragma once

#include <optional>
#include <string>

#include "platform/engine/component.h"
#include "platform/engine/routine.h"

namespace platform {
class Node;
class Text;
class ScrollView;
}  // namespace platform

class EsferaEnergia;
class MensajePopUp;

// The angelic message screen: feathers buy a message (or the day's free one
// is handed out), the energy sphere is wound, and the message is read. The
// message list is synced with the server when the screen is made.
class ControladorMenuMensaje : public platform::Component {
public:
    // ---- set by the layout ------------------------------------------------------
    int costoMensaje = 10;
    // Turns of the sphere that reveal the message.
    int giros = 7;
    platform::ScrollView* scrollView = nullptr;
    platform::Text* textoPlumas = nullptr;
    platform::Text* mensaje = nullptr;
    platform::Text* textoPrecio = nullptr;
    // Laid out with "∆" where the number of turns goes.
    platform::Text* tituloEsfera = nullptr;
    MensajePopUp* popUpNoPlumas = nullptr;
    platform::Node* compraMensaje = nullptr;
    EsferaEnergia* esferaMensaje = nullptr;
    platform::Node* vistaMensaje = nullptr;
    platform::Node* vistaLoader = nullptr;

    // Texts shorter than this many UTF-16 units fit the card without
    // scrolling.
    static constexpr std::size_t kLargoSinScroll = 320;
    static constexpr float kAltoCorto = 700;
    static constexpr float kAltoLargo = 1500;

    void awake() override;
    void start() override;
    void on_destroy() override;

    void OnBtnComprarMensaje();
    void OnBtnCerrar();
    void OnBtnRegresar();
    void MostrarEsfera();
    // Called by the sphere when it has faded out.
    void MostrarMensaje();

    // The sync's answer; the request outlives the screen, so this also runs
    // (and stores the list) after the screen was left.
    static void OnGetMensajesComplete(const std::string& result);

private:
    void ObtenerDataMensajes();
    void PeticionTerminada();

    bool sincronizando = false;
    platform::RoutineHandle tweenTexto;
};
