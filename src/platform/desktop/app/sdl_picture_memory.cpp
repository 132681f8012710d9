#include "platform/desktop/app/sdl_picture_memory.h"

#include <SDL2/SDL.h>
#include <sys/mman.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <thread>
#include <unordered_map>

namespace platform {
namespace {

// Older headers lack it; kernels before 5.14 refuse it, and the pages then
// come on first touch as before.
#ifndef MADV_POPULATE_WRITE
#define MADV_POPULATE_WRITE 23
#endif

constexpr std::size_t kPage = 4096;

SDL_malloc_func sdl_malloc = nullptr;
SDL_calloc_func sdl_calloc = nullptr;
SDL_realloc_func sdl_realloc = nullptr;
SDL_free_func sdl_free = nullptr;
std::thread::id owner;

struct Blocks {
    std::mutex mutex;
    std::unordered_map<const void*, std::size_t> lengths;  // mapped bytes, by start
};

Blocks& blocks() {
    // Never destroyed: SDL may free its last pictures after static destructors.
    static Blocks* b = new Blocks;
    return *b;
}

bool wanted(std::size_t size) { return size >= kPopulatedBlockMin && std::this_thread::get_id() == owner; }

void* map_block(std::size_t size) {
    const std::size_t length = (size + kPage - 1) / kPage * kPage;
    void* p = mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED) return nullptr;
    madvise(p, length, MADV_POPULATE_WRITE);
    Blocks& b = blocks();
    std::lock_guard lock(b.mutex);
    b.lengths.emplace(p, length);
    return p;
}

// The mapped length of one of ours; 0 for any other pointer. Ours start on
// a page, which SDL's allocator seldom gives: most frees skip the lookup.
std::size_t length_of(const void* p) {
    if (!p || reinterpret_cast<std::uintptr_t>(p) % kPage != 0) return 0;
    Blocks& b = blocks();
    std::lock_guard lock(b.mutex);
    auto it = b.lengths.find(p);
    return it == b.lengths.end() ? 0 : it->second;
}

bool unmap_block(void* p) {
    if (!p || reinterpret_cast<std::uintptr_t>(p) % kPage != 0) return false;
    std::size_t length = 0;
    {
        Blocks& b = blocks();
        std::lock_guard lock(b.mutex);
        auto it = b.lengths.find(p);
        if (it == b.lengths.end()) return false;
        length = it->second;
        b.lengths.erase(it);
    }
    munmap(p, length);
    return true;
}

void* block_malloc(std::size_t size) {
    if (wanted(size))
        if (void* p = map_block(size)) return p;
    return sdl_malloc(size);
}

void* block_calloc(std::size_t n, std::size_t size) {
    // Mapped memory comes zeroed.
    if (size != 0 && n <= SIZE_MAX / size && wanted(n * size))
        if (void* p = map_block(n * size)) return p;
    return sdl_calloc(n, size);
}

void* block_realloc(void* p, std::size_t size) {
    const std::size_t length = length_of(p);
    if (length == 0) return sdl_realloc(p, size);
    void* moved = block_malloc(size);
    if (!moved) return nullptr;
    std::memcpy(moved, p, std::min(length, size));
    unmap_block(p);
    return moved;
}

void block_free(void* p) {
    // Blocks from before the install, and every small one, are SDL's.
    if (!unmap_block(p)) sdl_free(p);
}

}  // namespace

void use_populated_memory_for_sdl_pictures() {
    if (sdl_malloc) return;
    owner = std::this_thread::get_id();
    SDL_GetMemoryFunctions(&sdl_malloc, &sdl_calloc, &sdl_realloc, &sdl_free);
    if (SDL_SetMemoryFunctions(block_malloc, block_calloc, block_realloc, block_free) != 0) sdl_malloc = nullptr;
}

}  // namespace platform
