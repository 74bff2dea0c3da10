// SDL's output serves.
#include "ui/sdl/audio_output.h"
#include "ui/sdl/system_seam.h"

namespace ui::os {

std::unique_ptr<AudioOutput> audioOutput(std::function<Millis()>) { return nullptr; }

}  // namespace ui::os
