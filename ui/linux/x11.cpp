// The window on Linux: X11's density setting, the keyboard on a connection
// of our own, X's errors at the end, and SDL's own error box.
#include "ui/linux/x11.h"

#include <SDL.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string>

#include "ui/sdl/os.h"

// Last, since Xlib's header makes names such as None and Expose macros.
#include <SDL_syswm.h>

#include <X11/keysym.h>
#include <poll.h>
#include <sys/stat.h>

#include <bitset>
#include <type_traits>

namespace ui::os {

const char* videoDrivers() { return "x11,wayland,KMSDRM"; }

namespace {

// Whether the session's bus is where D-Bus looks when no address is given.
bool sessionBusInRuntimeFolder() {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (!runtime || !*runtime) return false;
    struct stat st {};
    return ::stat((std::string(runtime) + "/bus").c_str(), &st) == 0 && S_ISSOCK(st.st_mode);
}

}  // namespace

void prepareDisplay() {
    // SDL opens an X input method, and Xlib then parses the locale's whole
    // Compose table (half a megabyte, a character at a time): the bulk of
    // SDL_Init. The game takes keys, never text, so it needs no table. A
    // table the player names is read as ever.
    if (!std::getenv("XCOMPOSEFILE")) ::setenv("XCOMPOSEFILE", "/dev/null", 0);
    // SDL_Init always asks for the session bus; where there is none, D-Bus
    // forks dbus-launch to start one, which the game would not use (it
    // neither composes text nor holds off the screen saver). An address of
    // no kind D-Bus knows makes it give up at once.
    if (!std::getenv("DBUS_SESSION_BUS_ADDRESS") && !sessionBusInRuntimeFolder())
        ::setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 0);
}

int scaleForXftDpi(std::string_view resources) {
    // One "name:\tvalue" a line, as xrdb leaves it on the root window.
    while (!resources.empty()) {
        std::string_view line = resources.substr(0, resources.find('\n'));
        resources.remove_prefix(std::min(resources.size(), line.size() + 1));
        std::size_t colon = line.find(':');
        if (colon == std::string_view::npos) continue;
        std::string_view name = line.substr(0, colon), value = line.substr(colon + 1);
        while (!name.empty() && (name.back() == ' ' || name.back() == '\t')) name.remove_suffix(1);
        if (name != "Xft.dpi") continue;
        while (!value.empty() && (value.front() == ' ' || value.front() == '\t')) value.remove_prefix(1);
        double dpi = 0;
        auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), dpi);
        if (error != std::errc() || !std::isfinite(dpi)) return 1;
        // Past 4 no desktop screen goes, and the window would not fit.
        return static_cast<int>(std::lround(std::clamp(dpi / 96.0, 1.0, 4.0)));
    }
    return 1;
}

int desktopScale(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return 1;
    // SDL has libX11 loaded already; this only finds the one function in it.
    void* x11 = SDL_LoadObject("libX11.so.6");
    if (!x11) return 1;
    int scale = 1;
    // The RESOURCE_MANAGER property of the root window, as read when SDL
    // connected to the display.
    using ResourceString = char* (*)(Display*);
    if (auto resources = reinterpret_cast<ResourceString>(SDL_LoadFunction(x11, "XResourceManagerString")))
        if (const char* db = resources(info.info.x11.display)) scale = scaleForXftDpi(db);
    SDL_UnloadObject(x11);
    return scale;
}

namespace {

// The keyboard, read on a connection of our own. SDL's X11 backend looks
// through all of Xlib's queue at every key release, and that look reads in
// more: a backlog of keys takes it time quadratic in its length, a minute for
// 70,000 presses. Here each key costs the same, and SDL is sent no keys.
class X11Keys : public Keyboard {
public:
    void* lib = nullptr;
    Display* display = nullptr;  // ours
    Display* sdlDisplay = nullptr;
    Window window = 0;
    std::bitset<256> held;  // by key code

    decltype(&XOpenDisplay) openDisplay = nullptr;
    decltype(&XCloseDisplay) closeDisplay = nullptr;
    decltype(&XDisplayString) displayString = nullptr;
    decltype(&XGetWindowAttributes) getWindowAttributes = nullptr;
    decltype(&XSelectInput) selectInput = nullptr;
    decltype(&XConnectionNumber) connectionNumber = nullptr;
    decltype(&XEventsQueued) eventsQueued = nullptr;
    decltype(&XNextEvent) nextEvent = nullptr;
    decltype(&XPeekEvent) peekEvent = nullptr;
    decltype(&XLookupKeysym) lookupKeysym = nullptr;
    decltype(&XFlush) flush = nullptr;

    X11Keys() = default;
    X11Keys(const X11Keys&) = delete;
    X11Keys& operator=(const X11Keys&) = delete;
    ~X11Keys() override {
        if (display) closeDisplay(display);
        if (lib) SDL_UnloadObject(lib);  // SDL keeps the library loaded
    }

