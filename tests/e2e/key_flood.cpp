// Sends a flood of key presses through XTEST, as fast as the server takes
// them, then one press of another key: what a stuck or hostile input device
// does. Usage: e2e_key_flood COUNT KEYSYM_NAME LAST_KEYSYM_NAME, on $DISPLAY.
#include <X11/Xlib.h>
#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>

// From libXtst, which xdotool brings; its header is not needed for one call.
using FakeKeyEvent = int (*)(Display*, unsigned int keycode, Bool press, unsigned long delay);

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s COUNT KEYSYM LAST_KEYSYM\n", argv[0]);
        return 2;
    }
    const long count = std::strtol(argv[1], nullptr, 10);
    void* xtst = dlopen("libXtst.so.6", RTLD_NOW);
    auto fake = xtst ? reinterpret_cast<FakeKeyEvent>(dlsym(xtst, "XTestFakeKeyEvent")) : nullptr;
    if (!fake) {
        std::fprintf(stderr, "%s: no XTEST library: %s\n", argv[0], dlerror());
        return 1;
    }
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "%s: cannot open the display\n", argv[0]);
        return 1;
    }
    const KeyCode key = XKeysymToKeycode(display, XStringToKeysym(argv[2]));
    const KeyCode last = XKeysymToKeycode(display, XStringToKeysym(argv[3]));
    if (count <= 0 || key == 0 || last == 0) {
        std::fprintf(stderr, "%s: bad count or key\n", argv[0]);
        return 2;
    }
    for (long i = 0; i < count; ++i) {
        fake(display, key, True, CurrentTime);
        fake(display, key, False, CurrentTime);
    }
    fake(display, last, True, CurrentTime);
    fake(display, last, False, CurrentTime);
    XSync(display, False);
    XCloseDisplay(display);
    return 0;
}
