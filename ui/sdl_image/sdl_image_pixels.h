// Pictures through SDL_image, for the systems that decode with it: JPEG,
// and PNG and the rest it reads.
#pragma once

#include <optional>
#include <span>

#include "ui/sdl/pixels.h"

namespace ui {

// The picture's pixels, or nothing for bytes SDL_image does not read.
std::optional<Pixels> decodeWithSdlImage(std::span<const unsigned char> bytes);

}  // namespace ui
