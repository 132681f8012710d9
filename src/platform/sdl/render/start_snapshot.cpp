/*
 * Hashes a scene into keys and uses them to decide whether a picture stored as raw pixels can
 * stand in for drawing it. key() walks both node trees and gives a scene key, free of the exact
 * output size, and a frame key that includes it. show() needs the frame key and size to match the
 * one picture in the kept directory, while show_launch() needs just the scene key and may scale a
 * picture of similar shape. store() writes the file that a later show() reads. A zero key means
 * there is nothing to look up or keep.
 */
#include "platform/sdl/render/start_snapshot.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string_view>
#include <vector>

#include "platform/sdl/render/raster_cache.h"
#include "platform/sdl/beside_program.h"
#include "platform/engine/button.h"
#include "platform/engine/engine.h"
#include "platform/engine/group.h"
#include "platform/engine/image.h"
#include "platform/engine/node.h"
#include "platform/engine/scroll_view.h"
#include "platform/engine/text.h"
#include "platform/fnv_hash.h"
#include "platform/resources.h"

namespace platform {
namespace fs = std::filesystem;
namespace {

// open_picture() turns away files that start with other bytes, so changing these makes pictures
// already stored unreadable.
constexpr char kMagic[4] = {'V', 'L', 'S', '2'};

// Written and read as raw memory, padding included, so moving or resizing a field changes the file
// format. The pixel rows follow directly, w * 4 bytes each without gaps.
struct Header {
    char magic[4];
    std::uint64_t frame, scene;
    std::int32_t w, h;
};

void add_file(FnvHash& h, const std::string& path) {
    h.text(path);
    h.text(RasterCache::file_identity(path));
}

// Feeds the hash depth first with what the nodes show. A property that affects drawing has to be
// added here, or a picture made before it changed would still match.
struct Walk {
    FnvHash& h;
    Resources& resources;
    bool usable = true;

