/*
 * Keeps decoded pictures on disk as raw ARGB pixels, so they can be loaded again without decoding.
 * An entry is a Header, the full key and the pixel rows, in a file named by the key's hash. Calls
 * with a path build the key from the file's identity and the raster size, so a changed source file
 * asks for a different entry; the named calls use the caller's string as the key. Stores only
 * queue a Job, which one background thread writes to disk before trimming the folder, and a load
 * first waits until no write for its key is pending.
 */
#include "platform/sdl/render/raster_cache.h"

#include <SDL2/SDL.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <cstdio>
#include <fstream>
#include <functional>
#include <vector>

#include "platform/fnv_hash.h"

namespace platform {
namespace fs = std::filesystem;
namespace {

constexpr char kMagic[4] = {'V', 'L', 'R', '2'};
// At this limit a picture takes 16384 * 16384 * 4 bytes, 1 GiB; a damaged header can't ask for
// more.
constexpr int kMaxSide = 16384;

// Written and read as it lies in memory, so a change to these fields or to Note changes the file
// format and needs a different kMagic.
struct Header {
    char magic[4];
    std::int32_t w, h;
    std::uint32_t key_size;
    RasterCache::Note note;
};

// Fills from the right and keeps leading zeros: 0x1f ends in "001f" and is 16 digits long like the
// others.
std::string hex(std::uint64_t v) {
    static const char* digits = "0123456789abcdef";
    std::string s(16, '0');
    for (int i = 15; i >= 0; --i, v >>= 4) s[i] = digits[v & 15];
    return s;
}

std::uint64_t fnv1a(const std::string& s) {
    FnvHash h;
    h.bytes(s.data(), s.size());
    return h.h;
}

}  // namespace

// One entry to write. The picture is in pixels as w * h * 4 bytes, or in surface, which the writer
// thread frees when done.
struct RasterCache::Job {
    std::string key;
    int w = 0, h = 0;
    std::string pixels;
    SDL_Surface* surface = nullptr;  // or these, taken by keep()
    Note note;
};

// Entries waiting for the writer thread, which starts with the first.
struct RasterCache::Writes {
    // Guards the fields below; the condition serves both the writer, waiting for work, and the
    // callers waiting for it to finish.
    std::mutex mutex;
    std::condition_variable changed;
    std::deque<Job> queue;
    std::string writing;  // the key under way, empty when none
    bool ending = false;
    std::thread thread;

