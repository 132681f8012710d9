#include "platform/desktop/app/sdl_picture_memory.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <thread>
#include <utility>
#include <vector>

using platform::kPopulatedBlockMin;
using platform::use_populated_memory_for_sdl_pictures;

namespace {

// Asked for before any test installs the allocator: SDL's own block.
void* before_install = SDL_malloc(64);

// The share of the pages under [p, p + size) that are in memory now.
double resident(const void* p, std::size_t size) {
    const std::size_t page = std::size_t(sysconf(_SC_PAGESIZE));
    auto start = reinterpret_cast<std::uintptr_t>(p) / page * page;
    std::size_t length = reinterpret_cast<std::uintptr_t>(p) + size - start;
    std::vector<unsigned char> in((length + page - 1) / page);
    if (mincore(reinterpret_cast<void*>(start), length, in.data()) != 0) return -1;
    std::size_t n = 0;
    for (unsigned char c : in) n += c & 1;
    return double(n) / double(in.size());
}

class SdlPictureMemory : public ::testing::Test {
protected:
    static void SetUpTestSuite() { use_populated_memory_for_sdl_pictures(); }
};

// A picture's block on SDL's thread is all in memory before anything
// touches it, and zeroed where SDL asks for zeroes.
TEST_F(SdlPictureMemory, APictureBlockOnTheInstallingThreadComesWithAllItsPages) {
    struct Case {
        const char* name;
        bool zeroed;
    } cases[] = {{"malloc", false}, {"calloc", true}};
    const std::size_t size = 4 * kPopulatedBlockMin + 123;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* p = static_cast<unsigned char*>(c.zeroed ? SDL_calloc(size / 4, 4) : SDL_malloc(size));
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(resident(p, size), 1.0);
        if (c.zeroed) {
            std::vector<unsigned char> zeroes(size / 4 * 4, 0);
            EXPECT_EQ(std::memcmp(p, zeroes.data(), zeroes.size()), 0);
        }
        std::memset(p, 0x5a, size / 4 * 4);
        SDL_free(p);
    }
}

// SDL's window surface and textures get them the same way.
TEST_F(SdlPictureMemory, ASurfaceOfAScreenIsInMemoryAndClear) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 1080, 2340, 32, SDL_PIXELFORMAT_ARGB8888);
    ASSERT_NE(s, nullptr);
    const std::size_t bytes = std::size_t(s->pitch) * std::size_t(s->h);
    EXPECT_EQ(resident(s->pixels, bytes), 1.0);
    std::vector<unsigned char> zeroes(bytes, 0);
    EXPECT_EQ(std::memcmp(s->pixels, zeroes.data(), bytes), 0);
    SDL_FreeSurface(s);
}

// Moving a block between the two allocators keeps what it held.
TEST_F(SdlPictureMemory, ReallocatingKeepsTheBytesEitherWay) {
    struct Case {
        const char* name;
        std::size_t from, to;
    } cases[] = {{"big to bigger", 2 * kPopulatedBlockMin, 6 * kPopulatedBlockMin},
                 {"big to small", 2 * kPopulatedBlockMin, 100},
                 {"small to big", 100, 3 * kPopulatedBlockMin}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* p = static_cast<unsigned char*>(SDL_malloc(c.from));
        ASSERT_NE(p, nullptr);
        for (std::size_t i = 0; i < c.from; ++i) p[i] = static_cast<unsigned char>(i * 7);
        auto* q = static_cast<unsigned char*>(SDL_realloc(p, c.to));
        ASSERT_NE(q, nullptr);
        for (std::size_t i = 0; i < std::min(c.from, c.to); ++i)
            if (q[i] != static_cast<unsigned char>(i * 7)) {
                ADD_FAILURE() << "byte " << i << " changed";
                break;
            }
        std::memset(q, 1, c.to);
        SDL_free(q);
    }
}

// A worker's picture is not touched ahead of the threads that fill it, and
// blocks SDL's allocator gave before the install still go back to it.
TEST_F(SdlPictureMemory, OtherThreadsAndEarlierBlocksKeepSdlsAllocator) {
    const std::size_t size = 16 * kPopulatedBlockMin;
    double on_worker = -1;
    std::thread([&] {
        void* p = SDL_malloc(size);
        if (p) on_worker = resident(p, size);
        SDL_free(p);
    }).join();
    EXPECT_GE(on_worker, 0);
    EXPECT_LT(on_worker, 0.5);
    SDL_free(std::exchange(before_install, nullptr));
    void* small = SDL_malloc(64);
    ASSERT_NE(small, nullptr);
    SDL_free(small);
}

}  // namespace
