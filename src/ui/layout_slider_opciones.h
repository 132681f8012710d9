#pragma once

#include <string>

#include "platform/engine/rect.h"

namespace platform {
class Node;
}
class SliderOpciones;

// An on/off switch laid out in `rect` of `padre` (its size is the switch's
// own, 200 × 86): a pill with a golden fill behind a white knob, and its
// label "Texto" ("on" / "off") to its left. The slider takes the presses and
// drags; the label shows the state.
SliderOpciones& ConstruirSliderOpciones(platform::Node& padre, const std::string& nombre, platform::Rect rect);
