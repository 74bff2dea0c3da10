#include "ui/sdl/sound.h"

#include "ui/sdl/os.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <dlfcn.h>

#include <optional>

namespace ui {

namespace fs = std::filesystem;

namespace {

// SDL_mixer is loaded at the first sound, not with the program: as Debian
// builds it, it brings some sixty libraries of its own (synthesisers and
// decoders the game never uses) that would otherwise be mapped and
// relocated before the first frame, and held in memory. Its functions are
// looked up in the global scope, as calls linked to it would be.
struct MixerLibrary {
    decltype(&Mix_OpenAudio) OpenAudio;
    decltype(&Mix_QuerySpec) QuerySpec;
    decltype(&Mix_CloseAudio) CloseAudio;
    decltype(&Mix_ChannelFinished) ChannelFinished;
    decltype(&Mix_LoadWAV_RW) LoadWAV_RW;
    decltype(&Mix_QuickLoad_RAW) QuickLoad_RAW;
    decltype(&Mix_FreeChunk) FreeChunk;
    decltype(&Mix_PlayChannel) PlayChannel;
    decltype(&Mix_HaltChannel) HaltChannel;
};

const MixerLibrary* mixer() {
    static const std::optional<MixerLibrary> library = []() -> std::optional<MixerLibrary> {
        if (!dlopen("libSDL2_mixer-2.0.so.0", RTLD_NOW | RTLD_GLOBAL)) return std::nullopt;
        bool complete = true;
        auto find = [&complete]<class F>(F& f, const char* name) {
            f = reinterpret_cast<F>(dlsym(RTLD_DEFAULT, name));
            complete = complete && f;
        };
        MixerLibrary m{};
        find(m.OpenAudio, "Mix_OpenAudio");
        find(m.QuerySpec, "Mix_QuerySpec");
        find(m.CloseAudio, "Mix_CloseAudio");
        find(m.ChannelFinished, "Mix_ChannelFinished");
        find(m.LoadWAV_RW, "Mix_LoadWAV_RW");
        find(m.QuickLoad_RAW, "Mix_QuickLoad_RAW");
        find(m.FreeChunk, "Mix_FreeChunk");
        find(m.PlayChannel, "Mix_PlayChannel");
        find(m.HaltChannel, "Mix_HaltChannel");
        if (!complete) return std::nullopt;
        return m;
    }();
    return library ? &*library : nullptr;
}

// The mixer tells of a finished channel on its own thread; this only wakes
// the waiting game thread and never calls back into the mixer.
SDL_sem* g_finished = nullptr;
void channelFinished(int) {
    if (g_finished) SDL_SemPost(g_finished);
}

// The mixer's output device, paused while no sound plays so that it mixes
// nothing between sounds. SDL_mixer keeps the id to itself; it is the one
// device playing once the mixer has opened it, as the game opens no other.
SDL_AudioDeviceID g_device = 0;
SDL_AudioDeviceID findPlayingDevice() {
    for (SDL_AudioDeviceID id = 1; id < 64; ++id)
        if (SDL_GetAudioDeviceStatus(id) == SDL_AUDIO_PLAYING) return id;
    return 0;
}

// Even paused, SDL's audio thread wakes for every buffer; after this long
// without a sound the device is closed, and the next sound opens it again.
constexpr Uint32 kIdleCloseMillis = 5000;
SDL_mutex* g_deviceLock = SDL_CreateMutex();  // the device's opening and closing
SDL_TimerID g_idleTimer = 0;
bool g_playing = false;  // from the device's opening for a sound to the sound's end
MixerSoundPlayer* g_player = nullptr;  // gone once the player is, for a close already due
Uint64 g_lastSoundEnd = 0;

struct DeviceLock {
    DeviceLock() { SDL_LockMutex(g_deviceLock); }
    ~DeviceLock() { SDL_UnlockMutex(g_deviceLock); }
};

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

}  // namespace

MixerSoundPlayer::MixerSoundPlayer(std::vector<fs::path> searchDirs) : dirs_(std::move(searchDirs)) {}

MixerSoundPlayer::~MixerSoundPlayer() {
    DeviceLock lock;
    if (g_idleTimer) SDL_RemoveTimer(g_idleTimer);
    g_idleTimer = 0;
    g_player = nullptr;
    if (opened_) {
        mixer()->ChannelFinished(nullptr);
        mixer()->CloseAudio();
        g_device = 0;
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
    if (g_finished) {
        SDL_DestroySemaphore(g_finished);
        g_finished = nullptr;
    }
}

std::vector<fs::path> MixerSoundPlayer::defaultSearchDirs(const fs::path& dataDir) {
    std::vector<fs::path> dirs{"."};
    if (fs::path program = os::programFolder(); !program.empty()) dirs.push_back(program);
    if (!dataDir.empty()) dirs.push_back(dataDir);
    return dirs;
}

bool MixerSoundPlayer::openDevice() {
    DeviceLock lock;
    // A close already due finds no timer and leaves the device open.
    if (g_idleTimer) SDL_RemoveTimer(g_idleTimer);
    g_idleTimer = 0;
    g_player = this;
    g_playing = opened_;
    if (opened_) return true;
    if (unavailable_) return false;
    const MixerLibrary* mix = mixer();
    if (!mix) {
        unavailable_ = true;
        return false;
    }
    silenceAlsa();
    auto tryOpen = [mix] {
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
        if (mix->OpenAudio(44100, AUDIO_S16SYS, 2, 1024) == 0) return true;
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
    mix->QuerySpec(&freq, &format, &channels);
    device_ = {freq, format, channels};
    if (!g_finished) g_finished = SDL_CreateSemaphore(0);
    mix->ChannelFinished(channelFinished);
    g_device = findPlayingDevice();
    if (g_device) SDL_PauseAudioDevice(g_device, 1);
    opened_ = true;
    g_playing = true;
    return true;
}

std::optional<Pcm> MixerSoundPlayer::load(const std::string& bareName) {
    return loadSound(dirs_, bareName, device_);
}

const Pcm& MixerSoundPlayer::alert() {
    if (!alert_) {
        if (auto file = os::alertSoundFile()) {
            // The theme's own file is trusted; the mixer decodes its Ogg Vorbis.
            if (Mix_Chunk* chunk = mixer()->LoadWAV_RW(SDL_RWFromFile(file->c_str(), "rb"), 1)) {
                Pcm pcm;
                pcm.bytes.assign(chunk->abuf, chunk->abuf + chunk->alen);
                int frameBytes = SDL_AUDIO_BITSIZE(device_.format) / 8 * device_.channels;
                pcm.millis = static_cast<std::uint32_t>(pcm.bytes.size() / frameBytes * 1000 / device_.frequency);
                mixer()->FreeChunk(chunk);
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
    last_ = sound ? Played::File : Played::Alert;
    playPcm(sound ? *sound : alert());
}

void MixerSoundPlayer::playPcm(const Pcm& pcm) {
    struct Ended {
        ~Ended() {
            DeviceLock lock;
            g_playing = false;
            g_lastSoundEnd = SDL_GetTicks64();
            if (!g_idleTimer) g_idleTimer = SDL_AddTimer(kIdleCloseMillis, closeWhenIdle, nullptr);
        }
    } ended;
    if (pcm.bytes.empty()) return;
    const MixerLibrary* mix = mixer();
    Mix_Chunk* chunk = mix->QuickLoad_RAW(const_cast<Uint8*>(pcm.bytes.data()), static_cast<Uint32>(pcm.bytes.size()));
    if (!chunk) return;
    while (SDL_SemTryWait(g_finished) == 0) {
    }
    if (mix->PlayChannel(0, chunk, 0) >= 0) {
        if (g_device) SDL_PauseAudioDevice(g_device, 0);
        // Wait for the mixer's word that the sound has ended, with a margin
        // past its length in case an output device stalls.
        SDL_SemWaitTimeout(g_finished, pcm.millis + 1000);
        mix->HaltChannel(0);
        // The buffer holding the sound's end is already mixed and still
        // goes out; after it the device only repeats silence.
        if (g_device) SDL_PauseAudioDevice(g_device, 1);
    }
    mix->FreeChunk(chunk);
}

std::uint32_t MixerSoundPlayer::closeWhenIdle(std::uint32_t, void*) {
    DeviceLock lock;
    // A sound under way schedules a close of its own when it ends.
    if (!g_player || g_playing || !g_player->opened_) return 0;
    Uint64 quiet = SDL_GetTicks64() - g_lastSoundEnd;
    if (quiet < kIdleCloseMillis) return static_cast<std::uint32_t>(kIdleCloseMillis - quiet);
    mixer()->ChannelFinished(nullptr);
    mixer()->CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    g_device = 0;
    g_idleTimer = 0;
    g_player->opened_ = false;
    return 0;
}

}  // namespace ui
