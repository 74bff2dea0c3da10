// The pictures of ui/sdl/system_seam.h for a system that leaves them all to
// SDL_image, on the calling thread: SDL_image makes SDL calls.
#include "ui/sdl/system_seam.h"
#include "ui/sdl_image/sdl_image_pixels.h"

namespace ui::os {

std::optional<Pixels> decodePixels(std::span<const unsigned char> bytes) { return decodeWithSdlImage(bytes); }

void beginDecoding(std::span<const unsigned char>) {}

bool decodesApartFromSdl() { return false; }

}  // namespace ui::os
