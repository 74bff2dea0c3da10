// Preloaded into the game by tools/bench: writes to the file named by
// BRIMVALE_BENCH_PLAYLOG, as "<event> <CLOCK_MONOTONIC us> <bytes>":
//   audio  the audio subsystem starts
//   open   a device is opened (bytes: its buffer in frames)
//   play   a sound is queued (bytes: its length, which tells the sounds apart)
//   key    (written by press_key) a key press reached the X server
//   write  SDL's disk driver writes a buffer (bytes: all written so far,
//          over every open), so that a place in the recording maps to the
//          moment it was played.
// With BRIMVALE_BENCH_FRAMES, devices are opened with that many frames a
// buffer, so that the disk driver runs as the game's real devices do.
#include <SDL.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

void note(const char* event, long bytes) {
    static int fd = [] {
        const char* path = std::getenv("BRIMVALE_BENCH_PLAYLOG");
        return path ? open(path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644) : -1;
    }();
    if (fd < 0) return;
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    char line[96];
    int n = std::snprintf(line, sizeof line, "%s %lld %ld\n", event,
                          static_cast<long long>(t.tv_sec) * 1000000 + t.tv_nsec / 1000, bytes);
    if (n > 0) (void)!write(fd, line, static_cast<size_t>(n));
}

template <class F>
F next(const char* name) {
    return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

FILE* g_recording = nullptr;
long g_written = 0;

}  // namespace

extern "C" {

int SDL_InitSubSystem(Uint32 flags) {
    static auto real = next<int (*)(Uint32)>("SDL_InitSubSystem");
    if (flags & SDL_INIT_AUDIO) note("audio", 0);
    return real(flags);
}

SDL_AudioDeviceID SDL_OpenAudioDevice(const char* device, int iscapture, const SDL_AudioSpec* desired,
                                      SDL_AudioSpec* obtained, int allowed) {
    static auto real = next<SDL_AudioDeviceID (*)(const char*, int, const SDL_AudioSpec*, SDL_AudioSpec*, int)>(
        "SDL_OpenAudioDevice");
    SDL_AudioSpec want = *desired;
    if (const char* frames = std::getenv("BRIMVALE_BENCH_FRAMES")) want.samples = static_cast<Uint16>(std::atoi(frames));
    SDL_AudioDeviceID id = real(device, iscapture, &want, obtained, allowed);
    note("open", want.samples);
    return id;
}

int SDL_QueueAudio(SDL_AudioDeviceID dev, const void* data, Uint32 len) {
    static auto real = next<int (*)(SDL_AudioDeviceID, const void*, Uint32)>("SDL_QueueAudio");
    note("play", static_cast<long>(len));
    return real(dev, data, len);
}

// SDL's disk driver writes through the C library's stdio. It starts the
// recording afresh at each open of the device: it is appended to instead,
// so that one recording holds every open and matches the writes logged.
static bool isRecording(const char* path) {
    const char* recording = std::getenv("SDL_DISKAUDIOFILE");
    return recording && std::strcmp(path, recording) == 0;
}
static FILE* opened(FILE* f, const char* path) {
    if (f && isRecording(path)) g_recording = f;
    return f;
}
FILE* fopen64(const char* path, const char* mode) {
    static auto real = next<FILE* (*)(const char*, const char*)>("fopen64");
    return opened(real(path, isRecording(path) ? "ab" : mode), path);
}
FILE* fopen(const char* path, const char* mode) {
    static auto real = next<FILE* (*)(const char*, const char*)>("fopen");
    return opened(real(path, isRecording(path) ? "ab" : mode), path);
}
size_t fwrite(const void* data, size_t size, size_t count, FILE* f) {
    static auto real = next<size_t (*)(const void*, size_t, size_t, FILE*)>("fwrite");
    size_t n = real(data, size, count, f);
    if (f == g_recording) {
        g_written += static_cast<long>(n * size);
        note("write", g_written);
    }
    return n;
}

}
