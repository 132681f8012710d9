#pragma once

namespace platform {
class Node;
}

class ControladorMeditaciones;

// The two reward windows of the meditations screen, laid out under `raiz`,
// hidden, with the controller's fields filled in. Each is a veil over the
// whole screen (it keeps presses off the panels) with a card in the middle
// and its controls under the card.
//
// "VentanaLevelUp": the level reached ("¡Nivel ∆ alcanzado!", the title
// template) and the feathers it paid; "BtnCerrar" closes it.
void ConstruirVentanaLevelUp(platform::Node& raiz, ControladorMeditaciones& c);

// "VentanaRecompensaDiaria": the free message of the day; "BtnIrMensajes"
// leads to the messages screen, "BtnCerrar" only closes the window.
void ConstruirVentanaRecompensaDiaria(platform::Node& raiz, ControladorMeditaciones& c);
