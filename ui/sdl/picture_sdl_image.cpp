// Pictures through SDL_image: JPEG, and PNG and the rest it reads.
#include <SDL.h>
#include <SDL_image.h>

#include "ui/sdl/picture_decoder.h"

namespace ui {

SDL_Surface* decodeImage(std::span<const unsigned char> bytes) {
    SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
    return rw ? IMG_Load_RW(rw, 1) : nullptr;
}

}  // namespace ui