    // Call with the mutex held. An entry being written has already left the queue, so both places
    // are checked.
    bool pending(const std::string& key) const {
        if (writing == key) return true;
        return std::any_of(queue.begin(), queue.end(), [&](const Job& j) { return j.key == key; });
    }
};

RasterCache::RasterCache(std::string dir, std::uintmax_t max_bytes)
    : dir_(std::move(dir)), max_bytes_(max_bytes), writes_(std::make_unique<Writes>()) {}

// Doesn't drop queued entries: the thread sees ending but empties the queue before it returns, so
// destruction can take as long as those writes. The thread isn't joinable if nothing was ever
// stored.
RasterCache::~RasterCache() {
    {
        std::lock_guard lock(writes_->mutex);
        writes_->ending = true;
    }
    writes_->changed.notify_all();
    if (writes_->thread.joinable()) writes_->thread.join();
}

void RasterCache::flush() const {
    std::unique_lock lock(writes_->mutex);
    // An empty queue isn't enough, as the last entry leaves it before it is written.
    writes_->changed.wait(lock, [&] { return writes_->queue.empty() && writes_->writing.empty(); });
}

// Entries queued ahead of this key are written first, so their time is waited for as well.
void RasterCache::wait_for(const std::string& key) const {
    std::unique_lock lock(writes_->mutex);
    writes_->changed.wait(lock, [&] { return !writes_->pending(key); });
}

std::string RasterCache::default_dir() {
    const char* xdg = std::getenv("XDG_CACHE_HOME");
    // A relative XDG_CACHE_HOME is ignored. With neither variable usable the folder is empty,
    // which turns loading and storing off.
    if (xdg && *xdg == '/') return std::string(xdg) + "/velunora/rasters";
    const char* home = std::getenv("HOME");
    if (home && *home) return std::string(home) + "/.cache/velunora/rasters";
    return {};
}

// Path, size and modification time, one per line; empty if the file can't be examined, and callers
// then skip the cache.
std::string RasterCache::file_identity(const std::string& path) {
    std::error_code ec;
    auto size = fs::file_size(path, ec);
    if (ec) return {};
    auto mtime = fs::last_write_time(path, ec);
    if (ec) return {};
    return path + '\n' + std::to_string(size) + '\n' + std::to_string(static_cast<long long>(mtime.time_since_epoch().count()));
}

std::string RasterCache::key(const std::string& path, RasterSize size) const {
    std::string file = file_identity(path);
    if (file.empty()) return file;
    // A raster by width alone is named as it always was.
    file += '\n' + std::to_string(size.width);
    // Width 640 alone ends the key in "640", with height 480 in "640x480".
    if (size.height > 0) file += 'x' + std::to_string(size.height);
    return file;
}

// Two keys with the same hash share a file: the later write replaces the earlier, and read_into()
// tells them apart by the stored key.
std::string RasterCache::entry_path(const std::string& key) const { return dir_ + "/" + hex(fnv1a(key)) + ".raster"; }

bool RasterCache::read(const std::string& key, int& w, int& h, SDL_Surface** pixels) const {
    wait_for(key);
    if (!pixels) return read_into(key, w, h, nullptr, nullptr);
    SDL_Surface* s = nullptr;
    // Straight into a surface's own buffer: no zero fill, no copy.
    Destination into = [&s](int sw, int sh, int& pitch) -> void* {
        void* buffer = SDL_malloc(std::size_t(sw) * std::size_t(sh) * 4 + 1);
        s = buffer ? SDL_CreateRGBSurfaceWithFormatFrom(buffer, sw, sh, 32, sw * 4, SDL_PIXELFORMAT_ARGB8888) : nullptr;
        if (!s) {
            SDL_free(buffer);
            return nullptr;
        }
        s->flags &= ~Uint32(SDL_PREALLOC);  // SDL_FreeSurface frees the buffer
        pitch = s->pitch;
        return s->pixels;
    };
    bool ok = read_into(key, w, h, &into, nullptr);
    // The surface passes to the caller only when the whole entry was read; a partly filled one is
    // freed here.
    if (ok)
        *pixels = s;
    else if (s)
        SDL_FreeSurface(s);
    return ok;
}

bool RasterCache::read_into(const std::string& key, int& w, int& h, const Destination* into, Note* note) const {
    wait_for(key);
    std::FILE* f = std::fopen(entry_path(key).c_str(), "rb");
    if (!f) return false;
    bool ok = false;
    Header head{};
    std::string stored(key.size(), '\0');
    // The sizes are checked before anything is allocated for pixels, and the key's length before
    // its bytes are read. Comparing the key itself turns a hash collision into a plain miss.
    if (std::fread(&head, sizeof head, 1, f) == 1 && std::memcmp(head.magic, kMagic, 4) == 0 &&
        head.key_size == key.size() && head.w >= 0 && head.h >= 0 && head.w <= kMaxSide && head.h <= kMaxSide &&
        std::fread(stored.data(), 1, stored.size(), f) == stored.size() && stored == key) {
        ok = true;
        // Known before the pixels, so the destination can suit them.
        if (note) *note = head.note;
        if (into) {
            int pitch = 0;
            auto* out = static_cast<char*>(head.w > 0 && head.h > 0 ? (*into)(head.w, head.h, pitch) : nullptr);
            std::size_t row = std::size_t(head.w) * 4;
            ok = out && pitch >= int(row);
            // A width of 100 makes rows of 400 bytes. With a pitch of 400 they are read in one go;
            // with 512 each row is read separately and the 112 bytes after it stay untouched.
            if (ok && std::size_t(pitch) == row)
                ok = std::fread(out, 1, row * std::size_t(head.h), f) == row * std::size_t(head.h);
            else
                for (int y = 0; ok && y < head.h; ++y) ok = std::fread(out + std::size_t(y) * pitch, 1, row, f) == row;
        }
        // Nothing may follow: a longer file is not what was written.
        ok = ok && std::fgetc(f) == EOF;
    }
    std::fclose(f);
    // The size is set only on success, while the note and the destination's buffer may already
    // have been filled when a later check fails.
    if (ok) {
        w = head.w;
        h = head.h;
    }
    return ok;
}

// Runs on the writer thread. The entry is built in a temporary file and renamed into place, so a
// reader finds the old entry or the complete new one, not half of one.
void RasterCache::write(const std::string& key, int w, int h, const void* pixels, std::size_t bytes, const Note& note) {
    if (dir_.empty()) return;
    std::error_code ec;
    fs::create_directories(dir_, ec);
    static std::atomic<unsigned> counter{0};
    std::string final_path = entry_path(key);
    // Process id and counter keep simultaneous writers apart. The name no longer ends in .raster,
    // so trim() doesn't count it.
    std::string temp = final_path + ".tmp" + std::to_string(getpid()) + "-" + std::to_string(counter++);
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        Header head{{kMagic[0], kMagic[1], kMagic[2], kMagic[3]}, w, h, std::uint32_t(key.size()), note};
        out.write(reinterpret_cast<const char*>(&head), sizeof head);
        out.write(key.data(), std::streamsize(key.size()));
        if (bytes) out.write(static_cast<const char*>(pixels), std::streamsize(bytes));
        // Closed before the test, so that an error in writing out the last buffered bytes is seen
        // too.
        out.close();
        if (!out) {
            fs::remove(temp, ec);
            return;
        }
    }
    fs::rename(temp, final_path, ec);
    if (ec) {
        fs::remove(temp, ec);
        return;
    }
    trim();
}

