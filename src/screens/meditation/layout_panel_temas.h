#pragma once

namespace platform {
class Engine;
class Node;
}  // namespace platform
class ControladorMeditaciones;
class MenuTemasMeditacion;

// Names of the list item templates of the meditations screen.
inline constexpr const char* kPlantillaTema = "PlantillaTema";
inline constexpr const char* kPlantillaMeditacion = "PlantillaMeditacion";

// Registers the theme card and the meditation item templates.
void RegistrarPlantillasMeditacion(platform::Engine& engine);

// The theme list panel "PanelTemas" under the screen root: the header with
// its back control "BtnRegresar" and the cards in "Scroll/Contenedor", built
// when the screen starts.
MenuTemasMeditacion& ConstruirPanelTemas(platform::Node& raiz, ControladorMeditaciones& c);
