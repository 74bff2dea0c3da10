// Windows shown at their own size.
#include "ui/sdl/system_seam.h"

namespace ui::os {

Rect windowRoom(SDL_Window*, const Rect& display) { return display; }

}  // namespace ui::os
