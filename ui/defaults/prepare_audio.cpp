// SDL's own choice of drivers.
#include "ui/sdl/system_seam.h"

namespace ui::os {

void prepareAudio() {}

}  // namespace ui::os
