/*
 * Chooses which output sounds play through, handing it the loop's clock.
 */
#include "ui/sdl/audio_output.h"

#include "ui/sdl/system_seam.h"

namespace ui {

std::unique_ptr<AudioOutput> makeAudioOutput(std::function<Millis()> clock) {
    // Not moved here: the SDL fallback still needs the clock.
    if (auto own = os::audioOutput(clock)) return own;
    return std::make_unique<SdlAudioOutput>(std::move(clock));
}

}  // namespace ui
