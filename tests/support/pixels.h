// Reading and making pixels in tests.
#pragma once

#include <SDL.h>

#include <memory>
#include <vector>

#include "ui/types.h"

namespace testing_support {

// Helpers that make 32-bit surfaces, draw on them and read them back; a Surface frees its pixels
// itself, while the functions taking a raw pointer only borrow it.
struct SurfaceDeleter {
    void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};
using Surface = std::unique_ptr<SDL_Surface, SurfaceDeleter>;

inline Surface makeSurface(int w, int h) {
    return Surface(SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_XRGB8888));
}

inline ui::Color pixel(SDL_Surface* s, int x, int y) {
    // The pitch counts bytes and may include padding, so the row is found before the cast to
    // 32-bit pixels; x and y must lie inside the surface.
    auto* row = static_cast<std::uint8_t*>(s->pixels) + y * s->pitch;
    std::uint32_t v = reinterpret_cast<std::uint32_t*>(row)[x];
    ui::Color c;
    SDL_GetRGB(v, s->format, &c.r, &c.g, &c.b);
    return c;
}

inline int countPixels(SDL_Surface* s, const ui::Rect& r, ui::Color c) {
    int n = 0;
    for (int y = r.y; y < r.bottom(); ++y)
        for (int x = r.x; x < r.right(); ++x)
            if (pixel(s, x, y) == c) ++n;
    return n;
}

// The bytes of a BMP file of the surface, to decode as a picture.
inline std::vector<unsigned char> bmpBytes(SDL_Surface* s) {
    // Four bytes a pixel plus 1024 for the headers: 10 by 10 gives 1424.
    std::vector<unsigned char> bytes(static_cast<std::size_t>(s->w * s->h * 4 + 1024));
    SDL_RWops* rw = SDL_RWFromMem(bytes.data(), static_cast<int>(bytes.size()));
    // The 0 keeps the stream open, since its position then gives the length written.
    SDL_SaveBMP_RW(s, rw, 0);
    bytes.resize(static_cast<std::size_t>(SDL_RWtell(rw)));
    SDL_RWclose(rw);
    return bytes;
}

inline void fillRect(SDL_Surface* s, ui::Rect r, ui::Color c) {
    SDL_Rect rect{r.x, r.y, r.w, r.h};
    SDL_FillRect(s, &rect, SDL_MapRGB(s->format, c.r, c.g, c.b));
}

}  // namespace testing_support
