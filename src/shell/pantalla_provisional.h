#pragma once

#include <string>

namespace platform {
class Node;
}

// A plain screen for a section that is not built yet: its title, a line that
// says so, and the way back to the main menu ("BtnRegresar").
void ConstruirPantallaProvisional(platform::Node& raiz, const std::string& titulo, const std::string& icono);