    // Nothing when the window is not on X11, or the connection fails: SDL
    // then reads the keys itself.
    static std::unique_ptr<X11Keys> open(SDL_Window* w) {
        SDL_SysWMinfo info;
        SDL_VERSION(&info.version);
        if (!SDL_GetWindowWMInfo(w, &info) || info.subsystem != SDL_SYSWM_X11) return nullptr;
        auto x = std::make_unique<X11Keys>();
        x->lib = SDL_LoadObject("libX11.so.6");
        if (!x->lib) return nullptr;
        bool found = true;
        auto find = [&](auto& fn, const char* name) {
            fn = reinterpret_cast<std::remove_reference_t<decltype(fn)>>(SDL_LoadFunction(x->lib, name));
            found = found && fn;
        };
        find(x->openDisplay, "XOpenDisplay");
        find(x->closeDisplay, "XCloseDisplay");
        find(x->displayString, "XDisplayString");
        find(x->getWindowAttributes, "XGetWindowAttributes");
        find(x->selectInput, "XSelectInput");
        find(x->connectionNumber, "XConnectionNumber");
        find(x->eventsQueued, "XEventsQueued");
        find(x->nextEvent, "XNextEvent");
        find(x->peekEvent, "XPeekEvent");
        find(x->lookupKeysym, "XLookupKeysym");
        find(x->flush, "XFlush");
        if (!found) return nullptr;
        x->sdlDisplay = info.info.x11.display;
        x->window = info.info.x11.window;
        XWindowAttributes a;
        if (!x->getWindowAttributes(x->sdlDisplay, x->window, &a)) return nullptr;
        x->display = x->openDisplay(x->displayString(x->sdlDisplay));
        if (!x->display) return nullptr;
        // Any number of clients may take a window's keys.
        x->selectInput(x->display, x->window, KeyPressMask | KeyReleaseMask);
        x->selectInput(x->sdlDisplay, x->window, a.your_event_mask & ~(KeyPressMask | KeyReleaseMask));
        x->flush(x->display);
        x->flush(x->sdlDisplay);
        return x;
    }

    static int sdlKeycode(KeySym sym) {
        switch (sym) {
        case XK_Escape: return SDLK_ESCAPE;
        case XK_Return: return SDLK_RETURN;
        case XK_KP_Enter: return SDLK_KP_ENTER;
        case XK_BackSpace: return SDLK_BACKSPACE;
        case XK_Tab: return SDLK_TAB;
        default: return sym >= 32 && sym < 127 ? static_cast<int>(sym) : SDLK_UNKNOWN;  // Latin-1 as SDL's
        }
    }

    void take(const std::function<void(const KeyEvent&)>& key) override {
        auto queued = [this] {
            int q = eventsQueued(display, QueuedAlready);
            return q > 0 ? q : eventsQueued(display, QueuedAfterReading);
        };
        XEvent ev;
        while (queued() > 0) {
            nextEvent(display, &ev);
            if (ev.type != KeyPress && ev.type != KeyRelease) continue;
            XKeyEvent& k = ev.xkey;
            if (k.type == KeyRelease && queued() > 0) {
                XEvent next;
                peekEvent(display, &next);
                // The keyboard's auto-repeat: a release and a press at once.
                if (next.type == KeyPress && next.xkey.keycode == k.keycode && next.xkey.time - k.time < 2) continue;
            }
            KeyEvent e;
            e.down = k.type == KeyPress;
            e.repeat = e.down && held[k.keycode & 255];
            held[k.keycode & 255] = e.down;
            e.sdlKey = sdlKeycode(lookupKeysym(&k, 0));
            e.shift = (k.state & ShiftMask) != 0;
            e.ctrl = (k.state & ControlMask) != 0;
            e.alt = (k.state & Mod1Mask) != 0;
            key(e);
        }
    }

    // Either connection, ours or SDL's, may bring something.
    bool wait(int ms) override {
        flush(display);
        flush(sdlDisplay);
        if (eventsQueued(display, QueuedAlready) > 0 || eventsQueued(sdlDisplay, QueuedAlready) > 0) return true;
        pollfd fds[2] = {{connectionNumber(sdlDisplay), POLLIN, 0}, {connectionNumber(display), POLLIN, 0}};
        return ::poll(fds, 2, ms) > 0;
    }
};

}  // namespace

std::unique_ptr<Keyboard> openKeyboard(SDL_Window* window) { return X11Keys::open(window); }

// Destroying its window, SDL still sends a request or two about it (the
// release of an input grab) that the server answers with BadWindow, and
// Xlib's default handler ends the program with status 1 for it: a close
// that went well would look like a failure. At the end nothing such an
// error says can matter.
void windowClosing(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return;
    void* x11 = SDL_LoadObject("libX11.so.6");
    if (!x11) return;
    using Handler = int (*)(Display*, XErrorEvent*);
    if (auto setHandler = reinterpret_cast<Handler (*)(Handler)>(SDL_LoadFunction(x11, "XSetErrorHandler")))
        setHandler([](Display*, XErrorEvent*) { return 0; });
    SDL_UnloadObject(x11);  // SDL keeps the library loaded
}

void showErrorBox(SDL_Window* window, const std::string& title, const std::string& message) {
    SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, title.c_str(), message.c_str(), window);
}

}  // namespace ui::os
