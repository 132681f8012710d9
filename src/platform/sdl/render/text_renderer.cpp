/*
 * Turns a string and a style into a white texture and keeps it for later frames. text() looks in
 * memory, then in the disk cache if one is set, and last breaks and draws the lines with SDL_ttf
 * and uploads the result. A frame counter governs lifetimes: text() and font() stamp what they
 * hand out, and end_frame() advances the counter and at intervals frees what has gone unused.
 * Callers therefore ask text() again in each frame they draw, since a text not asked for may lose
 * its texture.
 */
#include "platform/sdl/render/text_renderer.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_ttf.h>

#include <algorithm>
#include <fstream>

#include "platform/log.h"

namespace platform {
namespace {

// An entry goes at the first sweep that finds it more than 300 frames old: one last used in frame
// 59 is freed at frame 360, one used in frame 60 stays until 420.
constexpr long kKeepFrames = 300;
constexpr long kSweepEvery = 60;
constexpr int kMaxFontPx = 1024;

bool read_file(const std::string& path, std::vector<char>& out) {
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in) return false;
    std::streamoff size = in.tellg();
    if (size <= 0) return false;
    out.resize(std::size_t(size));
    in.seekg(0);
    return bool(in.read(out.data(), size));
}

// Byte length of the first `chars` UTF-8 characters of s.
std::size_t utf8_prefix(std::string_view s, int chars) {
    std::size_t i = 0;
    while (i < s.size() && chars > 0) {
        ++i;
        while (i < s.size() && (static_cast<unsigned char>(s[i]) & 0xc0) == 0x80) ++i;
        --chars;
    }
    return i;
}

int width_of(TTF_Font* f, const std::string& s) {
    int w = 0, h = 0;
    if (s.empty() || TTF_SizeUTF8(f, s.c_str(), &w, &h) != 0) return 0;
    return w;
}

}  // namespace

std::size_t TextRenderer::KeyHash::hash(std::string_view c, const TextStyle& s) {
    std::size_t h = std::hash<std::string_view>{}(c);
    auto mix = [&](std::size_t v) { h ^= v + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2); };
    mix(std::size_t(s.size_px));
    mix(std::size_t(s.wrap_px));
    mix(std::size_t(s.line_px));
    mix(std::size_t(s.halign) * 2 + s.bold);
    return h;
}

std::unique_ptr<TextRenderer> TextRenderer::create(SDL_Renderer* renderer, const FontFiles& fonts, std::string& error) {
    if (!TTF_WasInit() && TTF_Init() != 0) {
        error = std::string("cannot start the font library: ") + TTF_GetError();
        return nullptr;
    }
    std::string regular = RasterCache::file_identity(fonts.regular);
    if (regular.empty()) {
        error = "cannot read the font " + fonts.regular;
        return nullptr;
    }
    std::string bold = fonts.bold.empty() ? std::string() : RasterCache::file_identity(fonts.bold);
    return std::unique_ptr<TextRenderer>(new TextRenderer(renderer, fonts, "text 1\n" + regular + "\n" + bold));
}

TextRenderer::TextRenderer(SDL_Renderer* renderer, FontFiles fonts, std::string identity)
    : renderer_(renderer), files_(std::move(fonts)), identity_(std::move(identity)) {}

void TextRenderer::use_disk_cache(std::string dir) {
    if (dir.empty())
        disk_.reset();
    else
        disk_ = std::make_unique<RasterCache>(std::move(dir));
}

bool TextRenderer::load_fonts() {
    // Once loading was tried, an empty regular_ is what tells later calls that it failed, so the
    // failure path must clear whatever read_file() left there.
    if (fonts_tried_) return !regular_.empty();
    fonts_tried_ = true;
    if (!read_file(files_.regular, regular_)) {
        warn("cannot read the font " + files_.regular);
        regular_.clear();
        return false;
    }
    synthetic_bold_ = files_.bold.empty() || files_.bold == files_.regular || !read_file(files_.bold, bold_);
    if (synthetic_bold_) bold_ = regular_;
    return true;
}

TextRenderer::~TextRenderer() {
    for (auto& [_, e] : texts_) SDL_DestroyTexture(e.ref.texture);
    // The open fonts read from regular_ and bold_, so they are closed here, before those members
    // are destroyed.
    for (Face& f : faces_) TTF_CloseFont(f.font);
}

