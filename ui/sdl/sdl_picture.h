// Pictures decoded into SDL surfaces: 32-bit pixels, with alpha only where
// the picture has it or its lower-left colour is keyed.
#pragma once

#include "ui/form.h"
#include "ui/picture.h"

struct SDL_Surface;

namespace ui {

// The picture's pixels, decoded at the first call and kept with the
// picture; nullptr for bytes that are not a picture.
SDL_Surface* surfaceOf(const Picture& picture);

// Decodes every picture the form shows, so that its first paint only copies.
void decodePictures(const Form& form);

}  // namespace ui
