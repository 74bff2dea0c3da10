// Pictures through SDL_image: JPEG, and PNG and the rest it reads; on a
// page, JPEG by the browser first.
#include <SDL.h>
#include <SDL_image.h>

#include <cstring>

#include "ui/sdl/picture_decoder.h"

namespace ui {

const bool kDecodesApartFromSdl = false;

void beginDecoding([[maybe_unused]] std::span<const unsigned char> bytes) {
#ifdef __EMSCRIPTEN__
    beginDecodingInBrowser(bytes);
#endif
}

std::optional<Pixels> decodePixels(std::span<const unsigned char> bytes) {
#ifdef __EMSCRIPTEN__
    // Nothing from the browser, as for bytes that are no JPEG, is no failure yet: SDL_image then
    // tries the same bytes.
    if (std::optional<Pixels> p = decodeInBrowser(bytes)) return p;
#endif
    SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
    SDL_Surface* decoded = rw ? IMG_Load_RW(rw, 1) : nullptr;
    if (!decoded) return std::nullopt;
    Pixels p;
    // A colour key counts as alpha, since the conversion to ARGB8888 makes the keyed pixels
    // transparent.
    p.alpha = decoded->format->Amask != 0 || SDL_HasColorKey(decoded);
    SDL_Surface* converted =
        SDL_ConvertSurfaceFormat(decoded, p.alpha ? SDL_PIXELFORMAT_ARGB8888 : SDL_PIXELFORMAT_XRGB8888, 0);
    SDL_FreeSurface(decoded);
    if (!converted) return std::nullopt;
    p.width = converted->w;
    p.height = converted->h;
    const std::size_t row = std::size_t(p.width) * 4;
    p.data = allocatePixels(row * std::size_t(p.height));
    const auto* from = static_cast<const unsigned char*>(converted->pixels);
    // Copied row by row, as the surface's pitch may exceed the packed row: at width 3 a row is 12
    // bytes and row 2 goes to byte 24. Without memory the loop does not run, and the surface is
    // still freed before the return.
    for (int y = 0; p.data && y < p.height; ++y)
        std::memcpy(p.data.get() + row * std::size_t(y), from + y * converted->pitch, row);
    SDL_FreeSurface(converted);
    if (!p.data) return std::nullopt;
    return p;
}

}  // namespace ui
