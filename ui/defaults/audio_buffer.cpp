// SDL's usual buffer serves every driver.
#include "ui/sdl/system_seam.h"

namespace ui::os {

std::optional<int> audioBufferFrames(std::string_view) { return std::nullopt; }

}  // namespace ui::os
