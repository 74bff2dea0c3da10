// Sound on Linux: ALSA kept quiet, PulseAudio passed over where no server
// runs, and its buffer kept where one does.
#include <SDL.h>
#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "ui/sdl/system_seam.h"

namespace ui::os {

namespace {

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

// Whether a PulseAudio server (or PipeWire's stand-in for one) is there to
// be reached. Without one, the PulseAudio client library would try to
// start a server of its own, and leave ~/.config/pulse and /tmp/pulse-*
// behind for it.
bool pulseServerReachable() {
    if (const char* server = std::getenv("PULSE_SERVER"); server && *server) return true;
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    std::string socket = runtime && *runtime ? std::string(runtime) + "/pulse/native"
                                             : "/run/user/" + std::to_string(::getuid()) + "/pulse/native";
    auto isSocket = [](const std::string& path) {
        struct stat st {};
        return ::stat(path.c_str(), &st) == 0 && S_ISSOCK(st.st_mode);
    };
    return isSocket(socket) || isSocket("/run/pulse/native");  // the system-wide server
}

// ALSA's default device, on Debian, goes to PulseAudio's plugin where a
// server answers; the check itself makes the client library make its
// runtime folders. Named a server that cannot be one (no socket), it makes
// none, and ALSA keeps its own default.
bool pulseServerNamedByUs = false;
void keepPulseClientFromMakingFolders() {
    if (std::getenv("PULSE_SERVER")) return;
    ::setenv("PULSE_SERVER", "unix:/dev/null", 1);
    pulseServerNamedByUs = true;
}
// A server started since, found at the next open of the device.
void forgetOurPulseServer() {
    if (pulseServerNamedByUs) ::unsetenv("PULSE_SERVER");
    pulseServerNamedByUs = false;
}

// SDL's order of drivers, less PulseAudio when no server runs. A driver the
// player names in SDL_AUDIODRIVER is left as it is.
void chooseDriver() {
    forgetOurPulseServer();
    if (pulseServerReachable()) return;
    const char* named = SDL_GetHint(SDL_HINT_AUDIODRIVER);
    // One who names PulseAudio may want its client to start a server.
    if (!named || !std::strstr(named, "pulseaudio")) keepPulseClientFromMakingFolders();
    if (named) return;
    std::string order;
    for (int i = 0; i < SDL_GetNumAudioDrivers(); ++i) {
        std::string name = SDL_GetAudioDriver(i);
        // Neither writes where a player hears; they are only for the asking.
        if (name == "pulseaudio" || name == "disk" || name == "dummy") continue;
        order += (order.empty() ? "" : ",") + name;
    }
    if (!order.empty()) SDL_SetHint(SDL_HINT_AUDIODRIVER, order.c_str());
}

}  // namespace

std::optional<int> audioBufferFrames(std::string_view driver) {
    // PulseAudio keeps a buffer of its own, of the length asked for through
    // PULSE_LATENCY_MSEC (prepareAudio()): SDL's can then be short without
    // the server's running dry any sooner.
    if (driver == "pulseaudio") return 64;
    return std::nullopt;
}

void prepareAudio() {
    silenceAlsa();
    chooseDriver();
    // PulseAudio's own buffer: the 5.8 ms it keeps for a 256-frame buffer
    // of SDL's, rounded up, however short SDL's (SdlAudioOutput). A value
    // the player has set is kept.
    ::setenv("PULSE_LATENCY_MSEC", "6", 0);
}

}  // namespace ui::os