TTF_Font* TextRenderer::font(int size_px, bool bold) {
    for (Face& f : faces_)
        if (f.size_px == size_px && f.bold == bold) {
            f.last_used = frame_;
            return f.font;
        }
    if (!load_fonts()) return nullptr;
    const std::vector<char>& data = bold ? bold_ : regular_;
    // SDL_RWFromConstMem does not copy, so regular_ and bold_ must stay unchanged while a face is
    // open. The 1 hands the stream to SDL_ttf, which closes it even when opening fails.
    TTF_Font* f = TTF_OpenFontRW(SDL_RWFromConstMem(data.data(), int(data.size())), 1, size_px);
    if (!f) return nullptr;
    if (bold && synthetic_bold_) TTF_SetFontStyle(f, TTF_STYLE_BOLD);
    faces_.push_back({size_px, bold, f, frame_});
    return f;
}

std::vector<std::string> TextRenderer::break_lines(std::string_view content, const TextStyle& style) {
    std::vector<std::string> lines;
    TTF_Font* f = font(std::clamp(style.size_px, 1, kMaxFontPx), style.bold);
    if (!f) return lines;
    std::size_t start = 0;
    // With <= a trailing '\n' still yields its empty last line: "a\n" gives "a" and "". Empty
    // content gives one empty line.
    while (start <= content.size()) {
        std::size_t end = content.find('\n', start);
        if (end == std::string_view::npos) end = content.size();
        std::string_view para = content.substr(start, end - start);
        start = end + 1;
        if (style.wrap_px <= 0) {
            lines.emplace_back(para);
            continue;
        }
        std::string line;
        std::size_t w = 0;
        while (w <= para.size()) {
            std::size_t sp = para.find(' ', w);
            if (sp == std::string_view::npos) sp = para.size();
            std::string word(para.substr(w, sp - w));
            w = sp + 1;
            std::string candidate = line.empty() ? word : line + " " + word;
            // The line grows while the next word fits. A first word is taken even if too wide,
            // then moved back into word to be cut below; otherwise the full line is pushed and
            // word begins the next.
            if (line.empty() || width_of(f, candidate) <= style.wrap_px) {
                line = std::move(candidate);
                if (width_of(f, line) <= style.wrap_px) continue;
                word = std::move(line);
                line.clear();
            } else {
                lines.push_back(std::move(line));
                line.clear();
            }
            // A word wider than the line is cut where it stops fitting.
            while (width_of(f, word) > style.wrap_px) {
                int extent = 0, count = 0;
                TTF_MeasureUTF8(f, word.c_str(), style.wrap_px, &extent, &count);
                // At least one character is cut off so that the loop advances, and a lone
                // character wider than the line is kept whole. With room for 10 equal characters,
                // a word of 25 gives lines of 10 and 10, and the remaining 5 start a line the next
                // word may join.
                std::size_t cut = utf8_prefix(word, std::max(count, 1));
                if (cut >= word.size()) break;
                lines.push_back(word.substr(0, cut));
                word.erase(0, cut);
            }
            line = std::move(word);
        }
        lines.push_back(std::move(line));
    }
    return lines;
}

SDL_Surface* TextRenderer::render(std::string_view content, const TextStyle& style) {
    TTF_Font* f = font(std::clamp(style.size_px, 1, kMaxFontPx), style.bold);
    if (!f) return nullptr;
    std::vector<std::string> lines = break_lines(content, style);
    std::vector<SDL_Surface*> rendered(lines.size(), nullptr);
    int width = 1;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (lines[i].empty()) continue;
        rendered[i] = TTF_RenderUTF8_Blended(f, lines[i].c_str(), SDL_Color{255, 255, 255, 255});
        if (rendered[i]) width = std::max(width, rendered[i]->w);
    }
    int line_px = style.line_px > 0 ? style.line_px : TTF_FontLineSkip(f);
    int height = std::max(1, int(lines.size() - 1) * line_px + TTF_FontHeight(f));
    SDL_Surface* out = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
    if (out) {
        // Transparent white rather than transparent black, so that linear filtering does not
        // darken the edges of the glyphs.
        SDL_FillRect(out, nullptr, 0x00ffffffu);
        // Lines closer than the font's own box overlap; keeping the higher
        // coverage of the two leaves neither line's ink cut.
        for (std::size_t i = 0; i < lines.size(); ++i) {
            SDL_Surface* line = rendered[i];
            if (!line) continue;
            SDL_Surface* src = line->format->format == SDL_PIXELFORMAT_ARGB8888
                                   ? line
                                   : SDL_ConvertSurfaceFormat(line, SDL_PIXELFORMAT_ARGB8888, 0);
            if (!src) continue;
            // No line is wider than width, so x0 is not negative and the x loop needs no clipping:
            // a line of 40 in a width of 100 starts at 0, 30 or 60 for left, centre or right.
            int x0 = style.halign == HAlign::Left ? 0
                     : style.halign == HAlign::Right ? width - src->w
                                                     : (width - src->w) / 2;
            int y0 = int(i) * line_px;
            for (int y = 0; y < src->h && y0 + y < height; ++y) {
                auto* s = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(src->pixels) + y * src->pitch);
                auto* d = reinterpret_cast<Uint32*>(static_cast<Uint8*>(out->pixels) + (y0 + y) * out->pitch);
                for (int x = 0; x < src->w; ++x) {
                    Uint32 a = s[x] >> 24;
                    if (a > (d[x0 + x] >> 24)) d[x0 + x] = (a << 24) | 0xffffffu;
                }
            }
            if (src != line) SDL_FreeSurface(src);
        }
    }
    for (SDL_Surface* s : rendered)
        if (s) SDL_FreeSurface(s);
    return out;
}

