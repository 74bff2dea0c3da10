// SDL reads the keys and the pointer.
#include "ui/sdl/system_seam.h"

namespace ui::os {

std::unique_ptr<InputSource> openInputSource(SDL_Window*) { return nullptr; }

}  // namespace ui::os
