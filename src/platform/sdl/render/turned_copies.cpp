/*
 * Keeps pictures already turned, under keys the caller picks, so that drawing one again is a plain
 * copy. make() evicts old entries until the new one fits, has draw_into() render the source into a
 * target texture, and stores either that texture or premultiplied pixels, with the rectangles
 * where something shows. find() stamps an entry with the current frame, and end_frame() advances
 * that frame and frees stale entries. The byte sum has to match what is kept, so entries leave
 * only through drop() or clear().
 */
#include "platform/sdl/render/turned_copies.h"

#include <algorithm>
#include <cmath>

#include "platform/sdl/render/visible_parts.h"

namespace platform {
namespace {

// Frames a copy may go unused before it is freed.
constexpr long kKeepFrames = 300;

}  // namespace

TurnedCopies::TurnedCopies(SDL_Renderer* sdl, std::size_t budget_bytes) : sdl_(sdl), budget_(budget_bytes) {}

// Destroys the textures, so the renderer they belong to must still exist here.
TurnedCopies::~TurnedCopies() { clear(); }

void TurnedCopies::clear() {
    for (auto& [_, t] : kept_)
        if (t.texture) SDL_DestroyTexture(t.texture);
    kept_.clear();
    bytes_ = 0;
}

// Takes off the same four bytes a pixel that make() added. Pointers handed out for this entry
// dangle afterwards.
void TurnedCopies::drop(std::unordered_map<std::uint64_t, Turned>::iterator it) {
    bytes_ -= std::size_t(it->second.w) * std::size_t(it->second.h) * 4;
    if (it->second.texture) SDL_DestroyTexture(it->second.texture);
    kept_.erase(it);
}

// Looking a copy up counts as using it: the stamp is what eviction and end_frame() compare.
const TurnedCopies::Turned* TurnedCopies::find(std::uint64_t key) {
    auto it = kept_.find(key);
    if (it == kept_.end()) return nullptr;
    it->second.last_used = frame_;
    return &it->second;
}

std::vector<Uint32> TurnedCopies::draw_into(SDL_Texture* target, SDL_Texture* source, const SDL_Rect& src,
                                             const SDL_FRect& dst, double angle) {
    int w = 0, h = 0;
    SDL_QueryTexture(target, nullptr, nullptr, &w, &h);
    SDL_Texture* was = SDL_GetRenderTarget(sdl_);
    SDL_SetRenderTarget(sdl_, target);
    // A clip left set would cut off part of the copy.
    SDL_RenderSetClipRect(sdl_, nullptr);
    SDL_SetRenderDrawBlendMode(sdl_, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(sdl_, 0, 0, 0, 0);
    SDL_RenderClear(sdl_);
    // Copied as it is, alpha and all: blended onto the clear texture, its
    // edges would be darkened once here and again when it is drawn.
    SDL_SetTextureBlendMode(source, SDL_BLENDMODE_NONE);
    // A tint or fade left on the source would otherwise be baked into the copy.
    SDL_SetTextureColorMod(source, 255, 255, 255);
    SDL_SetTextureAlphaMod(source, 255);
    SDL_RenderCopyExF(sdl_, source, &src, &dst, angle, nullptr, SDL_FLIP_NONE);
    SDL_SetTextureBlendMode(source, SDL_BLENDMODE_BLEND);
    std::vector<Uint32> px(std::size_t(w) * std::size_t(h));
    if (SDL_RenderReadPixels(sdl_, nullptr, SDL_PIXELFORMAT_ARGB8888, px.data(), w * 4) != 0) px.clear();
    // Reached after a failed read too, so the caller's target is put back either way.
    SDL_SetRenderTarget(sdl_, was);
    return px;
}

const TurnedCopies::Turned* TurnedCopies::make(std::uint64_t key, SDL_Texture* source, const SDL_Rect& src, int w,
                                               int h, double angle, bool in_memory) {
    // Only an in-memory copy has pixels, so this test tells whether the kept form is the one asked
    // for.
    if (const Turned* kept = find(key); kept && kept->pixels.empty() != in_memory) return kept;
    // The other form goes first, since emplace() below would not replace an entry under the same
    // key.
    if (auto it = kept_.find(key); it != kept_.end()) drop(it);
    if (!source || w <= 0 || h <= 0) return nullptr;
    // The turned picture's bounding box, with a pixel to spare all round and
    // the picture on whole pixels in the middle of it.
    double rad = angle * 3.14159265358979 / 180.0;
    double cs = std::fabs(std::cos(rad)), sn = std::fabs(std::sin(rad));
    // Margin on each side: 100 x 100 at 45 degrees spans 141.4, so ceil(20.7) + 1 = 22 and the
    // copy is 144 wide. It is negative when the turned box is narrower: 100 x 20 at 60 degrees
    // gives -15, a width of 70.
    int ox = int(std::ceil((cs * w + sn * h - w) / 2)) + 1;
    int oy = int(std::ceil((sn * w + cs * h - h) / 2)) + 1;
    Turned t;
    t.w = w + 2 * ox;
    t.h = h + 2 * oy;
    t.ox = ox;
    t.oy = oy;
    std::size_t bytes = std::size_t(t.w) * std::size_t(t.h) * 4;
    // With a budget of 0 this refuses every picture.
    if (bytes > budget_ / 2) return nullptr;  // too big to be worth keeping
    while (bytes_ + bytes > budget_ && !kept_.empty())
        drop(std::min_element(kept_.begin(), kept_.end(),
                              [](const auto& a, const auto& b) { return a.second.last_used < b.second.last_used; }));

    if (in_memory) {
        // Drawn upright by SDL at its size, then turned here, filtered
        // between premultiplied texels as the renderer turns the pieces.
        SDL_Texture* upright = SDL_CreateTexture(sdl_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, w + 2, h + 2);
        if (!upright) return nullptr;
        // Drawn at (1, 1), which leaves a clear texel all round for the filter to fade the edges
        // into.
        std::vector<Uint32> up = draw_into(upright, source, src, {1, 1, float(w), float(h)}, 0);
        SDL_DestroyTexture(upright);
        if (up.empty()) return nullptr;
        for (Uint32& p : up) {
            const Uint32 a = p >> 24;
            Uint32 out = a << 24;
            // Rounded to nearest: a channel of 200 at alpha 128 becomes (25600 + 127) / 255 = 100.
            for (int shift = 0; shift < 24; shift += 8) out |= ((p >> shift & 255) * a + 127) / 255 << shift;
            p = out;
        }
        ShownBlocks blocks(up.data(), w + 2, h + 2);
        // At angle 0 both margins are 1, so the copy is w + 2 by h + 2, exactly the upright
        // pixels, and they can be moved in.
        if (angle == 0) {
            t.pixels = std::move(up);
            t.blocks = std::move(blocks);
        } else {
            t.pixels.assign(std::size_t(t.w) * std::size_t(t.h), 0);
            // One less than the margins, because the upright pixels carry their own clear border;
            // the picture's corner still lands at (ox, oy).
            const Turn turn{float(ox - 1), float(oy - 1), float(ox) + float(w) / 2, float(oy) + float(h) / 2, angle};
            blend_turned(up.data(), w + 2, blocks, {0, 0, w + 2, h + 2}, turn, {255, 255, 255, 255}, t.pixels.data(),
                         t.w, {0, 0, t.w, t.h});
        }
        t.parts = visible_parts(t.pixels.data(), t.w, t.h, t.w);
        if (angle == 0) t.pieces = separate_pieces(t.pixels.data(), t.w, t.h, t.w);
    } else {
        t.texture = SDL_CreateTexture(sdl_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, t.w, t.h);
        if (!t.texture) return nullptr;
        std::vector<Uint32> px = draw_into(t.texture, source, src, {float(ox), float(oy), float(w), float(h)}, angle);
        if (!px.empty()) {
            t.parts = visible_parts(px.data(), t.w, t.h, t.w);
            if (angle == 0) t.pieces = separate_pieces(px.data(), t.w, t.h, t.w);
        } else {
            // Without the pixels the texture is still usable, only blended whole.
            t.parts = {SDL_Rect{0, 0, t.w, t.h}};
        }
        SDL_SetTextureBlendMode(t.texture, SDL_BLENDMODE_BLEND);
        // Copied at its own size it takes whole texels either way; an
        // upright one's pieces are turned filtered.
        SDL_SetTextureScaleMode(t.texture, angle == 0 ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
    }
    t.last_used = frame_;
    // Counted only now, so a failed attempt above adds nothing to the sum.
    bytes_ += bytes;
    return &kept_.emplace(key, std::move(t)).first->second;
}

// Sweeps once in 60 frames, so an unused copy goes 301 to 360 frames after its last use.
void TurnedCopies::end_frame() {
    ++frame_;
    if (frame_ % 60 != 0) return;
    for (auto it = kept_.begin(); it != kept_.end();) {
        // Taken before drop(), which invalidates the iterator it erases.
        auto next = std::next(it);
        if (it->second.last_used < frame_ - kKeepFrames) drop(it);
        it = next;
    }
}

}  // namespace platform