// Removes the entries written longest ago until the rest fit; loading doesn't renew an entry's
// time. With a limit of 100 and sizes 40, 50 and 30 from the oldest on, removing the 40 leaves 80
// and ends it.
void RasterCache::trim() {
    std::error_code ec;
    struct Entry {
        fs::path path;
        fs::file_time_type time;
        std::uintmax_t size;
    };
    std::vector<Entry> entries;
    std::uintmax_t total = 0;
    for (auto it = fs::directory_iterator(dir_, ec); !ec && it != fs::directory_iterator(); it.increment(ec)) {
        if (it->path().extension() != ".raster") continue;
        // Separate from ec, which ends the loop: a file that vanishes meanwhile, say through
        // another process, is only skipped.
        std::error_code e;
        auto size = it->file_size(e);
        auto time = it->last_write_time(e);
        if (e) continue;
        entries.push_back({it->path(), time, size});
        total += size;
    }
    if (total <= max_bytes_) return;
    std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.time < b.time; });
    for (const Entry& e : entries) {
        if (total <= max_bytes_) break;
        if (fs::remove(e.path, ec)) total -= e.size;
    }
}

SDL_Surface* RasterCache::load(const std::string& path, RasterSize size) const {
    if (dir_.empty()) return nullptr;
    std::string k = key(path, size);
    return k.empty() ? nullptr : load_named(k);
}

void RasterCache::store(const std::string& path, RasterSize size, SDL_Surface* surface, const Note& note) {
    if (dir_.empty() || !surface) return;
    std::string k = key(path, size);
    if (!k.empty()) store_named(k, surface, note);
}

// Looks only for the file and neither waits for the writer nor checks the content, so a load may
// still fail after a true.
bool RasterCache::holds(const std::string& path, RasterSize size) const {
    if (dir_.empty()) return false;
    const std::string k = key(path, size);
    std::error_code ec;
    return !k.empty() && fs::exists(entry_path(k), ec);
}

bool RasterCache::load_into(const std::string& path, RasterSize size, const Destination& into, Note* note) const {
    if (dir_.empty()) return false;
    std::string k = key(path, size);
    int w = 0, h = 0;
    return !k.empty() && read_into(k, w, h, &into, note) && w > 0 && h > 0;
}

