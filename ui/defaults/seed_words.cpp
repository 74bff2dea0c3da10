// The clock alone seeds the draws, as designed.
#include "ui/sdl/system_seam.h"

namespace ui::os {

std::vector<std::uint32_t> seedWords() { return {}; }

}  // namespace ui::os
