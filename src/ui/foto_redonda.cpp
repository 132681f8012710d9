/*
 * Multiplies each pixel's alpha by how much of it the centred circle covers, working on a copy so
 * that the source picture stays unchanged.
 */
#include "ui/foto_redonda.h"

#include <algorithm>
#include <cmath>
#include <memory>

platform::Sprite FotoRedonda(const platform::Sprite& foto) {
    if (!foto.pixels || foto.pixels->width <= 0 || foto.pixels->height <= 0) return foto;
    const platform::PixelImage& src = *foto.pixels;
    auto out = std::make_shared<platform::PixelImage>(src);
    const float cx = float(src.width) * 0.5f, cy = float(src.height) * 0.5f;
    const float r = std::min(cx, cy);
    for (int y = 0; y < src.height; ++y) {
        for (int x = 0; x < src.width; ++x) {
            float d = std::hypot(float(x) + 0.5f - cx, float(y) + 0.5f - cy);
            // With r = 50, a pixel centre at distance 49.5 gives 1, at 50 gives 0.5 and at 50.5
            // gives 0.
            float cover = std::clamp(r - d + 0.5f, 0.0f, 1.0f);
            std::uint8_t& a = out->rgba[(std::size_t(y) * std::size_t(src.width) + std::size_t(x)) * 4 + 3];
            a = std::uint8_t(std::lround(float(a) * cover));
        }
    }
    return platform::Sprite{"", std::move(out)};
}
