// An output device for the sound player: opened in a format, fed PCM, asked
// how far it has played, closed. SDL's device in the game (on the page,
// Web Audio: ui/web/web_audio.cpp); a virtual one, in virtual time, in the
// tests. All of it is called on the event thread.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string_view>

#include "ui/types.h"

namespace ui {

// Samples in the output device's format.
struct DeviceFormat {
    int frequency = 44100;
    std::uint16_t format = 0x8010;  // AUDIO_S16LSB
    int channels = 2;

    int frameBytes() const { return (format & 0xFF) / 8 * channels; }
    friend bool operator==(const DeviceFormat&, const DeviceFormat&) = default;
};

class AudioOutput {
public:
    virtual ~AudioOutput() = default;

    // Opens the default device, paused; the format it plays, or nothing
    // when there is no device to be had, or none yet.
    virtual std::optional<DeviceFormat> open() = 0;
    // After an open that gave nothing: the device is still being opened,
    // and the next open() may find it there.
    virtual bool stillOpening() const { return false; }
    // As open(), and where the device opens in `format`, `first` is queued
    // and played as it opens, before the device's first buffer of silence;
    // `queued` says whether it was. (An output that cannot, opens alone.)
    virtual std::optional<DeviceFormat> openPlaying(std::span<const std::uint8_t> first, const DeviceFormat& format,
                                                    bool& queued) {
        (void)first, (void)format;
        queued = false;
        return open();
    }
    virtual void close() = 0;

    // Adds samples after those queued and starts playing; false when the
    // device failed.
    virtual bool queue(std::span<const std::uint8_t> bytes) = 0;
    // The queued bytes the device has not yet taken.
    virtual std::uint64_t pendingBytes() = 0;
    // The device's own buffer: what it has taken may still be playing this long.
    virtual Millis bufferMillis() const = 0;
    // Stops taking samples; what was queued is dropped.
    virtual void pause() = 0;
    // The device was removed or stopped working.
    virtual bool lost() = 0;

    // The loop's clock, and a sleep on it while the device plays on.
    virtual Millis now() = 0;
    virtual void sleep(Millis span) = 0;
};

// The output the game's sounds play on: the system's own where it has one
// (ui/sdl/system_seam.h), else SDL's. `clock` is the event loop's.
std::unique_ptr<AudioOutput> makeAudioOutput(std::function<Millis()> clock);

// SDL's default output device, at a buffer of a few milliseconds (by
// driver, bufferFrames()), so that what is heard lies close to what the
// game does. SDL's audio
// subsystem is started at each open and stopped at each close, so that
// nothing of it runs while the game is quiet. The open runs on a thread
// and is waited for at most kOpenWaitMillis; one that takes longer goes on
// meanwhile, and no second one is started beside it. The thread queues
// the first sound itself the moment the device is there: SDL's audio
// thread writes a buffer of silence as soon as it starts, and a sound
// queued after that waits for the next.
class SdlAudioOutput : public AudioOutput {
public:
    // `clock` is the event loop's.
    explicit SdlAudioOutput(std::function<Millis()> clock);
    ~SdlAudioOutput() override;
    SdlAudioOutput(const SdlAudioOutput&) = delete;
    SdlAudioOutput& operator=(const SdlAudioOutput&) = delete;

    std::optional<DeviceFormat> open() override;
    std::optional<DeviceFormat> openPlaying(std::span<const std::uint8_t> first, const DeviceFormat& format,
                                            bool& queued) override;
    bool stillOpening() const override { return opening_ != nullptr; }
    void close() override;
    bool queue(std::span<const std::uint8_t> bytes) override;
    std::uint64_t pendingBytes() override;
    Millis bufferMillis() const override { return buffer_; }
    void pause() override;
    bool lost() override;
    Millis now() override;
    void sleep(Millis span) override;

    // SDL's buffer for a driver, in frames.
    static int bufferFrames(std::string_view driver);
    static constexpr Millis kOpenWaitMillis = 500;

private:
    struct Opening;
    std::optional<DeviceFormat> openWith(std::span<const std::uint8_t> first, const DeviceFormat& format, bool& queued);
    // Waits up to `waitMillis` for the open under way; true when none is.
    // An open not finished by then no longer plays a first sound.
    bool finishOpening(Millis waitMillis);

    std::function<Millis()> clock_;
    std::unique_ptr<Opening> opening_;
    std::uint32_t device_ = 0;  // SDL_AudioDeviceID
    Millis buffer_ = 0;
};

}  // namespace ui
