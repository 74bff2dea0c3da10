#include <SDL.h>

#include <string>

#include "ui/sdl/audio_output.h"
#include "ui/sdl/os.h"

namespace ui {

SdlAudioOutput::SdlAudioOutput(std::function<Millis()> clock) : clock_(std::move(clock)) {}

SdlAudioOutput::~SdlAudioOutput() { close(); }

std::optional<DeviceFormat> SdlAudioOutput::open() {
    if (device_) close();
    os::prepareAudio();
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return std::nullopt;
    SDL_AudioSpec want{};
    want.freq = 44100;
    want.format = AUDIO_S16SYS;
    want.channels = 2;
    // SDL's disk driver, which records what would be heard, paces itself
    // by sleeping the buffer's length in whole milliseconds: at 256 frames
    // (5.8 ms, slept as 5) its recording runs 16 % fast, and at 10 ms the
    // sleep's own overshoot makes it 2 % slow; at 1024 frames the two cancel.
    const char* driver = SDL_GetCurrentAudioDriver();
    want.samples = driver && std::string(driver) == "disk" ? 1024 : kBufferFrames;
    SDL_AudioSpec have{};
    // The device's own rate and channels, so SDL does not convert once more
    // on its thread; the buffer stays at what was asked.
    device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have,
                                  SDL_AUDIO_ALLOW_FREQUENCY_CHANGE | SDL_AUDIO_ALLOW_CHANNELS_CHANGE);
    if (!device_) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return std::nullopt;
    }
    buffer_ = static_cast<Millis>((have.samples * 1000 + have.freq - 1) / have.freq);
    return DeviceFormat{have.freq, have.format, have.channels};
}

void SdlAudioOutput::close() {
    if (!device_) return;
    SDL_CloseAudioDevice(device_);
    device_ = 0;
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

bool SdlAudioOutput::queue(std::span<const std::uint8_t> bytes) {
    if (!device_) return false;
    if (SDL_QueueAudio(device_, bytes.data(), static_cast<Uint32>(bytes.size())) != 0) return false;
    SDL_PauseAudioDevice(device_, 0);
    return true;
}

std::uint64_t SdlAudioOutput::pendingBytes() { return device_ ? SDL_GetQueuedAudioSize(device_) : 0; }

void SdlAudioOutput::pause() {
    if (!device_) return;
    SDL_PauseAudioDevice(device_, 1);
    SDL_ClearQueuedAudio(device_);
}

bool SdlAudioOutput::lost() { return !device_ || SDL_GetAudioDeviceStatus(device_) == SDL_AUDIO_STOPPED; }

Millis SdlAudioOutput::now() { return clock_(); }

// SDL's sleep, which in a browser yields to it, so that it plays on.
void SdlAudioOutput::sleep(Millis span) {
    if (span > 0) SDL_Delay(static_cast<Uint32>(span));
}

}  // namespace ui