TextureRef TextRenderer::text(std::string_view content, const TextStyle& style) {
    if (content.empty() || style.size_px <= 0) return {};
    auto it = texts_.find(KeyView{content, style});
    if (it != texts_.end()) {
        it->second.last_used = frame_;
        return it->second.ref;
    }
    std::string identity;
    TextureRef ref;
    if (disk_) {
        // The content goes last because it may hold newlines of its own. Ahead of it stand the
        // font files' identity and the style's fields, so a text drawn with another font or style
        // has another name.
        identity = identity_ + '\n' + std::to_string(style.size_px) + ' ' + std::to_string(style.bold) + ' ' +
                   std::to_string(style.wrap_px) + ' ' + std::to_string(int(style.halign)) + ' ' +
                   std::to_string(style.line_px) + '\n' + std::string(content);
        ref = from_disk(identity);
    }
    if (!ref) {
        SDL_Surface* s = render(content, style);
        if (!s) return {};
        if (disk_ && frame_ < kStoreFrames) disk_->store_named(identity, s);
        SDL_Texture* t = SDL_CreateTextureFromSurface(renderer_, s);
        ref = {t, s->w, s->h, false, next_texture_id()};
        SDL_FreeSurface(s);
        // A failure is not cached, so the next call tries again.
        if (!t) return {};
    }
    SDL_Texture* t = ref.texture;
    SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(t, SDL_ScaleModeLinear);
    texts_.emplace(Key{std::string(content), style}, Entry{ref, frame_});
    return ref;
}

TextureRef TextRenderer::from_disk(const std::string& identity) {
    // Read straight into the texture's memory: no surface between them.
    SDL_Texture* t = nullptr;
    int w = 0, h = 0;
    // w is set only once the texture is locked, which makes w > 0 the sign below that it must be
    // unlocked. A texture that was created but not locked, or not filled, is destroyed on the miss
    // path.
    auto into = [&](int rw, int rh, int& pitch) -> void* {
        t = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, rw, rh);
        void* pixels = nullptr;
        if (!t || SDL_LockTexture(t, nullptr, &pixels, &pitch) != 0) return nullptr;
        w = rw;
        h = rh;
        return pixels;
    };
    bool hit = disk_->load_named_into(identity, into);
    if (t && w > 0) SDL_UnlockTexture(t);
    if (!hit) {
        if (t) SDL_DestroyTexture(t);
        return {};
    }
    return {t, w, h, false, next_texture_id()};
}

// end_frame() has already moved frame_ on: after frame 40 it is 41, so texts last used in 40 stay
// and those from 39 or before go.
void TextRenderer::release_unused() { free_texts_unused_since(frame_ - 1); }

void TextRenderer::free_texts_unused_since(long oldest) {
    for (auto it = texts_.begin(); it != texts_.end();) {
        if (it->second.last_used < oldest) {
            SDL_DestroyTexture(it->second.ref.texture);
            it = texts_.erase(it);
        } else {
            ++it;
        }
    }
}

void TextRenderer::end_frame() {
    ++frame_;
    if (frame_ % kSweepEvery != 0) return;
    long oldest = frame_ - kKeepFrames;
    free_texts_unused_since(oldest);
    // Fonts are stamped when a text is laid out, not when it comes from a cache, so a font can
    // close while its texts live on; font() reopens it from the bytes in memory.
    std::erase_if(faces_, [&](Face& f) {
        if (f.last_used >= oldest) return false;
        TTF_CloseFont(f.font);
        return true;
    });
}

}  // namespace platform
