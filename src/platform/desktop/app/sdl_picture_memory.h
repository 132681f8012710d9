#pragma once

#include <cstddef>

namespace platform {

// SDL clears a picture's memory as soon as it has it (the window's pixels,
// every texture of the software renderer): megabytes of fresh memory, each
// 4 KiB page of it taken on its first touch, one fault at a time; at
// start-up that is milliseconds per screen-sized picture. Installed before
// SDL starts, this maps such blocks on their own and has the system provide
// all their pages in one call. Only blocks asked for on the installing
// thread (the one that makes the window and the textures): a picture made
// on a worker is touched first by the threads that fill it, side by side,
// and stays as it was. Every other block is SDL's own allocator's.
void use_populated_memory_for_sdl_pictures();

// The smallest block mapped that way.
constexpr std::size_t kPopulatedBlockMin = std::size_t(1) << 20;

}  // namespace platform
