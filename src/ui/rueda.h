#pragma once

#include <string>
#include <vector>

#include "platform/engine/rect.h"

namespace platform {
class Node;
}
class ScrollInfinito;

// One wheel of a picker, in the app's look: the clipped column at `rect`
// (hanging from its top) with its moving panel, a band and a centre mark,
// rows fading away from the centre, and a frame over the centre row, drawn
// above the rows, that passes its drags on. Dragging it or turning the
// mouse wheel over it moves it a row a notch; its `indiceActual` is the
// value at the centre. The row height, the column's height over `visibles`,
// should be a whole number so the rows go round without drift.
ScrollInfinito& ConstruirRueda(platform::Node& padre, const std::string& nombre, const platform::Rect& rect,
                               int visibles, std::vector<std::string> valores, int inicial);
