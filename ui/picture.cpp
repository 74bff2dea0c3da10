/*
 * Decodes an image held in memory into an SDL surface that the picture owns; a failure at any step
 * yields an empty picture, not an error.
 */
#include "picture.h"

#include <SDL.h>
#include <SDL_image.h>

namespace ui {

Picture::Picture() = default;
Picture::~Picture() = default;
Picture::Picture(Picture&&) noexcept = default;
Picture& Picture::operator=(Picture&&) noexcept = default;

void Picture::FreeSurface::operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }

Picture Picture::decode(std::span<const unsigned char> bytes) {
    Picture p;
    if (bytes.empty()) return p;
    SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
    if (!rw) return p;
    // The 1 hands `rw` to the loader, which closes it even when decoding fails, so nothing here
    // frees it.
    SDL_Surface* decoded = IMG_Load_RW(rw, 1);
    if (!decoded) return p;
    // 32-bit pixels, so that blits take the fast path; alpha only where the
    // picture has it.
    bool alpha = decoded->format->Amask != 0 || SDL_HasColorKey(decoded);
    SDL_Surface* converted =
        SDL_ConvertSurfaceFormat(decoded, alpha ? SDL_PIXELFORMAT_ARGB8888 : SDL_PIXELFORMAT_XRGB8888, 0);
    SDL_FreeSurface(decoded);
    // Null after a failed conversion, which leaves the picture empty, its width and height 0.
    p.surface_.reset(converted);
    return p;
}

int Picture::width() const { return surface_ ? surface_->w : 0; }
int Picture::height() const { return surface_ ? surface_->h : 0; }

}  // namespace ui
