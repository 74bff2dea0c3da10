#include "picture.h"

#include <SDL.h>
#include <SDL_image.h>

#include <cstdint>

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
    SDL_Surface* decoded = IMG_Load_RW(rw, 1);
    if (!decoded) return p;
    // 32-bit pixels, so that blits take the fast path; alpha only where the
    // picture has it.
    bool alpha = decoded->format->Amask != 0 || SDL_HasColorKey(decoded);
    SDL_Surface* converted =
        SDL_ConvertSurfaceFormat(decoded, alpha ? SDL_PIXELFORMAT_ARGB8888 : SDL_PIXELFORMAT_XRGB8888, 0);
    SDL_FreeSurface(decoded);
    p.surface_.reset(converted);
    return p;
}

void Picture::keyLowerLeft() {
    SDL_Surface* s = surface_.get();
    if (!s || SDL_LockSurface(s) != 0) return;
    std::uint32_t px = 0;
    SDL_memcpy(&px, static_cast<const std::uint8_t*>(s->pixels) + (s->h - 1) * s->pitch, s->format->BytesPerPixel);
    SDL_UnlockSurface(s);
    SDL_SetColorKey(s, SDL_TRUE, px);
}

int Picture::width() const { return surface_ ? surface_->w : 0; }
int Picture::height() const { return surface_ ? surface_->h : 0; }

}  // namespace ui
