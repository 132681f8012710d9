#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>

struct SDL_Surface;

namespace platform {

// What the user of a raster learned from its pixels, kept beside them so a
// hit need not look at them again; opaque < 0: nothing known.
struct RasterNote {
    std::int32_t opaque = -1;
    std::int32_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};

// The size a picture was rasterised at: a width, keeping the picture's own
// aspect, or with a height too for one drawn stretched.
struct RasterSize {
    RasterSize(int w, int h = 0) : width(w), height(h) {}  // NOLINT: a width alone converts
    int width;
    int height;  // 0: the picture's own aspect
};

// Rasterised pictures kept on disk between runs, so start-up does not pay
// for rasterising the same SVGs again. An entry is named by the picture's
// path, file size, modification time and raster size: an edited file
// misses. Entries are raw ARGB8888 behind a small header, written to a
// temporary file and renamed into place; one that does not read back whole
// is ignored. The folder is kept under a size cap, oldest entries first.
//
// Writing goes on a thread of its own: the first frame makes most rasters,
// and waiting for the disk to take some ten megabytes would delay it by
// more than the drawing. Reading an entry still being written waits for it;
// the cache waits for every write when it goes.
class RasterCache {
public:
    using Note = RasterNote;
    // Memory for a w x h raster, rows `pitch` bytes apart; nullptr refuses.
    using Destination = std::function<void*(int w, int h, int& pitch)>;

    explicit RasterCache(std::string dir, std::uintmax_t max_bytes = kDefaultMaxBytes);
    ~RasterCache();
    RasterCache(const RasterCache&) = delete;
    RasterCache& operator=(const RasterCache&) = delete;
    // Waits until everything stored is on disk.
    void flush() const;

    // $XDG_CACHE_HOME/velunora/rasters, else ~/.cache/velunora/rasters;
    // empty when neither is known.
    static std::string default_dir();

    // A file as it is now: its path, size and modification time, one to a
    // line; empty when it cannot be read. An edited file reads differently.
    static std::string file_identity(const std::string& path);

    // The raster of `path` at `size`, or nullptr; the caller frees it.
    SDL_Surface* load(const std::string& path, RasterSize size) const;
    void store(const std::string& path, RasterSize size, SDL_Surface* surface, const Note& note = {});
    // The same, taking the surface (freed once written): a big raster is
    // not copied on the way.
    void keep(const std::string& path, RasterSize size, SDL_Surface* surface, const Note& note = {});
    // The same raster read straight into the caller's memory (a texture's,
    // say); its note is filled in before the memory is asked for. False on
    // a miss, when the memory may hold junk.
    bool load_into(const std::string& path, RasterSize size, const Destination& into, Note* note) const;
    // Whether a raster of `path` as it is now at `size` is kept, without
    // reading it.
    bool holds(const std::string& path, RasterSize size) const;

    // Rasters named by a text that tells everything they depend on (it
    // must change whenever the picture would), such as rendered texts.
    SDL_Surface* load_named(const std::string& identity) const;
    // The same read straight into the caller's memory (a texture's), as
    // load_into(); false on a miss.
    bool load_named_into(const std::string& identity, const Destination& into) const;
    void store_named(const std::string& identity, SDL_Surface* surface, const Note& note = {});

    static constexpr std::uintmax_t kDefaultMaxBytes = 256u << 20;

private:
    // The identity of `path` as it is now at `size`; empty if it cannot be read.
    std::string key(const std::string& path, RasterSize size) const;
    std::string entry_path(const std::string& key) const;
    bool read(const std::string& key, int& w, int& h, SDL_Surface** pixels) const;
    bool read_into(const std::string& key, int& w, int& h, const Destination* into, Note* note) const;
    void write(const std::string& key, int w, int h, const void* pixels, std::size_t bytes, const Note& note = {});
    void trim();
    struct Job;
    void enqueue(Job added);
    // Waits for the write of `key`, if one is queued or under way.
    void wait_for(const std::string& key) const;

    std::string dir_;
    std::uintmax_t max_bytes_;

    struct Writes;
    std::unique_ptr<Writes> writes_;
};

}  // namespace platform