SDL_Surface* RasterCache::load_named(const std::string& identity) const {
    if (dir_.empty()) return nullptr;
    int w = 0, h = 0;
    SDL_Surface* s = nullptr;
    if (!read(identity, w, h, &s)) return nullptr;
    if (w > 0 && h > 0) return s;
    SDL_FreeSurface(s);
    return nullptr;
}

bool RasterCache::load_named_into(const std::string& identity, const Destination& into) const {
    if (dir_.empty()) return false;
    int w = 0, h = 0;
    return read_into(identity, w, h, &into, nullptr) && w > 0 && h > 0;
}

// Copies the pixels before returning, so the caller keeps the surface and may change or free it at
// once.
void RasterCache::store_named(const std::string& identity, SDL_Surface* surface, const Note& note) {
    if (dir_.empty() || !surface) return;
    SDL_Surface* argb = surface->format->format == SDL_PIXELFORMAT_ARGB8888
                            ? surface
                            : SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_ARGB8888, 0);
    if (!argb) return;
    int w = argb->w, h = argb->h;
    std::string pixels(std::size_t(w) * h * 4, '\0');
    if (SDL_MUSTLOCK(argb)) SDL_LockSurface(argb);
    // Row by row, because the surface's pitch may be wider than the w * 4 bytes an entry holds per
    // row.
    for (int y = 0; y < h; ++y)
        std::memcpy(pixels.data() + std::size_t(y) * w * 4, static_cast<const char*>(argb->pixels) + std::size_t(y) * argb->pitch,
                    std::size_t(w) * 4);
    if (SDL_MUSTLOCK(argb)) SDL_UnlockSurface(argb);
    if (argb != surface) SDL_FreeSurface(argb);
    enqueue({identity, w, h, std::move(pixels), nullptr, note});
}

// Takes the surface over whether or not it gets stored. On the direct way it goes to the writer
// thread without a copy, so the caller must not touch it afterwards.
void RasterCache::keep(const std::string& path, RasterSize size, SDL_Surface* surface, const Note& note) {
    if (!surface) return;
    std::string k = dir_.empty() ? std::string() : key(path, size);
    // Rows one after the other, as an entry has them: written as they are.
    if (k.empty() || surface->format->format != SDL_PIXELFORMAT_ARGB8888 || surface->pitch != surface->w * 4 ||
        SDL_MUSTLOCK(surface)) {
        if (!k.empty()) store_named(k, surface, note);
        SDL_FreeSurface(surface);
        return;
    }
    enqueue({k, surface->w, surface->h, {}, surface, note});
}

void RasterCache::enqueue(Job added) {
    std::lock_guard lock(writes_->mutex);
    writes_->queue.push_back(std::move(added));
    // Wakes everyone, since a single wakeup could go to a waiting caller instead of the writer.
    writes_->changed.notify_all();
    if (writes_->thread.joinable()) return;
    writes_->thread = std::thread([this] {
        Writes& q = *writes_;
        std::unique_lock held(q.mutex);
        for (;;) {
            q.changed.wait(held, [&] { return q.ending || !q.queue.empty(); });
            if (q.queue.empty()) return;  // ending, and nothing is left
            Job job = std::move(q.queue.front());
            q.queue.pop_front();
            // Set under the same lock that took the job off the queue, so pending() sees the key
            // without a gap. The lock is then released so that storing doesn't wait for the disk.
            q.writing = job.key;
            held.unlock();
            if (job.surface)
                write(job.key, job.w, job.h, job.surface->pixels, std::size_t(job.w) * job.h * 4, job.note);
            else
                write(job.key, job.w, job.h, job.pixels.data(), job.pixels.size(), job.note);
            // Does nothing for a job that carried its pixels in the string.
            SDL_FreeSurface(job.surface);
            held.lock();
            q.writing.clear();
            q.changed.notify_all();
        }
    });
}

}  // namespace platform
