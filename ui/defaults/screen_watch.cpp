// Something else tells of the screen changing (a page tells of a new
// ratio or room through its input source's scaleChanged()).
#include "ui/sdl/system_seam.h"

namespace ui::os {

void watchScreen(SDL_Window*) {}
bool screenChangedBy(const void*) { return false; }
std::optional<Rect> screenBounds(SDL_Window*) { return std::nullopt; }

}  // namespace ui::os
