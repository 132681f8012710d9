#pragma once

namespace platform {
class Engine;
}

// Every screen of the app, registered by the name it is loaded under. The
// platform opens "Splash" at launch; the other names are loaded by the app.
void RegistrarPantallas(platform::Engine& engine);

inline constexpr const char* kPantallaInicial = "Splash";
