#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace platform {

// The size an SVG picture gives itself, in whole pixels at 96 per inch, as
// the rasteriser sizes it: the root element's width and height, or for one
// that is missing or relative (a percentage, em, ex), the viewBox's. Read
// from the start of the file alone, so nothing is rasterised to learn it.
struct SvgSize {
    int width = 0;
    int height = 0;
};

// Nothing when the text is not SVG or gives no size.
std::optional<SvgSize> parse_svg_size(std::string_view text);
std::optional<SvgSize> read_svg_size(const std::string& path);

// The same picture sized `width` x `height` pixels whatever its own aspect:
// its root element's size replaced, its viewBox kept (or made from the size
// it gave itself) and told to stretch, so a rasteriser scales x and y apart.
// Nothing when the text is not SVG or gives no size.
std::optional<std::string> stretched_svg(std::string_view text, int width, int height);

}  // namespace platform
