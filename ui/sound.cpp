#include "sound.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdlib>

namespace ui {

namespace fs = std::filesystem;

std::optional<std::vector<std::uint8_t>> readRegularFile(const fs::path& path, std::uintmax_t maxBytes) {
    int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    std::optional<std::vector<std::uint8_t>> result;
    struct stat st {};
    // Checked on the opened descriptor, so a swap after the check cannot fool it.
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && static_cast<std::uintmax_t>(st.st_size) <= maxBytes) {
        std::vector<std::uint8_t> bytes(static_cast<std::size_t>(st.st_size));
        std::size_t got = 0;
        while (got < bytes.size()) {
            ssize_t n = ::read(fd, bytes.data() + got, bytes.size() - got);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            got += static_cast<std::size_t>(n);
        }
        bytes.resize(got);  // a file that shrank while read is taken as it stands
        result = std::move(bytes);
    }
    ::close(fd);
    return result;
}

std::optional<Pcm> decodeWav(std::span<const std::uint8_t> bytes, const DeviceFormat& device) {
    if (bytes.empty() || bytes.size() > kMaxSoundFileBytes) return std::nullopt;
    SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
    if (!rw) return std::nullopt;
    SDL_AudioSpec spec{};
    Uint8* buf = nullptr;
    Uint32 len = 0;
    if (!SDL_LoadWAV_RW(rw, 1, &spec, &buf, &len)) return std::nullopt;

    std::optional<Pcm> result;
    const int frameBytes = SDL_AUDIO_BITSIZE(spec.format) / 8 * spec.channels;
    if (spec.freq > 0 && frameBytes > 0) {
        const std::uint64_t frames = len / static_cast<std::uint64_t>(frameBytes);
        const std::uint64_t millis = frames * 1000 / static_cast<std::uint64_t>(spec.freq);
        SDL_AudioCVT cvt;
        if (millis <= kMaxSoundMillis &&
            SDL_BuildAudioCVT(&cvt, spec.format, spec.channels, spec.freq, device.format,
                              static_cast<Uint8>(device.channels), device.frequency) >= 0) {
            const std::size_t whole = frames * static_cast<std::size_t>(frameBytes);
            Pcm pcm;
            pcm.bytes.assign(buf, buf + whole);
            pcm.bytes.resize(whole * static_cast<std::size_t>(cvt.len_mult > 0 ? cvt.len_mult : 1));
            cvt.buf = pcm.bytes.data();
            cvt.len = static_cast<int>(whole);
            if (cvt.needed == 0 || SDL_ConvertAudio(&cvt) == 0) {
                pcm.bytes.resize(cvt.needed ? static_cast<std::size_t>(cvt.len_cvt) : whole);
                pcm.millis = static_cast<std::uint32_t>(millis);
                if (!pcm.bytes.empty()) result = std::move(pcm);
            }
        }
    }
    SDL_FreeWAV(buf);
    return result;
}

