#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace platform {

// Decoded RGBA pixels made at run time (a downloaded picture, for example).
struct PixelImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;  // width * height * 4 bytes, rows top to bottom
};

// What an Image shows: a picture file of the content folder by its relative
// name ("img/logo.svg"), or pixels made at run time. An empty sprite draws a
// plain (optionally rounded) rectangle in the image's colour.
struct Sprite {
    std::string resource;
    std::shared_ptr<const PixelImage> pixels;

    bool empty() const { return resource.empty() && !pixels; }
    static Sprite named(std::string r) { return Sprite{std::move(r), nullptr}; }
    friend bool operator==(const Sprite& a, const Sprite& b) {
        return a.resource == b.resource && a.pixels == b.pixels;
    }
};

}  // namespace platform
