#include <SDL.h>
#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "audio_output.h"

namespace ui {

namespace {

// ALSA prints its own complaints to stderr when there is no sound card, and
// the game says nothing: they go nowhere. SDL opens the same library, so
// the handler set here is the one it meets; the library stays loaded.
void quietAlsa(const char*, int, const char*, int, const char*, ...) {}
void silenceAlsa() {
    using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
    static const bool done = [] {
        if (void* lib = dlopen("libasound.so.2", RTLD_NOW | RTLD_LOCAL))
            if (auto set = reinterpret_cast<int (*)(Handler)>(dlsym(lib, "snd_lib_error_set_handler")))
                set(quietAlsa);
        return true;
    }();
    (void)done;
}

// Whether a PulseAudio server (or PipeWire's stand-in for one) is there to
// be reached. Without one, the PulseAudio client library would try to
// start a server of its own, and leave ~/.config/pulse and /tmp/pulse-*
// behind for it.
bool pulseServerReachable() {
    if (const char* server = std::getenv("PULSE_SERVER"); server && *server) return true;
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    std::string socket = runtime && *runtime ? std::string(runtime) + "/pulse/native"
                                             : "/run/user/" + std::to_string(::getuid()) + "/pulse/native";
    struct stat st {};
    return ::stat(socket.c_str(), &st) == 0 && S_ISSOCK(st.st_mode);
}

// SDL's order of drivers, less PulseAudio when no server runs. A driver the
// player names in SDL_AUDIODRIVER is left as it is.
void chooseDriver() {
    if (SDL_GetHint(SDL_HINT_AUDIODRIVER) || pulseServerReachable()) return;
    std::string order;
    for (int i = 0; i < SDL_GetNumAudioDrivers(); ++i) {
        std::string name = SDL_GetAudioDriver(i);
        // Neither writes where a player hears; they are only for the asking.
        if (name == "pulseaudio" || name == "disk" || name == "dummy") continue;
        order += (order.empty() ? "" : ",") + name;
    }
    if (!order.empty()) SDL_SetHint(SDL_HINT_AUDIODRIVER, order.c_str());
}

}  // namespace

SdlAudioOutput::SdlAudioOutput(std::function<Millis()> clock) : clock_(std::move(clock)) {}

SdlAudioOutput::~SdlAudioOutput() { close(); }

std::optional<DeviceFormat> SdlAudioOutput::open() {
    if (device_) close();
    silenceAlsa();
    chooseDriver();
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

void SdlAudioOutput::sleep(Millis span) {
    if (span > 0) std::this_thread::sleep_for(std::chrono::milliseconds(span));
}

}  // namespace ui
