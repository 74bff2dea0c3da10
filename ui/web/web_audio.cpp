// The page's sounds on Web Audio: each one handed over whole and scheduled
// on the audio context's own clock (packaging/web/pre.js), so that nothing
// depends on the page's thread filling small buffers in time, as SDL's
// output does. How long a sound lasts is told on the loop's clock, from
// when it was handed over: a context that is held suspended, or one that
// starts late, costs the game exactly the sound's length.
#include <emscripten.h>

#include <cstdint>

#include "ui/sdl/audio_output.h"
#include "ui/sdl/system_seam.h"

namespace ui::os {

namespace {

// Whether the page can sound at all: a browser without Web Audio (or Node) cannot.
EM_JS(int, brimvale_audio_open, (), {
    var audio = Module['brimvaleAudio'];
    return audio ? audio.open() : 0;
});

EM_JS(void, brimvale_audio_play, (const std::int16_t* samples, int frames, int channels, int rate), {
    var start = samples >> 1;
    Module['brimvaleAudio'].play(HEAP16.subarray(start, start + frames * channels), channels, rate);
});

// Stops what is still to be heard of the sounds handed over.
EM_JS(void, brimvale_audio_stop, (), {
    var audio = Module['brimvaleAudio'];
    if (audio) audio.stop();
});

EM_JS(void, brimvale_audio_close, (), {
    var audio = Module['brimvaleAudio'];
    if (audio) audio.close();
});

EM_JS(int, brimvale_audio_lost, (), {
    var audio = Module['brimvaleAudio'];
    return !audio || audio.lost() ? 1 : 0;
});

// The sounds' own format, which the context resamples as it plays: no
// conversion on the page's thread but mono to stereo.
constexpr DeviceFormat kFormat{44100, 0x8010 /* AUDIO_S16LSB */, 2};

class WebAudioOutput final : public AudioOutput {
public:
    explicit WebAudioOutput(std::function<Millis()> clock) : clock_(std::move(clock)) {}
    ~WebAudioOutput() override { close(); }
    WebAudioOutput(const WebAudioOutput&) = delete;
    WebAudioOutput& operator=(const WebAudioOutput&) = delete;

    std::optional<DeviceFormat> open() override {
        open_ = brimvale_audio_open() != 0;
        if (!open_) return std::nullopt;
        return kFormat;
    }

    void close() override {
        if (!open_) return;
        brimvale_audio_close();
        open_ = false;
        bytes_ = 0;
    }

    bool queue(std::span<const std::uint8_t> bytes) override {
        if (!open_) return false;
        const int frames = static_cast<int>(bytes.size() / static_cast<std::size_t>(kFormat.frameBytes()));
        brimvale_audio_play(reinterpret_cast<const std::int16_t*>(bytes.data()), frames, kFormat.channels,
                            kFormat.frequency);
        queuedAt_ = clock_();
        bytes_ = static_cast<std::uint64_t>(frames) * static_cast<std::uint64_t>(kFormat.frameBytes());
        return true;
    }

    // What is left of the last sound by the loop's clock, whatever the context does.
    std::uint64_t pendingBytes() override {
        if (bytes_ == 0) return 0;
        const double length = static_cast<double>(bytes_) * 1000.0 / (kFormat.frequency * kFormat.frameBytes());
        const double left = length - static_cast<double>(clock_() - queuedAt_);
        if (left <= 0) {
            bytes_ = 0;
            return 0;
        }
        return static_cast<std::uint64_t>(static_cast<double>(bytes_) * left / length) + 1;
    }

    Millis bufferMillis() const override { return 0; }

    void pause() override {
        if (open_) brimvale_audio_stop();
        bytes_ = 0;
    }

    bool lost() override { return !open_ || brimvale_audio_lost() != 0; }

    Millis now() override { return clock_(); }

    // Yields to the browser, which plays on and takes in input meanwhile.
    void sleep(Millis span) override {
        if (span > 0) emscripten_sleep(static_cast<unsigned>(span));
    }

private:
    std::function<Millis()> clock_;
    bool open_ = false;
    Millis queuedAt_ = 0;
    std::uint64_t bytes_ = 0;  // of the sound under way, until its time is up
};

}  // namespace

std::unique_ptr<AudioOutput> audioOutput(std::function<Millis()> clock) {
    return std::make_unique<WebAudioOutput>(std::move(clock));
}

}  // namespace ui::os
