#include "ui/sdl/sound.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "ui/sdl/os.h"

namespace ui {

namespace fs = std::filesystem;

namespace {

std::uint32_t le32(const std::uint8_t* p) {
    return p[0] | std::uint32_t{p[1]} << 8 | std::uint32_t{p[2]} << 16 | std::uint32_t{p[3]} << 24;
}

// Whether every chunk up to and including the samples lies inside the
// bytes. SDL allocates a chunk by the length its header claims, so a few
// bytes claiming 4 GiB would cost 4 GiB; and a cut-off file is not played.
bool chunksFit(std::span<const std::uint8_t> bytes) {
    if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) != 0 || std::memcmp(bytes.data() + 8, "WAVE", 4) != 0)
        return false;
    std::uint64_t pos = 12;
    while (pos + 8 <= bytes.size()) {
        const std::uint8_t* header = bytes.data() + pos;
        const std::uint64_t length = le32(header + 4);
        const std::uint64_t left = bytes.size() - pos - 8;
        if (length > left) return false;
        if (std::memcmp(header, "data", 4) == 0) return true;
        pos += 8 + length + (length & 1);  // chunks are padded to even lengths
    }
    return false;
}

}  // namespace

std::optional<Pcm> decodeWav(std::span<const std::uint8_t> bytes, const DeviceFormat& device) {
    if (bytes.empty() || bytes.size() > kMaxSoundFileBytes || !chunksFit(bytes)) return std::nullopt;
    if (device.frequency <= 0 || device.channels <= 0 || device.channels > 255) return std::nullopt;
    SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
    if (!rw) return std::nullopt;
    SDL_AudioSpec wave{};
    Uint8* buf = nullptr;
    Uint32 len = 0;
    if (!SDL_LoadWAV_RW(rw, 1, &wave, &buf, &len)) return std::nullopt;

    std::optional<Pcm> result;
    const int frameBytes = SDL_AUDIO_BITSIZE(wave.format) / 8 * wave.channels;
    SDL_AudioCVT cvt;
    if (wave.freq > 0 && frameBytes > 0 &&
        SDL_BuildAudioCVT(&cvt, wave.format, wave.channels, wave.freq, device.format,
                          static_cast<Uint8>(device.channels), device.frequency) >= 0) {
        // Sizes in 64 bits. The conversion works in a buffer of the samples
        // times len_mult, which for a slow rate is thousands: bounded here.
        const std::uint64_t frames = len / static_cast<std::uint64_t>(frameBytes);
        const std::uint64_t millis = frames * 1000 / static_cast<std::uint64_t>(wave.freq);
        const std::uint64_t whole = frames * static_cast<std::uint64_t>(frameBytes);
        const std::uint64_t work = whole * static_cast<std::uint64_t>(std::max(cvt.len_mult, 1));
        if (millis <= kMaxSoundMillis && work <= kMaxConversionBytes) {
            Pcm pcm;
            pcm.bytes.assign(buf, buf + whole);
            pcm.bytes.resize(static_cast<std::size_t>(work));
            cvt.buf = pcm.bytes.data();
            cvt.len = static_cast<int>(whole);
            if (cvt.needed == 0 || SDL_ConvertAudio(&cvt) == 0) {
                pcm.bytes.resize(cvt.needed ? static_cast<std::size_t>(cvt.len_cvt) : static_cast<std::size_t>(whole));
                pcm.bytes.shrink_to_fit();
                pcm.millis = static_cast<std::uint32_t>(millis);
                if (!pcm.bytes.empty()) result = std::move(pcm);
            }
        }
    }
    SDL_FreeWAV(buf);
    return result;
}

std::optional<Pcm> loadSound(const std::vector<fs::path>& dirs, const std::string& bareName,
                             const DeviceFormat& device) {
    const fs::path name = os::bareName(bareName);
    if (name.empty()) return std::nullopt;
    for (const fs::path& dir : dirs) {
        if (dir.empty()) continue;
        bool present = false;
        auto bytes = os::readRegularFile(dir / name, kMaxSoundFileBytes, present);
        // Something of that name that cannot be played is not looked for
        // further: the player hears that it is wrong.
        if (bytes) return decodeWav(*bytes, device);
        if (present) return std::nullopt;
    }
    return std::nullopt;
}

Pcm builtInAlert(const DeviceFormat& device) {
    // 150 ms of 880 Hz, faded in and out so that it does not click.
    const int frames = device.frequency * 150 / 1000;
    std::vector<Sint16> mono(static_cast<std::size_t>(frames));
    for (int i = 0; i < frames; ++i) {
        double t = static_cast<double>(i) / device.frequency;
        double envelope = std::min({1.0, i / 220.0, (frames - i) / 1500.0});
        mono[static_cast<std::size_t>(i)] = static_cast<Sint16>(9000 * envelope * std::sin(2 * M_PI * 880 * t));
    }
    Pcm pcm;
    SDL_AudioCVT cvt;
    if (SDL_BuildAudioCVT(&cvt, AUDIO_S16SYS, 1, device.frequency, device.format,
                          static_cast<Uint8>(device.channels), device.frequency) < 0)
        return pcm;
    const std::size_t len = mono.size() * sizeof(Sint16);
    pcm.bytes.resize(len * static_cast<std::size_t>(cvt.len_mult));
    SDL_memcpy(pcm.bytes.data(), mono.data(), len);
    cvt.buf = pcm.bytes.data();
    cvt.len = static_cast<int>(len);
    if (cvt.needed && SDL_ConvertAudio(&cvt) != 0) return {};
    pcm.bytes.resize(cvt.needed ? static_cast<std::size_t>(cvt.len_cvt) : len);
    pcm.millis = 150;
    return pcm;
}

}  // namespace ui
