#pragma once

namespace platform {
class Node;
}
class ControladorMeditaciones;
class MenuMeditaciones;

// The meditation panel "PanelMeditaciones" under the screen root: the theme's
// background, "BtnRegresar", the theme's title and description, the row of
// items "Lista/Meditacion<i>", the detail and the action button "BtnAccion",
// with the download dialog "MenuDescarga" over it all.
MenuMeditaciones& ConstruirPanelMeditaciones(platform::Node& raiz, ControladorMeditaciones& c);

// Builds one meditation item into a template's node.
void ConstruirMeditacionUI(platform::Node& n);
