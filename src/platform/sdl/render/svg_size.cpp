/*
 * Finds the pixel size an SVG gives itself, and rewrites its root tag so that the picture fills a
 * given width and height. Both rest on Reader, which feeds text to expat: on_start() fires at the
 * first element, stops the parse and leaves the size, the attributes and the tag's place in a
 * Reading. stretched_svg() uses that place to swap the tag, copying the text around it unchanged.
 */
#include "platform/sdl/render/svg_size.h"

#include <expat.h>

#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/real_from_chars.h"

namespace platform {
namespace {

constexpr float kDpi = 96.0f;

// "12", "12.5px", "3in": the length in pixels; nothing for a relative or
// unknown unit.
std::optional<float> length_px(std::string_view s) {
    while (!s.empty() && std::strchr(" \t\r\n", s.front())) s.remove_prefix(1);
    while (!s.empty() && std::strchr(" \t\r\n", s.back())) s.remove_suffix(1);
    float v = 0;
    auto [end, ec] = platform::real_from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc() || !std::isfinite(v)) return std::nullopt;
    // Whatever follows the number is the unit, compared exactly: "72pt" gives 72 * 96 / 72 = 96
    // pixels, while "12PX", "12 px" and "50%" give nothing.
    std::string_view unit(end, std::size_t(s.data() + s.size() - end));
    if (unit.empty() || unit == "px") return v;
    if (unit == "pt") return v * kDpi / 72.0f;
    if (unit == "pc") return v * kDpi / 6.0f;
    if (unit == "mm") return v * kDpi / 25.4f;
    if (unit == "cm") return v * kDpi / 2.54f;
    if (unit == "in") return v * kDpi;
    return std::nullopt;
}

// "min-x min-y width height", separated by blanks and/or commas.
std::optional<std::array<float, 4>> view_box(std::string_view s) {
    std::array<float, 4> out{};
    const char* p = s.data();
    const char* end = s.data() + s.size();
    // Four finite numbers are needed, and text after the fourth is ignored. Signs are not checked
    // here, so on_start() turns down a zero or negative size.
    for (float& v : out) {
        while (p < end && (std::strchr(" \t\r\n,", *p))) ++p;
        auto [next, ec] = platform::real_from_chars(p, end, v);
        if (ec != std::errc() || !std::isfinite(v)) return std::nullopt;
        p = next;
    }
    return out;
}

struct Reading {
    XML_Parser parser = nullptr;
    bool root_seen = false;
    std::optional<SvgSize> size;
    // For stretched_svg(): where the root's start tag lies in the text, its
    // name and attributes, and the size it gives itself before rounding.
    long tag_at = -1;
    int tag_bytes = 0;
    std::string name;
    std::vector<std::pair<std::string, std::string>> attributes;
    float exact_w = 0, exact_h = 0;
    std::optional<std::array<float, 4>> box;
};

void on_start(void* data, const XML_Char* name, const XML_Char** attributes) {
    auto& r = *static_cast<Reading*>(data);
    r.root_seen = true;
    r.tag_at = long(XML_GetCurrentByteIndex(r.parser));
    r.tag_bytes = XML_GetCurrentByteCount(r.parser);
    // Only the root element matters: stop right after it.
    XML_StopParser(r.parser, XML_FALSE);
    r.name = name;
    for (const XML_Char** a = attributes; a[0]; a += 2) r.attributes.emplace_back(a[0], a[1]);
    std::string_view element(name);
    // The parser does not resolve namespaces, so a prefixed root arrives as "svg:svg" and is
    // compared by what follows the colon.
    if (std::size_t colon = element.rfind(':'); colon != std::string_view::npos) element.remove_prefix(colon + 1);
    if (element != "svg") return;
    std::optional<float> w, h;
    std::optional<std::array<float, 4>> box;
    for (const XML_Char** a = attributes; a[0]; a += 2) {
        std::string_view key(a[0]);
        if (key == "width")
            w = length_px(a[1]);
        else if (key == "height")
            h = length_px(a[1]);
        else if (key == "viewBox")
            box = view_box(a[1]);
    }
    // Each side falls back on the viewBox by itself: width="100%" and height="30" with the viewBox
    // "0 0 40 20" give 40 x 30.
    if (box && (*box)[2] > 0 && (*box)[3] > 0) {
        if (!w || *w <= 0) w = (*box)[2];
        if (!h || *h <= 0) h = (*box)[3];
    }
    // The upper limit keeps the conversion to int in range. The size is rounded up, so 24.2
    // becomes 25, while the exact values are kept for stretched_svg() to build a viewBox from.
    if (!w || !h || *w <= 0 || *h <= 0 || *w > 1e6f || *h > 1e6f) return;
    r.size = SvgSize{int(std::ceil(*w)), int(std::ceil(*h))};
    r.exact_w = *w;
    r.exact_h = *h;
    r.box = box;
}

struct ParserFree {
    void operator()(XML_ParserStruct* p) const { XML_ParserFree(p); }
};

class Reader {
public:
    // expat keeps the address of reading_, so a Reader has to stay where it was built; after a
    // move the parser would still write to the old object.
    Reader() : parser_(XML_ParserCreate(nullptr)) {
        if (!parser_) return;
        reading_.parser = parser_.get();
        XML_SetUserData(parser_.get(), &reading_);
        XML_SetStartElementHandler(parser_.get(), on_start);
    }
    // False once the root element was read, or the text is not XML.
    bool feed(const char* bytes, std::size_t n, bool last) {
        if (!parser_) return false;
        // Stopping in on_start() makes XML_Parse report an error too, so false does not tell a
        // root that was read from bad XML; callers look at the reading instead.
        return XML_Parse(parser_.get(), bytes, int(n), last) == XML_STATUS_OK && !reading_.root_seen;
    }
    std::optional<SvgSize> size() const { return reading_.size; }
    const Reading& reading() const { return reading_; }

private:
    std::unique_ptr<XML_ParserStruct, ParserFree> parser_;
    Reading reading_;
};

}  // namespace

