// Pixels as a picture decoder hands them over: the system's decoder of the
// pictures SDL does not read itself (ui/sdl/system_seam.h) makes them, the
// backend shows them.
#pragma once

#include <cstddef>
#include <memory>
#include <new>
#include <optional>
#include <span>

namespace ui {

// Pixel memory starting on 64 bytes, as SDL aligns that of the surfaces it
// makes: blits from memory that is not run some 7 % slower.
inline constexpr std::align_val_t kPixelAlignment{64};
struct FreePixels {
    void operator()(unsigned char* p) const { ::operator delete[](p, kPixelAlignment); }
};
using PixelMemory = std::unique_ptr<unsigned char[], FreePixels>;
// nullptr when there is no memory for `bytes`.
inline PixelMemory allocatePixels(std::size_t bytes) {
    return PixelMemory(new (kPixelAlignment, std::nothrow) unsigned char[bytes]);
}

// A picture's pixels in XRGB8888's layout (ARGB8888 where it has alpha),
// rows of width * 4 bytes; red first in memory (XBGR8888, ABGR8888), as a
// browser hands them over and a page's window takes them, where `redFirst`.
struct Pixels {
    PixelMemory data;
    int width = 0, height = 0;
    bool alpha = false;
    bool redFirst = false;
};

// Whether the bytes begin as a JPEG does (its start-of-image marker).
inline bool looksLikeJpeg(std::span<const unsigned char> bytes) {
    return bytes.size() >= 3 && bytes[0] == 0xFF && bytes[1] == 0xD8 && bytes[2] == 0xFF;
}

}  // namespace ui
