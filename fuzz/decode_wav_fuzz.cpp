// Any bytes a ".wav" may hold, through to a sound ready for the device.
#include <cstddef>
#include <cstdint>

#include <SDL.h>

#include "ui/sdl/sound.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const ui::DeviceFormat device;  // what the game asks the mixer for
    auto pcm = ui::decodeWav({data, size}, device);
    if (pcm) {
        // A sound that decoded is whole frames, and no longer than allowed.
        const std::size_t frameBytes = SDL_AUDIO_BITSIZE(device.format) / 8 * device.channels;
        if (pcm->bytes.empty() || pcm->bytes.size() % frameBytes != 0 || pcm->millis > ui::kMaxSoundMillis)
            __builtin_trap();
    }
    return 0;
}
