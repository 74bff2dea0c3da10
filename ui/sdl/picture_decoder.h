// The decoder of the pictures SDL does not read itself, one a build:
// libjpeg-turbo where it is linked (Linux), SDL_image elsewhere.
#pragma once

#include <span>

struct SDL_Surface;

namespace ui {

// The picture as the decoder makes it (libjpeg-turbo's in XRGB8888, so
// that it needs no conversion), or nullptr for bytes it does not take.
SDL_Surface* decodeImage(std::span<const unsigned char> bytes);

}  // namespace ui
