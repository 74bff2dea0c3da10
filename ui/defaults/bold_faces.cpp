// No faces whose bold is drawn light.
#include "ui/sdl/system_seam.h"

namespace ui::os {

bool boldDrawnLight(std::string_view) { return false; }

}  // namespace ui::os
