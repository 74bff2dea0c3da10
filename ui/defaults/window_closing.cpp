// Nothing to let go of before the window.
#include "ui/sdl/system_seam.h"

namespace ui::os {

void windowClosing(SDL_Window*) {}

}  // namespace ui::os
