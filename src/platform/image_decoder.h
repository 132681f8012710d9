#pragma once

#include <cstdint>
#include <memory>
#include <span>

#include "platform/engine/sprite.h"

namespace platform {

// Turns the bytes of a picture file (PNG, JPEG) into pixels. Safe to call
// from any thread.
class ImageDecoder {
public:
    virtual ~ImageDecoder() = default;
    // nullptr when the bytes are not a picture it can read.
    virtual std::shared_ptr<const PixelImage> decode(std::span<const std::uint8_t> bytes) = 0;
};

}  // namespace platform
