#pragma once

#include "platform/image_decoder.h"

namespace platform {

// Pictures through SDL2_image, converted to RGBA rows top to bottom.
class SdlImageDecoder : public ImageDecoder {
public:
    std::shared_ptr<const PixelImage> decode(std::span<const std::uint8_t> bytes) override;
};

}  // namespace platform
