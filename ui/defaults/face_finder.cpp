// Nothing to read before the first find().
#include "ui/sdl/system_seam.h"

namespace ui::os {

void FaceFinder::prepare() {}

}  // namespace ui::os
