/*
 * Holds the wording and look of a text as plain public fields; nothing here measures or draws it.
 */
#pragma once

#include <string>

#include "platform/engine/component.h"
#include "platform/engine/math.h"

namespace platform {

enum class HAlign { Left, Center, Right };
enum class VAlign { Top, Middle, Bottom };

// A UTF-8 text drawn inside the node's rectangle.
class Text : public Component {
public:
    Text() = default;
    // Bold, vertical alignment, wrapping and line spacing keep their defaults until set on the
    // fields afterwards.
    Text(std::string c, float size, Color col = {}, HAlign h = HAlign::Center)
        : content(std::move(c)), color(col), font_size(size), halign(h) {}

    std::string content;
    Color color{};
    float font_size = 48;  // layout units
    bool bold = false;
    HAlign halign = HAlign::Center;
    VAlign valign = VAlign::Middle;
    bool wrap = true;
    float line_spacing = 1.15f;
    bool raycast_target = false;
};

}  // namespace platform
