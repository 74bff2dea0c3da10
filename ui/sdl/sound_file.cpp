#include "ui/sdl/sound.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

#include "ui/sdl/system_seam.h"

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

// Samples in any of SDL's formats converted to the device's, within the
// limits on length and memory.
std::optional<Pcm> convert(std::span<const std::uint8_t> samples, SDL_AudioFormat format, int channels, int rate,
                           const DeviceFormat& device) {
    if (device.frequency <= 0 || device.channels <= 0 || device.channels > 255 || channels <= 0 || channels > 255 ||
        rate <= 0)
        return std::nullopt;
    const int frameBytes = SDL_AUDIO_BITSIZE(format) / 8 * channels;
    SDL_AudioCVT cvt;
    if (frameBytes <= 0 || SDL_BuildAudioCVT(&cvt, format, static_cast<Uint8>(channels), rate, device.format,
                                             static_cast<Uint8>(device.channels), device.frequency) < 0)
        return std::nullopt;
    // Sizes in 64 bits. The conversion works in a buffer of the samples
    // times len_mult, which for a slow rate is thousands: bounded here.
    const std::uint64_t frames = samples.size() / static_cast<std::uint64_t>(frameBytes);
    const std::uint64_t millis = frames * 1000 / static_cast<std::uint64_t>(rate);
    const std::uint64_t whole = frames * static_cast<std::uint64_t>(frameBytes);
    const std::uint64_t work = whole * static_cast<std::uint64_t>(std::max(cvt.len_mult, 1));
    if (millis > kMaxSoundMillis || work > kMaxConversionBytes || whole == 0) return std::nullopt;
    Pcm pcm;
    pcm.format = device;
    pcm.bytes.reserve(static_cast<std::size_t>(work));
    pcm.bytes.assign(samples.begin(), samples.begin() + static_cast<std::ptrdiff_t>(whole));
    pcm.bytes.resize(static_cast<std::size_t>(work));
    cvt.buf = pcm.bytes.data();
    cvt.len = static_cast<int>(whole);
    if (cvt.needed && SDL_ConvertAudio(&cvt) != 0) return std::nullopt;
    std::size_t size = cvt.needed ? static_cast<std::size_t>(cvt.len_cvt) : static_cast<std::size_t>(whole);
    const std::size_t deviceFrame = static_cast<std::size_t>(device.frameBytes());
    if (deviceFrame == 0) return std::nullopt;
    pcm.bytes.resize(size - size % deviceFrame);
    pcm.bytes.shrink_to_fit();
    pcm.millis = static_cast<std::uint32_t>(millis);
    if (pcm.bytes.empty()) return std::nullopt;
    return pcm;
}

}  // namespace

std::optional<Pcm> decodeWav(std::span<const std::uint8_t> bytes, const DeviceFormat& device, std::uint32_t* millis) {
    if (bytes.empty() || bytes.size() > kMaxSoundFileBytes || !chunksFit(bytes)) return std::nullopt;
    SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
    if (!rw) return std::nullopt;
    SDL_AudioSpec wave{};
    Uint8* buf = nullptr;
    Uint32 len = 0;
    if (!SDL_LoadWAV_RW(rw, 1, &wave, &buf, &len)) return std::nullopt;
    struct FreeWav {
        Uint8* buf;
        ~FreeWav() { SDL_FreeWAV(buf); }
    } owner{buf};
    const int frameBytes = SDL_AUDIO_BITSIZE(wave.format) / 8 * wave.channels;
    if (millis && wave.freq > 0 && frameBytes > 0)
        *millis = static_cast<std::uint32_t>(
            std::min<std::uint64_t>(len / static_cast<Uint32>(frameBytes) * std::uint64_t{1000} /
                                        static_cast<std::uint64_t>(wave.freq),
                                    kMaxSoundMillis));
    return convert({buf, len}, wave.format, wave.channels, wave.freq, device);
}

std::optional<Pcm> decodeVorbis(std::span<const std::uint8_t> bytes, const DeviceFormat& device) {
    if (bytes.empty() || bytes.size() > kMaxSoundFileBytes) return std::nullopt;
    const std::optional<os::FloatSamples> decoded = os::vorbisSamples(bytes, kMaxSoundMillis, kMaxConversionBytes);
    if (!decoded) return std::nullopt;
    const auto raw = std::as_bytes(std::span(decoded->samples));
    return convert({reinterpret_cast<const std::uint8_t*>(raw.data()), raw.size()}, AUDIO_F32SYS,
                   decoded->channels, static_cast<int>(decoded->rate), device);
}

std::optional<Pcm> loadSound(const std::vector<fs::path>& dirs, const std::string& bareName,
                             const DeviceFormat& device, std::uint32_t* millis) {
    const fs::path name = os::bareName(bareName);
    if (name.empty()) return std::nullopt;
    for (const fs::path& dir : dirs) {
        if (dir.empty()) continue;
        bool present = false;
        auto bytes = os::readRegularFile(dir / name, kMaxSoundFileBytes, present);
        // Something of that name that cannot be played is not looked for
        // further: the player hears that it is wrong.
        if (bytes) return decodeWav(*bytes, device, millis);
        if (present) return std::nullopt;
    }
    return std::nullopt;
}

std::optional<Pcm> loadAlertSound(const DeviceFormat& device) {
    // Their folders are written by the user and by other packages: the
    // files get the limits of the game's own, and one past them gives way
    // to the next.
    for (const fs::path& file : os::alertSoundFiles()) {
        bool present = false;
        auto bytes = os::readRegularFile(file, kMaxSoundFileBytes, present);
        if (!bytes || bytes->size() < 4) continue;
        if (std::memcmp(bytes->data(), "OggS", 4) == 0) {
            if (auto pcm = decodeVorbis(*bytes, device)) return pcm;
            continue;
        }
        if (auto pcm = decodeWav(*bytes, device)) return pcm;
    }
    return std::nullopt;
}

Pcm builtInAlert(const DeviceFormat& device) {
    // 150 ms of 880 Hz, faded in and out so that it does not click.
    constexpr int kRate = 44100;
    constexpr int frames = kRate * 150 / 1000;
    std::vector<Sint16> mono(static_cast<std::size_t>(frames));
    for (int i = 0; i < frames; ++i) {
        double t = static_cast<double>(i) / kRate;
        double envelope = std::min({1.0, i / 220.0, (frames - i) / 1500.0});
        mono[static_cast<std::size_t>(i)] =
            static_cast<Sint16>(9000 * envelope * std::sin(2 * std::numbers::pi * 880 * t));
    }
    auto bytes = std::as_bytes(std::span(mono));
    auto pcm = convert({reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()}, AUDIO_S16SYS, 1, kRate,
                       device);
    return pcm ? std::move(*pcm) : Pcm{{}, 150, device};
}

std::vector<fs::path> defaultSoundDirs(const fs::path& dataDir) {
    std::vector<fs::path> dirs{"."};
    if (fs::path own = os::programFolder(); !own.empty()) dirs.push_back(own);
    if (!dataDir.empty()) dirs.push_back(dataDir);
    return dirs;
}

}  // namespace ui
