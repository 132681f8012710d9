#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/sdl/render/font_finder.h"
#include "platform/sdl/render/raster_cache.h"
#include "platform/sdl/render/texture_ref.h"
#include "platform/engine/text.h"

struct SDL_Renderer;
struct SDL_Surface;
typedef struct _TTF_Font TTF_Font;

namespace platform {

// How a text is laid out, all in pixels.
struct TextStyle {
    int size_px = 0;       // the font's em size
    bool bold = false;
    int wrap_px = 0;       // 0: lines break only at '\n'
    HAlign halign = HAlign::Center;
    int line_px = 0;       // baseline to baseline
    friend bool operator==(const TextStyle&, const TextStyle&) = default;
};

// Renders texts to white textures (the caller tints them) with its own line
// breaking, so line spacing and per-line alignment follow the widget. Each
// texture is cached by content and style until it goes undrawn for a while;
// with a disk cache, the texts of a run's first frames are kept across runs
// too, so a warm start opens no font at all.
class TextRenderer {
public:
    // nullptr (and `error`) when the font files are missing; they are read
    // when a text is first rendered.
    static std::unique_ptr<TextRenderer> create(SDL_Renderer* renderer, const FontFiles& fonts, std::string& error);
    ~TextRenderer();
    TextRenderer(const TextRenderer&) = delete;
    TextRenderer& operator=(const TextRenderer&) = delete;

    // The text's texture; its first line's box starts at the top edge and
    // lines are aligned inside the widest one. Empty for an empty text.
    TextureRef text(std::string_view content, const TextStyle& style);

    void end_frame();
    // Right after end_frame(): frees the texts that frame did not draw; the
    // fonts stay open.
    void release_unused();
    std::size_t texture_count() const { return texts_.size(); }

    // What the font files are: their paths, sizes and times.
    const std::string& identity() const { return identity_; }
    // Keeps rendered texts in `dir` across runs too; empty turns that off.
    void use_disk_cache(std::string dir);
    // Frames from the start of the run whose new texts are kept on disk:
    // enough for the first screens, not for every changing count.
    static constexpr long kStoreFrames = 30;

    // Splits content into lines no wider than style.wrap_px (words longer
    // than a line are cut between characters).
    std::vector<std::string> break_lines(std::string_view content, const TextStyle& style);

private:
    TextRenderer(SDL_Renderer* renderer, FontFiles fonts, std::string identity);
    // Reads the font files once; false (logged once) when they cannot be read.
    bool load_fonts();
    TTF_Font* font(int size_px, bool bold);
    SDL_Surface* render(std::string_view content, const TextStyle& style);
    // A text kept on disk by an earlier run, as a texture; empty on a miss.
    TextureRef from_disk(const std::string& identity);

    struct Key {
        std::string content;
        TextStyle style;
    };
    struct KeyView {
        std::string_view content;
        const TextStyle& style;
    };
    struct KeyHash {
        using is_transparent = void;
        std::size_t operator()(const Key& k) const { return hash(k.content, k.style); }
        std::size_t operator()(const KeyView& k) const { return hash(k.content, k.style); }
        static std::size_t hash(std::string_view c, const TextStyle& s);
    };
    struct KeyEqual {
        using is_transparent = void;
        template <class A, class B>
        bool operator()(const A& a, const B& b) const { return a.content == b.content && a.style == b.style; }
    };
    struct Entry {
        TextureRef ref;
        long last_used = 0;
    };
    struct Face {
        int size_px;
        bool bold;
        TTF_Font* font;
        long last_used;
    };

    void free_texts_unused_since(long oldest);

    SDL_Renderer* renderer_;
    FontFiles files_;
    std::string identity_;  // what the font files are, for the disk cache
    bool fonts_tried_ = false;
    std::vector<char> regular_, bold_;
    bool synthetic_bold_ = false;
    std::unique_ptr<RasterCache> disk_;
    long frame_ = 0;
    std::vector<Face> faces_;
    std::unordered_map<Key, Entry, KeyHash, KeyEqual> texts_;
};

}  // namespace platform
