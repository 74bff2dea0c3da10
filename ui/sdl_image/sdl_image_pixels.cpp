/*
 * Decodes an encoded picture from memory into 32-bit pixels with no padding between rows, by way
 * of two short-lived SDL surfaces.
 */
#include "ui/sdl_image/sdl_image_pixels.h"

#include <SDL.h>
#include <SDL_image.h>

#include <cstring>

namespace ui {

std::optional<Pixels> decodeWithSdlImage(std::span<const unsigned char> bytes) {
    SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
    // The 1 has SDL_image close rw, even when loading fails.
    SDL_Surface* decoded = rw ? IMG_Load_RW(rw, 1) : nullptr;
    if (!decoded) return std::nullopt;
    Pixels p;
    // A colour key counts too: converting to ARGB turns it into transparent pixels.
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
    // Copied by row, as pitch may exceed row; a null buffer skips the loop yet still reaches
    // SDL_FreeSurface.
    for (int y = 0; p.data && y < p.height; ++y)
        std::memcpy(p.data.get() + row * std::size_t(y), from + y * converted->pitch, row);
    SDL_FreeSurface(converted);
    if (!p.data) return std::nullopt;
    return p;
}

}  // namespace ui
