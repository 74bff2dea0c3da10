// The decoder of the pictures SDL does not read itself, one a build:
// libjpeg-turbo where it is linked (Linux), SDL_image elsewhere.
#pragma once

#include <memory>
#include <optional>
#include <span>

namespace ui {

// A picture's pixels in XRGB8888's layout (ARGB8888 where it has alpha),
// rows of width * 4 bytes.
struct Pixels {
    std::unique_ptr<unsigned char[]> data;
    int width = 0, height = 0;
    bool alpha = false;
};

// Whether decodePixels() makes no SDL call, so that any thread may run it.
extern const bool kDecodesApartFromSdl;

// The picture's pixels, or nothing for bytes the decoder does not take.
std::optional<Pixels> decodePixels(std::span<const unsigned char> bytes);

}  // namespace ui
