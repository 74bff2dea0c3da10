// SDL names every format of the system's screens.
#include "ui/sdl/system_seam.h"

namespace ui::os {

int colourDepth(SDL_Window*) { return 0; }

}  // namespace ui::os
