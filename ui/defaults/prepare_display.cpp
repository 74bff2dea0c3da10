// Nothing for SDL's start to read.
#include "ui/sdl/system_seam.h"

namespace ui::os {

void prepareDisplay() {}

}  // namespace ui::os
