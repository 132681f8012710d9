#pragma once

#include <cstdint>
#include <string>

// A profile picture drawn for a demo user: a soft disc of the user's colour
// with a pale figure (head and shoulders), `size` pixels square, as PNG bytes.
std::string avatar_png(std::uint32_t rgb, int size);
