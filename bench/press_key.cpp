// Presses and releases one key through XTEST and, once the X server has
// taken both, logs the moment the press was sent as "key <CLOCK_MONOTONIC
// us> 0" to the file named by BRIMVALE_BENCH_PLAYLOG, the clock play_log
// writes by. The game reads its keys on an X connection of its own, out of
// a preloaded library's sight, so the press is timed where it is sent.
// Usage: press_key KEYSYM_NAME, on $DISPLAY.
#include <X11/Xlib.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

// From libXtst, which xdotool brings; its header is not needed for one call.
using FakeKeyEvent = int (*)(Display*, unsigned int keycode, Bool press, unsigned long delay);

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s KEYSYM\n", argv[0]);
        return 2;
    }
    void* xtst = dlopen("libXtst.so.6", RTLD_NOW);
    auto fake = xtst ? reinterpret_cast<FakeKeyEvent>(dlsym(xtst, "XTestFakeKeyEvent")) : nullptr;
    Display* display = fake ? XOpenDisplay(nullptr) : nullptr;
    if (!display) {
        std::fprintf(stderr, "%s: no XTEST library or no display\n", argv[0]);
        return 1;
    }
    const KeyCode key = XKeysymToKeycode(display, XStringToKeysym(argv[1]));
    if (key == 0) return 2;
    // Timed as it is sent: the game may take the press before the server
    // has answered for both.
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    fake(display, key, True, CurrentTime);
    fake(display, key, False, CurrentTime);
    XSync(display, False);
    if (const char* path = std::getenv("BRIMVALE_BENCH_PLAYLOG")) {
        int fd = open(path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
        if (fd >= 0) {
            char line[64];
            int n = std::snprintf(line, sizeof line, "key %lld 0\n",
                                  static_cast<long long>(t.tv_sec) * 1000000 + t.tv_nsec / 1000);
            if (n > 0) (void)!write(fd, line, static_cast<size_t>(n));
            close(fd);
        }
    }
    XCloseDisplay(display);
    return 0;
}
