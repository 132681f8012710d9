/*
 * Draws the picture into raw RGB rows, compresses them with zlib and wraps the result in PNG
 * chunks. Shapes are given as signed distances from each pixel centre, negative inside, which
 * yields soft edges. Their dimensions are fractions of `size`, so the drawing scales with it.
 */
#include "avatar_png.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include <zlib.h>

namespace {

// PNG stores integers with the most significant byte first: 13 becomes 00 00 00 0D.
void put32(std::string& out, std::uint32_t v) {
    for (int i = 3; i >= 0; --i) out += char((v >> (8 * i)) & 0xff);
}

void chunk(std::string& png, const char* type, const std::string& data) {
    // The length counts the data alone, whereas the CRC at the end covers the type and the data.
    put32(png, std::uint32_t(data.size()));
    std::string body = std::string(type, 4) + data;
    png += body;
    put32(png, std::uint32_t(crc32(0, reinterpret_cast<const Bytef*>(body.data()), uInt(body.size()))));
}

// Coverage of a shape with a one-pixel soft edge, from the signed distance.
float cover(float distance) { return std::clamp(0.5f - distance, 0.0f, 1.0f); }

}  // namespace

std::string avatar_png(std::uint32_t rgb, int size) {
    const float r = float((rgb >> 16) & 0xff), g = float((rgb >> 8) & 0xff), b = float(rgb & 0xff);
    const float s = float(size);
    std::vector<unsigned char> raw;
    // Each row takes one filter byte plus three bytes per pixel.
    raw.reserve(std::size_t(size) * (std::size_t(size) * 3 + 1));
    for (int y = 0; y < size; ++y) {
        raw.push_back(0);  // no filter
        for (int x = 0; x < size; ++x) {
            float px = float(x) + 0.5f, py = float(y) + 0.5f;
            // Lighter towards the top left.
            float shade = 1.15f - 0.35f * (px + py) / (2 * s);
            float cr = std::min(255.0f, r * shade), cg = std::min(255.0f, g * shade), cb = std::min(255.0f, b * shade);
            // At size 100 this is a circle of radius 17 around (50, 40).
            float head = std::hypot(px - s * 0.5f, py - s * 0.40f) - s * 0.17f;
            // At size 100 this is an ellipse around (50, 92) with half axes 32 and 30, so its
            // lower part runs off the picture.
            float dx = (px - s * 0.5f) / (s * 0.32f), dy = (py - s * 0.92f) / (s * 0.30f);
            float body = (std::sqrt(dx * dx + dy * dy) - 1.0f) * s * 0.30f;
            // Taking the larger coverage joins the two shapes without blending twice where they
            // meet.
            float figure = std::max(cover(head), cover(body));
            const float light = 250;
            raw.push_back((unsigned char)(cr + (light - cr) * figure));
            raw.push_back((unsigned char)(cg + (light - cg) * figure));
            raw.push_back((unsigned char)(cb + (light - cb) * figure));
        }
    }
    uLongf packed_size = compressBound(uLong(raw.size()));
    std::string packed(packed_size, '\0');
    // On entry `packed_size` is the room available; on return it is the number of bytes written,
    // to which the string is then cut.
    compress2(reinterpret_cast<Bytef*>(packed.data()), &packed_size, raw.data(), uLong(raw.size()), 6);
    packed.resize(packed_size);

    std::string png = "\x89PNG\r\n\x1a\n";
    std::string header;
    put32(header, std::uint32_t(size));
    put32(header, std::uint32_t(size));
    // The explicit length keeps the zero bytes, at which a plain C string would end.
    header += std::string("\x08\x02\x00\x00\x00", 5);  // 8 bits, RGB
    chunk(png, "IHDR", header);
    chunk(png, "IDAT", packed);
    chunk(png, "IEND", "");
    return png;
}
