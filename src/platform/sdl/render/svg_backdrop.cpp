/*
 * Cuts the leading full-picture rects off an SVG's text, and later joins the rasters of the two
 * parts again. split_backdrop() works on the text with searches and regexes rather than an XML
 * parser, and takes a rect only when its form is one it knows; smooth_gradient() judges the
 * gradient a rect is filled with. compose_over_backdrop() shares no state with the splitting and
 * only reads its two surfaces, so separate row ranges can be composed side by side from one small
 * backdrop.
 */
#include "platform/sdl/render/svg_backdrop.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <map>
#include <regex>
#include <utility>
#include <vector>

namespace platform {
namespace {

using Attributes = std::map<std::string, std::string>;

Attributes attributes_of(const std::string& tag) {
    // Group 3 is a double-quoted value, group 4 a single-quoted one. A repeated name keeps its
    // last value.
    static const std::regex pair("([A-Za-z_:][-A-Za-z0-9_:.]*)\\s*=\\s*(\"([^\"]*)\"|'([^']*)')");
    Attributes out;
    for (auto it = std::sregex_iterator(tag.begin(), tag.end(), pair); it != std::sregex_iterator(); ++it)
        out[(*it)[1].str()] = (*it)[3].matched ? (*it)[3].str() : (*it)[4].str();
    return out;
}

// Other units give nothing: "12px" and "12 px" are 12, but "50%" is refused.
std::optional<double> number(const std::string& s) {
    char* end = nullptr;
    double v = std::strtod(s.c_str(), &end);
    while (end && std::isspace(static_cast<unsigned char>(*end))) ++end;
    if (end && std::string(end) == "px") end += 2;
    return end && *end == '\0' && end != s.c_str() ? std::optional<double>(v) : std::nullopt;
}

// A plain number attribute, or `fallback` when it is missing.
std::optional<double> number_or(const Attributes& a, const char* name, double fallback) {
    // A value that is present but unreadable gives nothing, not the fallback, so callers can
    // refuse it.
    auto it = a.find(name);
    return it == a.end() ? std::optional<double>(fallback) : number(it->second);
}

// The tolerance grows with b (0.00036 at 360) but stays 1e-6 for small b, so an origin of 0 can be
// matched.
bool near(double a, double b) { return std::abs(a - b) <= 1e-6 * std::max(1.0, std::abs(b)); }

// A gradient of the defs smooth at an eighth of the size: its stops far
// apart for its length, in the picture's own units.
bool smooth_gradient(const std::string& text, const std::string& id, double view_w) {
    static const std::regex open("<(linearGradient|radialGradient)\\s[^>]*>");
    for (auto it = std::sregex_iterator(text.begin(), text.end(), open); it != std::sregex_iterator(); ++it) {
        Attributes a = attributes_of(it->str());
        if (a["id"] != id) continue;
        // The length is compared with view_w, so it must be in the picture's units: a missing
        // gradientUnits reads as empty and is refused too. A transform would change the length,
        // and an href can bring in values from another gradient.
        if (a["gradientUnits"] != "userSpaceOnUse" || a.count("gradientTransform") || a.count("href") ||
            a.count("xlink:href") || (a.count("spreadMethod") && a["spreadMethod"] != "pad"))
            return false;
        const bool linear = (*it)[1].str() == "linearGradient";
        double length = 0;
        if (linear) {
            auto x1 = number_or(a, "x1", 0), y1 = number_or(a, "y1", 0), x2 = number_or(a, "x2", 0), y2 = number_or(a, "y2", 0);
            if (!x1 || !y1 || !x2 || !y2) return false;
            length = std::hypot(*x2 - *x1, *y2 - *y1);
        } else {
            auto r = number_or(a, "r", 0);
            // A focal point squeezes the stops together on one side, so the radius would no longer
            // tell their distance.
            if (!r || a.count("fx") || a.count("fy") || a.count("fr")) return false;
            length = *r;
        }
        const std::string end = "</" + (*it)[1].str() + ">";
        std::size_t from = std::size_t(it->position() + it->length()), to = text.find(end, from);
        if (to == std::string::npos) return false;
        const std::string body = text.substr(from, to - from);
        static const std::regex stop("<stop\\s[^>]*>");
        std::vector<double> offsets;
        for (auto s = std::sregex_iterator(body.begin(), body.end(), stop); s != std::sregex_iterator(); ++s) {
            Attributes sa = attributes_of(s->str());
            if (sa.count("style")) return false;
            std::string o = sa.count("offset") ? sa["offset"] : "0";
            bool percent = !o.empty() && o.back() == '%';
            if (percent) o.pop_back();
            auto v = number(o);
            if (!v) return false;
            offsets.push_back(percent ? *v / 100 : *v);
        }
        // With view_w 360 a gap must be at least 45 units. Over a length of 400, offsets 0 and 0.5
        // are 200 apart and pass; 0.5 and 0.6 are 40 apart and fail, as do equal or descending
        // offsets.
        if (offsets.size() < 2) return false;
        // A stop closer to the next than an eighth of the picture's width
        // makes an edge a stretched raster would blur.
        for (std::size_t i = 1; i < offsets.size(); ++i)
            if ((offsets[i] - offsets[i - 1]) * length < view_w / 8) return false;
        return true;
    }
    return false;
}

// x / 255 rounded down, exact for a product of two bytes: 254 gives 0, 255 gives 1, 65025 gives
// 255.
int div255(int x) { return ((x + 1) * 257) >> 16; }

}  // namespace

// Steps over the root tag and one defs block, then takes rects until one does not qualify; that
// one and all after it stay in `rest`. Anything else before the first rect, even a comment, means
// no split.
std::optional<SvgBackdrop> split_backdrop(const std::string& text, double view_x, double view_y, double view_w,
                                          double view_h) {
    std::size_t root = text.find("<svg");
    if (root == std::string::npos) return std::nullopt;
    std::size_t at = text.find('>', root);
    if (at == std::string::npos) return std::nullopt;
    ++at;
    auto skip_space = [&] {
        while (at < text.size() && std::isspace(static_cast<unsigned char>(text[at]))) ++at;
    };
    skip_space();
    if (text.compare(at, 5, "<defs") == 0) {
        std::size_t end = text.find("</defs>", at);
        if (end == std::string::npos) return std::nullopt;
        at = end + 7;
        skip_space();
    }
    const std::size_t first = at;
    std::size_t last = at;
    while (text.compare(at, 5, "<rect") == 0 && at + 5 < text.size() && std::isspace(static_cast<unsigned char>(text[at + 5]))) {
        std::size_t close = text.find('>', at);
        // Only a self-closed rect ends at its own '>'; one with children would be cut in the
        // middle.
        if (close == std::string::npos || text[close - 1] != '/') break;
        Attributes a = attributes_of(text.substr(at + 5, close - 1 - (at + 5)));
        // Any other attribute, such as opacity, rx or transform, could let something show through
        // or change the area covered.
        bool plain = std::all_of(a.begin(), a.end(), [](const auto& kv) {
            return kv.first == "width" || kv.first == "height" || kv.first == "x" || kv.first == "y" || kv.first == "fill";
        });
        auto x = number_or(a, "x", 0), y = number_or(a, "y", 0);
        // A missing size becomes -1, which cannot match the view's positive one.
        auto w = number_or(a, "width", -1), h = number_or(a, "height", -1);
        if (!plain || !x || !y || !w || !h || !near(*x, view_x) || !near(*y, view_y) || !near(*w, view_w) ||
            !near(*h, view_h))
            break;
        static const std::regex url("url\\(#([-A-Za-z0-9_.]+)\\)");
        static const std::regex colour("#[0-9A-Fa-f]{3}|#[0-9A-Fa-f]{6}");
        std::smatch m;
        // Kept in a variable because `m` points into it. A missing fill is empty and matches
        // neither pattern, and nor does a named colour, so both end the run.
        const std::string fill = a.count("fill") ? a["fill"] : "";
        bool smooth = (std::regex_match(fill, m, url) && smooth_gradient(text, m[1].str(), view_w)) ||
                      std::regex_match(fill, colour);
        if (!smooth) break;
        at = close + 1;
        // Moves only past an accepted rect, so `last` == `first` means none was taken.
        last = at;
        skip_space();
    }
    if (last == first) return std::nullopt;
    // The backdrop is cut off after its last rect and needs a closing tag of its own. The root tag
    // keeps its offset in `rest`, which rasterise_svg_in_bands() relies on when it replaces that
    // tag by position.
    return SvgBackdrop{text.substr(0, last) + "\n</svg>\n", text.substr(0, first) + text.substr(last)};
}

void compose_over_backdrop(const SDL_Surface* small, const SDL_Surface* over, int width, int y0, int y1,
                           std::uint8_t* out, int out_pitch) {
    const int sw = small->w, sh = small->h;
    const double f = double(sw) / width;  // backdrop texels per pixel, both ways
    // Where each column samples, in 1/256 of a texel.
    std::vector<int> col0(width), col1(width), colw(width);
    for (int x = 0; x < width; ++x) {
        // The halves line up pixel centres with texel centres. With f = 0.125, column 0 gives
        // -0.4375, clamped to 0; column 100 gives 12.0625, so texels 12 and 13 are mixed with
        // weights 240 and 16.
        double u = std::clamp((x + 0.5) * f - 0.5, 0.0, double(sw - 1));
        int i = int(u);
        col0[x] = i;
        col1[x] = std::min(i + 1, sw - 1);
        colw[x] = int(std::lround((u - i) * 256));
    }
    // A backdrop row stretched across the width, each channel apart, before
    // rows are mixed: the same integer sums as mixing rows first, so the
    // same pixels, but one stretch serves every row between two texel rows.
    struct Stretched {
        // Matches no texel row, so the first picture row stretches both.
        int row = -1;
        std::vector<int> c[3];
    };
    Stretched upper, lower;
    for (auto* s : {&upper, &lower})
        for (auto& c : s->c) c.resize(std::size_t(width));
    auto stretch = [&](Stretched& s, int j) {
        s.row = j;
        auto* t = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(small->pixels) + std::size_t(j) * small->pitch);
        for (int c = 0; c < 3; ++c) {
            const int shift = 16 - 8 * c;  // red, green, blue of ARGB
            // Sums stay unrounded, at most 255 * 256 = 65280, so that rounding happens once, when
            // the rows are mixed.
            int* o = s.c[c].data();
            for (int x = 0; x < width; ++x)
                o[x] = int((t[col0[x]] >> shift) & 255) * (256 - colw[x]) + int((t[col1[x]] >> shift) & 255) * colw[x];
        }
    };
    for (int y = y0; y < y1; ++y) {
        // y counts from the top of the whole picture, not from y0, so ranges composed apart sample
        // as one pass would and meet without a seam.
        double v = std::clamp((y + 0.5) * f - 0.5, 0.0, double(sh - 1));
        int j = int(v), j1 = std::min(j + 1, sh - 1), wy = int(std::lround((v - j) * 256));
        // Going down, the old lower row becomes the upper one, so the swap saves a stretch; the
        // row swapped out is then replaced below.
        if (upper.row != j) {
            if (lower.row == j)
                std::swap(upper, lower);
            else
                stretch(upper, j);
        }
        if (lower.row != j1) stretch(lower, j1);
        auto* dst = reinterpret_cast<Uint32*>(out + std::size_t(y - y0) * out_pitch);
        {
            // The row weights add up to 256 like the column weights, so the shift by 16 removes
            // both factors. The largest sum, 65280 * 256 plus the rounding half, still gives 255
            // and needs no clamp.
            const int iw = 256 - wy;
            const int* __restrict ar = upper.c[0].data();
            const int* __restrict ag = upper.c[1].data();
            const int* __restrict ab = upper.c[2].data();
            const int* __restrict br = lower.c[0].data();
            const int* __restrict bg = lower.c[1].data();
            const int* __restrict bb = lower.c[2].data();
            Uint32* __restrict d = dst;
            for (int x = 0; x < width; ++x)
                d[x] = 0xff000000u | Uint32((ar[x] * iw + br[x] * wy + (1 << 15)) >> 16) << 16 |
                       Uint32((ag[x] * iw + bg[x] * wy + (1 << 15)) >> 16) << 8 |
                       Uint32((ab[x] * iw + bb[x] * wy + (1 << 15)) >> 16);
        }
        // Without shapes the stretched backdrop is the finished row.
        if (!over) continue;
        // As the rasteriser lays a shape on what is below it; most of the
        // picture is clear of shapes, and a solid one hides the backdrop.
        const Uint8* src = static_cast<const Uint8*>(over->pixels) + std::size_t(y - y0) * over->pitch;
        for (int x = 0; x < width; ++x) {
            const Uint8* s = src + std::size_t(x) * 4;
            const int alpha = s[3];
            if (alpha == 0) continue;
            if (alpha == 255) {
                dst[x] = 0xff000000u | Uint32(s[0]) << 16 | Uint32(s[1]) << 8 | Uint32(s[2]);
                continue;
            }
            const int rest = 255 - alpha;
            const int rgb[3] = {int(dst[x] >> 16 & 255), int(dst[x] >> 8 & 255), int(dst[x] & 255)};
            int o[3];
            // The colours of `over` are not premultiplied, so they are weighted here. Each product
            // is rounded down by itself: 200 at alpha 128 over 100 gives 100 + 49 = 149.
            for (int c = 0; c < 3; ++c) o[c] = std::min(255, div255(s[c] * alpha) + div255(rgb[c] * rest));
            dst[x] = 0xff000000u | Uint32(o[0]) << 16 | Uint32(o[1]) << 8 | Uint32(o[2]);
        }
    }
}

}  // namespace platform