    void node(const Node& n, const Affine& to_canvas, Vec2 size) {
        // The whole subtree is left out, so changes below an inactive node do not alter the key.
        if (!n.active_self() || n.destroying()) return;
        h.text(n.name());
        h.add(to_canvas);
        h.add(size);
        h.add(n.rect.pivot);
        for (const auto& c : n.components()) {
            Component* comp = c.get();
            h.add(comp->enabled());
            if (auto* g = dynamic_cast<Group*>(comp)) {
                h.add(g->alpha);
            } else if (auto* i = dynamic_cast<Image*>(comp)) {
                // Pixels held in memory have no file to identify them by, so one such image makes
                // key() return zero keys for the whole scene.
                if (i->sprite.pixels) usable = false;
                if (!i->sprite.resource.empty()) add_file(h, resources.file_path(i->sprite.resource));
                h.add(i->color);
                h.add(i->fill_amount);
                h.add(i->preserve_aspect);
                h.add(i->corner_radius);
            } else if (auto* t = dynamic_cast<Text*>(comp)) {
                h.text(t->content);
                h.add(t->color);
                h.add(t->font_size);
                h.add(t->bold);
                h.add(t->halign);
                h.add(t->valign);
                h.add(t->wrap);
                h.add(t->line_spacing);
            } else if (auto* b = dynamic_cast<Button*>(comp)) {
                h.add(b->pressed);
            } else if (dynamic_cast<ScrollView*>(comp)) {
                h.add('s');
            }
        }
        for (const auto& child : n.children()) {
            Vec2 child_size;
            Affine local = child->placement(size, n.rect.pivot, &child_size);
            node(*child, to_canvas * local, child_size);
        }
        // Marks the end of a node's children, so that different nestings hash differently: A
        // holding B, followed by C, gives A B / / C /, while A holding both gives A B / C / /.
        h.add('/');
    }
};

// The window's framebuffer when the software renderer draws straight into
// it at this size and in the snapshot's format; else nullptr.
SDL_Surface* window_frame(SDL_Renderer* sdl, int w, int h) {
    SDL_RendererInfo info{};
    SDL_Window* window = SDL_RenderGetWindow(sdl);
    // With a render target set, drawing goes to a texture and not to the window, so the window's
    // pixels would be the wrong place.
    if (!window || SDL_GetRenderTarget(sdl) || SDL_GetRendererInfo(sdl, &info) != 0 ||
        !(info.flags & SDL_RENDERER_SOFTWARE))
        return nullptr;
    SDL_Surface* frame = SDL_GetWindowSurface(window);
    if (!frame || frame->w != w || frame->h != h || frame->format->format != SDL_PIXELFORMAT_RGB888) return nullptr;
    return frame;
}

// Reads a w x h picture, the rest of `f`, into `dst` of the target, scaled
// when the sizes differ; closes `f`.
bool paint_picture(SDL_Renderer* sdl, std::FILE* f, int w, int h, const SDL_Rect& dst) {
    // SDL's RGB888 takes four bytes a pixel, one of them unused.
    std::size_t row = std::size_t(w) * 4;
    bool ok = true;
    if (dst.x == 0 && dst.y == 0 && dst.w == w && dst.h == h)
        if (SDL_Surface* frame = window_frame(sdl, w, h)) {
            // Straight into the window's own pixels, which the software
            // renderer draws into too.
            if (SDL_MUSTLOCK(frame)) SDL_LockSurface(frame);
            // Rows without padding are read in one go; otherwise the loop below reads them one by
            // one, stepping by the surface's pitch.
            if (std::size_t(frame->pitch) == row)
                ok = std::fread(frame->pixels, 1, row * std::size_t(h), f) == row * std::size_t(h);
            for (int y = 0; ok && std::size_t(frame->pitch) != row && y < h; ++y)
                ok = std::fread(static_cast<char*>(frame->pixels) + std::size_t(y) * frame->pitch, 1, row, f) == row;
            if (SDL_MUSTLOCK(frame)) SDL_UnlockSurface(frame);
            // The file must end exactly after the last row; a longer one is refused like a short
            // one. By then rows may already be in the window, so false does not mean the target is
            // untouched.
            ok = ok && std::fgetc(f) == EOF;
            std::fclose(f);
            return ok;
        }
    SDL_Texture* t = SDL_CreateTexture(sdl, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING, w, h);
    void* pixels = nullptr;
    int pitch = 0;
    ok = t && SDL_LockTexture(t, nullptr, &pixels, &pitch) == 0;
    if (ok && std::size_t(pitch) == row)
        ok = std::fread(pixels, 1, row * std::size_t(h), f) == row * std::size_t(h);
    else
        for (int y = 0; ok && y < h; ++y) ok = std::fread(static_cast<char*>(pixels) + std::size_t(y) * pitch, 1, row, f) == row;
    ok = ok && std::fgetc(f) == EOF;
    std::fclose(f);
    if (t) {
        // Unlocking hands the written pixels to the texture, so it has to come before the copy.
        SDL_UnlockTexture(t);
        if (ok) {
            SDL_SetTextureBlendMode(t, SDL_BLENDMODE_NONE);
            SDL_SetTextureScaleMode(t, SDL_ScaleModeLinear);
            // `dst` is in pixels of the whole target; a viewport left set would shift the picture
            // and a clip would cut it. Both stay reset afterwards.
            SDL_RenderSetViewport(sdl, nullptr);
            SDL_RenderSetClipRect(sdl, nullptr);
            ok = SDL_RenderCopy(sdl, t, nullptr, &dst) == 0;
            // The copy is queued: it must run before the texture goes.
            SDL_RenderFlush(sdl);
        }
        SDL_DestroyTexture(t);
    }
    return ok;
}

// Opens a kept picture and reads its header; nullptr when it is not one.
std::FILE* open_picture(const std::string& path, Header& head) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return nullptr;
    // On success the file stands at the first pixel and the caller must close it. The size limit
    // keeps a damaged header from asking for more than 16384 * 16384 * 4 bytes, 1 GiB.
    if (std::fread(&head, sizeof head, 1, f) == 1 && std::memcmp(head.magic, kMagic, 4) == 0 && head.w > 0 &&
        head.h > 0 && head.w <= 16384 && head.h <= 16384)
        return f;
    std::fclose(f);
    return nullptr;
}

}  // namespace

StartSnapshot::StartSnapshot(std::string dir, std::string fonts, Resources& resources)
    : dir_(std::move(dir)), fonts_(std::move(fonts)), resources_(resources) {}

std::string StartSnapshot::default_launch_dir() { return beside_program("launch"); }

// For 1080 by 2400 the name is launch-1080x2400.snapshot. show_launch() parses the same pattern
// when it searches the directory, so the two must change together.
std::string StartSnapshot::launch_path(int w, int h) const {
    return launch_dir_ + "/launch-" + std::to_string(w) + "x" + std::to_string(h) + ".snapshot";
}

