#pragma once

#include <functional>
#include <string>

#include "platform/engine/component.h"

namespace platform {
class Node;
}

// The friends panel of the options screen: asks the app's server for the
// player's friends when it starts (signed in only) and offers the invitation.
class AmigosFacebook : public platform::Component {
public:
    // Set by the layout; the server's answer does not fill them yet.
    platform::Node* plantillaAmigo = nullptr;
    platform::Node* content = nullptr;
    // Tells the user the invitation went out.
    std::function<void()> onInvitacionEnviada;
    // Tells the user no browser could show the invitation's page.
    std::function<void()> onSinNavegador;

    void ObtenerAmigos();
    void OnObtenerAmigosCompleto(const std::string& respuesta);
    void OnBtnInvitarAmigos();

    void start() override;
};
