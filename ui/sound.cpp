#include "sound.h"

#include <SDL.h>
#include <SDL_mixer.h>

namespace ui {

namespace fs = std::filesystem;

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
