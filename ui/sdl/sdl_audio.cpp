#include <SDL.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <mutex>
#include <span>
#include <string>

#include "ui/sdl/audio_output.h"
#include "ui/sdl/system_seam.h"

namespace ui {

// SDL's audio subsystem started and its default device opened, on a thread
// of its own: a sound server that takes the connection and never answers
// holds it for half a minute, and must not hold the game.
struct SdlAudioOutput::Opening {
    std::mutex lock;
    std::condition_variable finished;
    bool done = false;
    bool started = false;   // SDL's audio subsystem
    std::uint32_t device = 0;
    SDL_AudioSpec have{};
    SDL_Thread* thread = nullptr;
    // The sound to start with, in its format; emptied once nobody waits.
    std::span<const std::uint8_t> first;
    DeviceFormat firstFormat;
    bool firstQueued = false;

    static int run(void* self) {
        auto& o = *static_cast<Opening*>(self);
        SDL_AudioSpec have{};
        std::uint32_t device = 0;
        const bool started = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
        if (started) {
            SDL_AudioSpec want{};
            want.freq = 44100;
            want.format = AUDIO_S16SYS;
            want.channels = 2;
            const char* driver = SDL_GetCurrentAudioDriver();
            want.samples = static_cast<Uint16>(bufferFrames(driver ? driver : ""));
            // The device's own rate and channels, so SDL does not convert once
            // more on its thread; the buffer stays at what was asked.
            device = SDL_OpenAudioDevice(nullptr, 0, &want, &have,
                                         SDL_AUDIO_ALLOW_FREQUENCY_CHANGE | SDL_AUDIO_ALLOW_CHANNELS_CHANGE);
        }
        std::lock_guard<std::mutex> hold(o.lock);
        if (device && !o.first.empty() && DeviceFormat{have.freq, have.format, have.channels} == o.firstFormat &&
            SDL_QueueAudio(device, o.first.data(), static_cast<Uint32>(o.first.size())) == 0) {
            SDL_PauseAudioDevice(device, 0);
            o.firstQueued = true;
        }
        o.started = started;
        o.device = device;
        o.have = have;
        o.done = true;
        o.finished.notify_all();
        return 0;
    }
};

int SdlAudioOutput::bufferFrames(std::string_view driver) {
    // A sound starts at SDL's next buffer, so the buffer is the latency.
    // PulseAudio keeps a buffer of its own, of the length asked for through
    // PULSE_LATENCY_MSEC (os::prepareAudio): SDL's can then be short without
    // the server's running dry any sooner.
    if (driver == "pulseaudio") return 64;
    // SDL's disk driver, which records what would be heard, paces itself
    // by sleeping the buffer's length in whole milliseconds: at 256 frames
    // (5.8 ms, slept as 5) its recording runs 16 % fast, and at 10 ms the
    // sleep's own overshoot makes it 2 % slow; at 1024 frames the two cancel.
    if (driver == "disk") return 1024;
    // ALSA's device holds two of SDL's buffers and no more.
    return 256;
}

SdlAudioOutput::SdlAudioOutput(std::function<Millis()> clock) : clock_(std::move(clock)) {}

SdlAudioOutput::~SdlAudioOutput() {
    close();
    if (opening_) {
        // A thread still inside SDL's audio can be neither waited for nor
        // undone, and SDL cannot be shut down under it: the game has closed
        // its window and ends here.
        std::fflush(nullptr);
        std::_Exit(std::uncaught_exceptions() > 0 ? 1 : 0);
    }
}

bool SdlAudioOutput::finishOpening(Millis waitMillis) {
    if (!opening_) return true;
    {
        std::unique_lock<std::mutex> hold(opening_->lock);
        // In short slices, so that a signal to end is not kept waiting.
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMillis);
        while (!opening_->done && !os::endRequested() && std::chrono::steady_clock::now() < until)
            opening_->finished.wait_for(hold, std::chrono::milliseconds(5));
        if (!opening_->done) {
            // That sound's time passes without it; it is not started late.
            opening_->first = {};
            return false;
        }
    }
    SDL_WaitThread(opening_->thread, nullptr);
    return true;
}

std::optional<DeviceFormat> SdlAudioOutput::open() {
    bool queued = false;
    return openWith({}, DeviceFormat{}, queued);
}

std::optional<DeviceFormat> SdlAudioOutput::openPlaying(std::span<const std::uint8_t> first, const DeviceFormat& format,
                                                        bool& queued) {
    return openWith(first, format, queued);
}

std::optional<DeviceFormat> SdlAudioOutput::openWith(std::span<const std::uint8_t> first, const DeviceFormat& format,
                                                     bool& queued) {
    queued = false;
    if (device_) close();
    Millis wait = 0;  // a second look at an open under way does not wait again
    if (!opening_) {
        os::prepareAudio();
        opening_ = std::make_unique<Opening>();
        opening_->first = first;
        opening_->firstFormat = format;
        opening_->thread = SDL_CreateThread(Opening::run, "brimvale-audio-open", opening_.get());
        if (!opening_->thread) Opening::run(opening_.get());
        wait = kOpenWaitMillis;
    }
    if (!finishOpening(wait)) return std::nullopt;
    const std::unique_ptr<Opening> opened = std::move(opening_);
    if (!opened->device) {
        if (opened->started) SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return std::nullopt;
    }
    device_ = opened->device;
    queued = opened->firstQueued;
    const SDL_AudioSpec& have = opened->have;
    buffer_ = static_cast<Millis>((have.samples * 1000 + have.freq - 1) / have.freq);
    return DeviceFormat{have.freq, have.format, have.channels};
}

void SdlAudioOutput::close() {
    // An open that has finished meanwhile is taken, to be closed.
    if (opening_ && finishOpening(0)) {
        const std::unique_ptr<Opening> opened = std::move(opening_);
        if (opened->device) SDL_CloseAudioDevice(opened->device);
        if (opened->started) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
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