StartSnapshot::Keys StartSnapshot::key(Engine& engine, int w, int h, const Color& background) const {
    if ((dir_.empty() && launch_dir_.empty()) || w <= 0 || h <= 0) return {};
    FnvHash hash;
    hash.add(background);
    hash.text(fonts_);
    // Another build of the program may draw the same scene otherwise.
    add_file(hash, program_file());
    // The scene is laid out on a canvas as tall as always and as wide as
    // this one rounded to 8 units, so windows of nearly the same shape
    // (a phone's, give or take a pixel) share one launch image.
    Vec2 canvas = engine.canvas_size();
    // Widths of 1083 and 1078 both become 1080, while 1085 becomes 1088. The lower bound keeps a
    // very narrow canvas from rounding to zero.
    Vec2 snapped{std::max(8.0f, std::round(canvas.x / 8) * 8), canvas.y};
    Walk walk{hash, resources_};
    for (const Node* root : {&engine.screen_root(), &engine.kept_root()})
        walk.node(*root, Affine::translate(snapped.x * root->rect.pivot.x, snapped.y * root->rect.pivot.y), snapped);
    // Zero is reserved for "no key", so a hash that happens to be zero is given up too.
    if (!walk.usable || !hash.h) return {};
    // The scene key is taken before the size and scale go in; anything hashed below this line
    // counts for the frame key alone.
    Keys keys{hash.h, 0};
    hash.add(w);
    hash.add(h);
    hash.add(engine.canvas_scale());
    keys.frame = hash.h;
    return keys;
}

bool StartSnapshot::show(SDL_Renderer* sdl, Keys keys, int w, int h) const {
    if (!keys.frame || dir_.empty()) return false;
    Header head{};
    std::FILE* f = open_picture(path(), head);
    if (!f) return false;
    if (head.frame != keys.frame || head.w != w || head.h != h) {
        std::fclose(f);
        return false;
    }
    return paint_picture(sdl, f, w, h, SDL_Rect{0, 0, w, h});
}

bool StartSnapshot::show_launch(SDL_Renderer* sdl, Keys keys, const SDL_Rect& dst, bool* scaled) const {
    if (!keys.scene || launch_dir_.empty() || dst.w <= 0 || dst.h <= 0) return false;
    // This very size if it was made, else the nearest in width of the same
    // shape (the larger of two as near): the least scaling, and the least
    // to read.
    std::string best = launch_path(dst.w, dst.h);
    std::error_code ec;
    if (!fs::exists(best, ec)) {
        best.clear();
        int best_w = 0;
        for (const auto& entry : fs::directory_iterator(launch_dir_, ec)) {
            int w = 0, h = 0;
            std::string name = entry.path().filename().string();
            if (std::sscanf(name.c_str(), "launch-%dx%d.snapshot", &w, &h) != 2 || w <= 0 || h <= 0) continue;
            // Only a picture of the same shape can hold the same scene.
            if (std::abs(double(h) / w - double(dst.h) / dst.w) > 0.01 * double(dst.h) / dst.w) continue;
            int off = std::abs(w - dst.w), best_off = std::abs(best_w - dst.w);
            // For a target 1080 wide, 1000 and 1160 are equally far off, and 1160 wins.
            bool better = best.empty() || off < best_off || (off == best_off && w > best_w);
            if (better) {
                best = entry.path().string();
                best_w = w;
            }
        }
        if (best.empty()) return false;
    }
    Header head{};
    std::FILE* f = open_picture(best, head);
    if (!f) return false;
    // The frame key is not compared, since it includes the size the picture was made at, which may
    // differ from this one.
    if (head.scene != keys.scene) {
        std::fclose(f);
        return false;
    }
    if (scaled) *scaled = head.w != dst.w || head.h != dst.h;
    return paint_picture(sdl, f, head.w, head.h, dst);
}

// Reads the current render target, so it must run while the finished frame is still there.
// Failures are silent and leave the picture kept earlier in place.
void StartSnapshot::store(SDL_Renderer* sdl, Keys keys, int w, int h) const {
    if (!keys.frame || dir_.empty()) return;
    std::vector<char> pixels(std::size_t(w) * h * 4);
    if (SDL_RenderReadPixels(sdl, nullptr, SDL_PIXELFORMAT_RGB888, pixels.data(), w * 4) != 0) return;
    std::error_code ec;
    fs::create_directories(dir_, ec);
    // Written beside the final file and renamed over it, so a reader does not meet a half-written
    // picture. The process id keeps two running programs from writing to the same temporary file.
    std::string temp = path() + ".tmp" + std::to_string(getpid());
    std::FILE* f = std::fopen(temp.c_str(), "wb");
    if (!f) return;
    Header head{{kMagic[0], kMagic[1], kMagic[2], kMagic[3]}, keys.frame, keys.scene, w, h};
    bool ok = std::fwrite(&head, sizeof head, 1, f) == 1 && std::fwrite(pixels.data(), 1, pixels.size(), f) == pixels.size();
    // Closing writes out what is still buffered, so its failure counts as a failed write; it
    // stands first in the condition so that the file is closed even when writing failed.
    ok = std::fclose(f) == 0 && ok;
    if (ok) fs::rename(temp, path(), ec);
    if (!ok || ec) fs::remove(temp, ec);
}

}  // namespace platform