std::optional<fs::path> findThemeSound(const std::string& name) {
    // The freedesktop sound theme's search path: the user's data folder,
    // then the system's data folders.
    std::vector<fs::path> bases;
    const char* home = std::getenv("HOME");
    const char* dataHome = std::getenv("XDG_DATA_HOME");
    if (dataHome && *dataHome) bases.emplace_back(dataHome);
    else if (home && *home) bases.push_back(fs::path(home) / ".local/share");
    const char* dataDirs = std::getenv("XDG_DATA_DIRS");
    std::string dirs = dataDirs && *dataDirs ? dataDirs : "/usr/local/share:/usr/share";
    for (std::size_t start = 0; start <= dirs.size();) {
        std::size_t end = dirs.find(':', start);
        if (end == std::string::npos) end = dirs.size();
        if (end > start) bases.emplace_back(dirs.substr(start, end - start));
        start = end + 1;
    }
    for (const fs::path& base : bases) {
        for (const char* profile : {"stereo", ""}) {
            fs::path dir = base / "sounds" / "freedesktop" / profile;
            std::error_code ec;
            if (fs::exists(dir / (name + ".disabled"), ec)) return std::nullopt;
            for (const char* ext : {".oga", ".ogg", ".wav"}) {
                fs::path file = dir / (name + ext);
                if (fs::is_regular_file(file, ec)) return file;
            }
        }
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

namespace {

// The mixer tells of a finished channel on its own thread; this only wakes
// the waiting game thread and never calls back into the mixer.
SDL_sem* g_finished = nullptr;
void channelFinished(int) {
    if (g_finished) SDL_SemPost(g_finished);
}

}  // namespace

MixerSoundPlayer::MixerSoundPlayer(std::vector<fs::path> searchDirs) : dirs_(std::move(searchDirs)) {}

MixerSoundPlayer::~MixerSoundPlayer() {
    if (opened_) {
        Mix_ChannelFinished(nullptr);
        Mix_CloseAudio();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
    if (g_finished) {
        SDL_DestroySemaphore(g_finished);
        g_finished = nullptr;
    }
}

std::vector<fs::path> MixerSoundPlayer::defaultSearchDirs(const fs::path& dataDir) {
    std::vector<fs::path> dirs{"."};
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (!ec) dirs.push_back(exe.parent_path());
    if (!dataDir.empty()) dirs.push_back(dataDir);
    return dirs;
}

bool MixerSoundPlayer::openDevice() {
    if (opened_) return true;
    if (unavailable_) return false;
    auto tryOpen = [] {
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
        if (Mix_OpenAudio(44100, AUDIO_S16SYS, 2, 1024) == 0) return true;
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    };
    if (!tryOpen()) {
        // No device: play into SDL's dummy output, so every sound still lasts
        // its length and the game keeps its rhythm.
        SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "dummy", SDL_HINT_OVERRIDE);
        if (!tryOpen()) {
            unavailable_ = true;
            return false;
        }
    }
    int freq = 0, channels = 0;
    Uint16 format = 0;
    Mix_QuerySpec(&freq, &format, &channels);
    device_ = {freq, format, channels};
    g_finished = SDL_CreateSemaphore(0);
    Mix_ChannelFinished(channelFinished);
    opened_ = true;
    return true;
}

std::optional<Pcm> MixerSoundPlayer::load(const std::string& bareName) {
    if (bareName.empty() || bareName.find('/') != std::string::npos || bareName == "." || bareName == "..")
        return std::nullopt;
    for (const fs::path& dir : dirs_) {
        auto bytes = readRegularFile(dir / bareName, kMaxSoundFileBytes);
        if (!bytes) continue;  // not here: look in the next folder
        // A file that is there but cannot be played is not looked for further.
        return decodeWav(*bytes, device_);
    }
    return std::nullopt;
}

const Pcm& MixerSoundPlayer::alert() {
    if (!alert_) {
        if (auto file = findThemeSound("bell")) {
            // The theme's own file is trusted; the mixer decodes its Ogg Vorbis.
            if (Mix_Chunk* chunk = Mix_LoadWAV(file->c_str())) {
                Pcm pcm;
                pcm.bytes.assign(chunk->abuf, chunk->abuf + chunk->alen);
                int frameBytes = SDL_AUDIO_BITSIZE(device_.format) / 8 * device_.channels;
                pcm.millis = static_cast<std::uint32_t>(pcm.bytes.size() / frameBytes * 1000 / device_.frequency);
                Mix_FreeChunk(chunk);
                if (!pcm.bytes.empty()) alert_ = std::move(pcm);
            }
        }
        if (!alert_) alert_ = builtInAlert(device_);
    }
    return *alert_;
}

void MixerSoundPlayer::play(const std::string& bareName) {
    if (!openDevice()) return;
    std::optional<Pcm> sound = load(bareName);
    playPcm(sound ? *sound : alert());
}

void MixerSoundPlayer::playPcm(const Pcm& pcm) {
    if (pcm.bytes.empty()) return;
    Mix_Chunk* chunk = Mix_QuickLoad_RAW(const_cast<Uint8*>(pcm.bytes.data()), static_cast<Uint32>(pcm.bytes.size()));
    if (!chunk) return;
    while (SDL_SemTryWait(g_finished) == 0) {
    }
    if (Mix_PlayChannel(0, chunk, 0) >= 0) {
        // Wait for the mixer's word that the sound has ended, with a margin
        // past its length in case an output device stalls.
        SDL_SemWaitTimeout(g_finished, pcm.millis + 1000);
        Mix_HaltChannel(0);
    }
    Mix_FreeChunk(chunk);
}

}  // namespace ui
