#pragma once

#include <string>
#include <vector>

#include "platform/engine/component.h"
#include "platform/engine/math.h"

namespace platform {
class Node;
}
class ControladorMeditaciones;
class TemaMeditacion;
class TemaUI;

// The first panel of the meditations screen: every theme of the catalogue as
// a card, in two columns, in catalogue order.
class MenuTemasMeditacion : public platform::Component {
public:
    // Outlive the screen. The theme opened last, and the guard that keeps a
    // second tap from opening another theme until the controller clears it.
    static inline TemaMeditacion* temaSeleccionado = nullptr;
    static inline bool seleccionado = false;

    // Set by the layout.
    ControladorMeditaciones* controlador = nullptr;
    // The registered template of one card (carrying a TemaUI) and the size
    // that template gives it.
    std::string plantillaTema;
    platform::Vec2 tamPlantillaTema{};
    // Holds the cards; carries a GridLayout.
    platform::Node* contenedorTemas = nullptr;

    std::vector<TemaUI*> temasUI;

    void CrearListaTemas();
    void ActualizarDisponibilidad();
    void ActualizarProgresos();
};
