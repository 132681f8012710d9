#pragma once

#include <string>

namespace platform {
class Node;
}

// The app's standard message dialog, laid out under `padre` and hidden until
// its MensajePopUp is shown: a veil over the whole screen (it also keeps
// presses off whatever lies beneath), a rounded card "PopUp" with "Titulo",
// "Descripcion", the feather row "Plumas/NumPlumas" when `conPlumas`, and
// "BtnAceptar", which hides the dialog. Screens add their own buttons to the
// card, or more listeners to BtnAceptar.
platform::Node* ConstruirMensajePopUp(platform::Node& padre, const std::string& nombre = "MensajePopUp",
                                      bool conPlumas = false, const std::string& textoBoton = "Aceptar");
