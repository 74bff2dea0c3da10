// Preloaded into the game by tools/bench: writes the moment the audio
// subsystem starts and each sound is started to the file named by
// BRIMVALE_BENCH_PLAYLOG, as "<event> <CLOCK_MONOTONIC us> <bytes>".
// The sounds are told apart by their lengths in bytes.
#include <SDL.h>
#include <SDL_mixer.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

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

}  // namespace

extern "C" {

int SDL_InitSubSystem(Uint32 flags) {
    static auto real = next<int (*)(Uint32)>("SDL_InitSubSystem");
    if (flags & SDL_INIT_AUDIO) note("audio", 0);
    return real(flags);
}

int Mix_PlayChannel(int channel, Mix_Chunk* chunk, int loops) {
    static auto real = next<int (*)(int, Mix_Chunk*, int)>("Mix_PlayChannel");
    note("play", chunk ? static_cast<long>(chunk->alen) : 0);
    return real(channel, chunk, loops);
}

}
