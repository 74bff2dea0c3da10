// No alert sound of the system's: the built-in tone plays.
#include "ui/sdl/system_seam.h"

namespace ui::os {

std::vector<std::filesystem::path> alertSoundFiles() { return {}; }
bool alertSoundOff() { return false; }

}  // namespace ui::os
