// Any bytes a ".wav" or the sound theme's bell may hold, through to a sound
// ready for the device.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include <SDL.h>

#include "ui/sdl/sound.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const ui::DeviceFormat device;  // what the game asks the device for
    const bool vorbis = size >= 4 && std::memcmp(data, "OggS", 4) == 0;
    auto pcm = vorbis ? ui::decodeVorbis({data, size}, device) : ui::decodeWav({data, size}, device);
    if (pcm) {
        // A sound that decoded is whole frames, no longer than allowed, for its device.
        const std::size_t frameBytes = SDL_AUDIO_BITSIZE(device.format) / 8 * device.channels;
        if (pcm->bytes.empty() || pcm->bytes.size() % frameBytes != 0 || pcm->millis > ui::kMaxSoundMillis ||
            pcm->format != device)
            __builtin_trap();
    }
    return 0;
}
