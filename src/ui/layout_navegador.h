#pragma once

#include <functional>

namespace platform {
class Node;
}
class MensajePopUp;

// What a screen shows while a page of the social network is in the browser.

// "EsperaNavegador", laid out under `padre` and hidden: a veil over the
// whole screen (it keeps presses off whatever lies beneath), a card with the
// busy ring "PopUp/Anillo", "PopUp/Titulo" ("Esperando al navegador…"),
// "PopUp/Descripcion" and "PopUp/BtnCancelar", which runs `alCancelar`
// (Escape or Backspace as well). The screen shows and hides it.
platform::Node* ConstruirEsperaNavegador(platform::Node& padre, std::function<void()> alCancelar);

// "MensajeNavegador": the app's message dialog (layout_mensaje_pop_up.h),
// saying that no browser could be opened and what to do about it.
MensajePopUp* ConstruirMensajeNavegador(platform::Node& padre);

// "MensajeLogInRechazado": the message dialog saying that the answer the
// network's sign-in page sent back was refused, so no account was connected.
MensajePopUp* ConstruirMensajeLogInRechazado(platform::Node& padre);