std::optional<SvgSize> parse_svg_size(std::string_view text) {
    Reader reader;
    reader.feed(text.data(), text.size(), true);
    return reader.size();
}

namespace {

// An attribute value between double quotes, as the parser will read it back.
void append_quoted(std::string& out, std::string_view v) {
    out += '"';
    for (char c : v) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '"': out += "&quot;"; break;
            // Kept as they are, not turned into spaces by the parser.
            case '\t': out += "&#9;"; break;
            case '\n': out += "&#10;"; break;
            case '\r': out += "&#13;"; break;
            default: out += c;
        }
    }
    out += '"';
}

// Nine significant digits are enough for a float to be read back as the same value.
std::string number(float v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.9g", double(v));
    return buf;
}

}  // namespace

std::optional<std::string> stretched_svg(std::string_view text, int width, int height) {
    if (width <= 0 || height <= 0) return std::nullopt;
    Reader reader;
    reader.feed(text.data(), text.size(), true);
    const Reading& r = reader.reading();
    if (!r.size || r.tag_at < 0 || r.tag_bytes < 2 || std::size_t(r.tag_at) + std::size_t(r.tag_bytes) > text.size())
        return std::nullopt;
    std::string_view tag = text.substr(std::size_t(r.tag_at), std::size_t(r.tag_bytes));
    std::string out(text.substr(0, std::size_t(r.tag_at)));
    out += '<';
    out += r.name;
    // The four sizing attributes are left out because they are written anew below, and XML forbids
    // an attribute twice in one tag. The rest, xmlns declarations included, keep their order.
    for (const auto& [key, value] : r.attributes) {
        if (key == "width" || key == "height" || key == "viewBox" || key == "preserveAspectRatio") continue;
        out += ' ';
        out += key;
        out += '=';
        append_quoted(out, value);
    }
    // Without a viewBox the picture's units are the pixels of its own size.
    std::array<float, 4> box{0, 0, r.exact_w, r.exact_h};
    // A 100 x 50 picture without a viewBox gets "0 0 100 50"; stretched to 300 x 300, its x is
    // scaled by 3 and its y by 6.
    if (r.box && (*r.box)[2] > 0 && (*r.box)[3] > 0) box = *r.box;
    out += " width=\"" + std::to_string(width) + "\" height=\"" + std::to_string(height) + "\" viewBox=\"" +
           number(box[0]) + ' ' + number(box[1]) + ' ' + number(box[2]) + ' ' + number(box[3]) +
           "\" preserveAspectRatio=\"none\"";
    // An empty root has no end tag further on, so it must stay self-closing.
    out += tag.size() >= 2 && tag.substr(tag.size() - 2) == "/>" ? "/>" : ">";
    out += text.substr(std::size_t(r.tag_at) + tag.size());
    return out;
}

std::optional<SvgSize> read_svg_size(const std::string& path) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return std::nullopt;
    Reader reader;
    // The root element comes first; a comment or a doctype before it may
    // take another chunk or two.
    std::array<char, 4096> chunk;
    for (;;) {
        std::size_t n = std::fread(chunk.data(), 1, chunk.size(), f);
        // A short read marks the end. A file of exactly 4096 bytes can take a second, empty read,
        // which gives the parser its final call.
        bool last = n < chunk.size();
        if (!reader.feed(chunk.data(), n, last) || last) break;
    }
    std::fclose(f);
    return reader.size();
}

}  // namespace platform
