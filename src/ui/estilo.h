#pragma once

#include <functional>
#include <string>

#include "platform/engine/math.h"
#include "platform/engine/node.h"
#include "platform/engine/text.h"

// The app's look: its palette and the few builders every screen layout uses,
// so the screens share one visual language.
namespace estilo {

inline const platform::Color kTinta = platform::Color::rgb(0xFFFFFF);
inline const platform::Color kTintaSuave = platform::Color::rgb(0xD9D4F2);
inline const platform::Color kOro = platform::Color::rgb(0xF3C969);
inline const platform::Color kRosa = platform::Color::rgb(0xF2A7C3);
inline const platform::Color kIndigo = platform::Color::rgb(0x2A2360);
inline const platform::Color kNoche = platform::Color::rgb(0x151233);
inline const platform::Color kBoton = platform::Color::rgb(0x5B4FB3);
inline const platform::Color kVelo = platform::Color::rgb(0x0B0920, 0.72f);

// A picture filling its parent (the screen's background).
platform::Node* Fondo(platform::Node& padre, const std::string& sprite);
// A picture that only decorates: it keeps its aspect and lets taps through.
platform::Node* Dibujo(platform::Node& padre, const std::string& nombre, const std::string& sprite,
                       const platform::Rect& rect);
// A text node with a fixed rectangle.
platform::Node* Etiqueta(platform::Node& padre, const std::string& nombre, const std::string& texto,
                         const platform::Rect& rect, float tam, platform::Color color = kTinta,
                         platform::HAlign align = platform::HAlign::Center, bool negrita = false);
// A rounded button with a label and an optional icon on its left.
platform::Node* Boton(platform::Node& padre, const std::string& nombre, const std::string& texto,
                      const platform::Rect& rect, std::function<void()> alPulsar, const std::string& icono = "",
                      platform::Color fondo = kBoton);
// A round button showing only an icon.
platform::Node* BotonIcono(platform::Node& padre, const std::string& nombre, const std::string& icono,
                           const platform::Rect& rect, std::function<void()> alPulsar);

// A screen's back button in its top-left corner; the phone's back key clicks
// it. `grande`: the larger size the options and message screens use.
platform::Node* BotonRegresar(platform::Node& padre, std::function<void()> alPulsar, bool grande = false);

// The busy indicator: eight gold dots with a fading tail, turning while shown.
// `radio` is the ring's radius and `punto` a dot's size, in layout units.
platform::Node* AnilloCarga(platform::Node& padre, const platform::Rect& rect, float radio, float punto);

}  // namespace estilo
