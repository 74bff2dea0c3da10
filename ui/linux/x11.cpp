// The window on Linux: X11's density setting and screens, the keyboard on a
// connection of our own, X's errors about our window, and SDL's own error box.
#include "ui/linux/x11.h"

#include <SDL.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string>

#include "ui/sdl/system_seam.h"

// Last, since Xlib's header makes names such as None and Expose macros.
#include <SDL_syswm.h>

#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/extensions/Xrandr.h>
#include <X11/keysym.h>
#include <poll.h>
#include <sys/stat.h>

#include <bitset>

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


double scaleForXftDpi(std::string_view resources) {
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
        if (error != std::errc() || !std::isfinite(dpi) || dpi <= 0) return 1;
        return dpi / 96.0;
    }
    return 1;
}

namespace {

// The window's X connection (SDL's) and id; nothing where it is not on X11.
bool x11Window(SDL_Window* window, Display*& display, Window& id) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return false;
    display = info.info.x11.display;
    id = info.info.x11.window;
    return true;
}

// Another client may destroy our window (xdotool windowclose) while SDL
// still sends requests about it, and Xlib's default handler ends the program
// with status 1 for the first BadWindow. Errors about our own window are
// taken as its close, and once it closes none matters; any other goes to the
// handler there was before. Set before SDL connects, so that SDL, which
// restores the handler it found as it disconnects, keeps this one.
Window ownWindow = 0;
bool windowLost = false, closing = false;
XErrorHandler earlierHandler = nullptr;

void loseWindow() {
    if (windowLost) return;
    windowLost = true;
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);  // no Xlib call may be made from an error handler
}

int onXError(Display* display, XErrorEvent* e) {
    if (closing) return 0;
    if (ownWindow && e->resourceid == ownWindow && (e->error_code == BadWindow || e->error_code == BadDrawable)) {
        loseWindow();
        return 0;
    }
    return earlierHandler ? earlierHandler(display, e) : 0;
}

// The modifier bits AltGr sets: the third level's shift, or the older
// Mode_switch. The design's system reports AltGr as Ctrl+Alt.
unsigned altGrMask(Display* display) {
    return XkbKeysymToModifiers(display, XK_ISO_Level3_Shift) | XkbKeysymToModifiers(display, XK_Mode_switch);
}

}  // namespace

namespace {

// The root window of the window's screen.
Window rootOf(Display* display, Window id) {
    XWindowAttributes a;
    return XGetWindowAttributes(display, id, &a) ? a.root : DefaultRootWindow(display);
}

Window watchedRoot = 0;

}  // namespace

double desktopScale(SDL_Window* window) {
    Display* display = nullptr;
    Window id = 0;
    if (!x11Window(window, display, id)) return 1;
    // The RESOURCE_MANAGER property of the root window as it is now (Xlib
    // keeps the one it read on connecting), where xrdb and the desktop's
    // settings daemon leave Xft.dpi.
    Atom type = 0;
    int format = 0;
    unsigned long n = 0, after = 0;
    unsigned char* data = nullptr;
    double scale = 1;
    if (XGetWindowProperty(display, rootOf(display, id), XA_RESOURCE_MANAGER, 0, 1 << 20, False, XA_STRING, &type,
                           &format, &n, &after, &data) == Success && data && format == 8)
        scale = scaleForXftDpi(std::string_view(reinterpret_cast<const char*>(data), n));
    if (data) XFree(data);
    return scale;
}

bool shrinksToFitScreen() { return true; }

// The root window's changes come to SDL's connection, which hands them on
// as system messages: its size (RandR's resize of the screen) and its
// resources (a new Xft.dpi).
void watchScreen(SDL_Window* window) {
    Display* display = nullptr;
    Window id = 0;
    if (!x11Window(window, display, id)) return;
    watchedRoot = rootOf(display, id);
    XWindowAttributes a;
    if (!XGetWindowAttributes(display, watchedRoot, &a)) return;
    SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
    XSelectInput(display, watchedRoot, a.your_event_mask | StructureNotifyMask | PropertyChangeMask);
    XFlush(display);
}

bool screenChangedBy(const void* message) {
    const auto* m = static_cast<const SDL_SysWMmsg*>(message);
    if (!m || m->subsystem != SDL_SYSWM_X11 || !watchedRoot) return false;
    const XEvent& e = m->msg.x11.event;
    if (e.xany.window != watchedRoot) return false;
    return e.type == ConfigureNotify || (e.type == PropertyNotify && e.xproperty.atom == XA_RESOURCE_MANAGER);
}

// The primary monitor as RandR tells it now, else the whole screen.
std::optional<Rect> screenBounds(SDL_Window* window) {
    Display* display = nullptr;
    Window id = 0;
    if (!x11Window(window, display, id)) return std::nullopt;
    const Window root = rootOf(display, id);
    std::optional<Rect> bounds;
    int event = 0, error = 0, n = 0;
    if (XRRQueryExtension(display, &event, &error))
        if (XRRMonitorInfo* monitors = XRRGetMonitors(display, root, True, &n)) {
            for (int i = 0; i < n && !bounds; ++i)
                if (monitors[i].primary || i == n - 1)
                    bounds = Rect{monitors[i].x, monitors[i].y, monitors[i].width, monitors[i].height};
            XRRFreeMonitors(monitors);
        }
    Window r = 0;
    int x = 0, y = 0;
    unsigned w = 0, h = 0, border = 0, depth = 0;
    if (!bounds && XGetGeometry(display, root, &r, &x, &y, &w, &h, &border, &depth))
        bounds = Rect{0, 0, static_cast<int>(w), static_cast<int>(h)};
    return bounds;
}

int colourDepth(SDL_Window* window) {
    Display* display = nullptr;
    Window id = 0;
    XWindowAttributes a;
    if (!x11Window(window, display, id) || !XGetWindowAttributes(display, id, &a)) return 0;
    return a.depth;
}

namespace {

// The keyboard, read on a connection of our own. SDL's X11 backend looks
// through all of Xlib's queue at every key release, and that look reads in
// more: a backlog of keys takes it time quadratic in its length, a minute for
// 70,000 presses. Here each key costs the same, and SDL is sent no keys.
class X11Keys : public InputSource {
public:
    Display* display = nullptr;  // ours
    Display* sdlDisplay = nullptr;
    Window window = 0;
    unsigned altGr = 0;
    std::bitset<256> held;  // by key code

    X11Keys() = default;
    X11Keys(const X11Keys&) = delete;
    X11Keys& operator=(const X11Keys&) = delete;
    ~X11Keys() override {
        if (display) XCloseDisplay(display);
    }

    // Nothing when the window is not on X11, or the connection fails, or
    // the server cannot tell a held key from one pressed again: SDL then
    // reads the keys itself.
    static std::unique_ptr<X11Keys> open(SDL_Window* w) {
        auto x = std::make_unique<X11Keys>();
        if (!x11Window(w, x->sdlDisplay, x->window)) return nullptr;
        XWindowAttributes a;
        if (!XGetWindowAttributes(x->sdlDisplay, x->window, &a)) return nullptr;
        x->display = XOpenDisplay(XDisplayString(x->sdlDisplay));
        if (!x->display) return nullptr;
        // A held key then comes as presses alone, with no release between
        // them: Space clicks only when it is let go.
        Bool detectable = False;
        if (!XkbSetDetectableAutoRepeat(x->display, True, &detectable) || !detectable) return nullptr;
        x->altGr = altGrMask(x->display);
        // Any number of clients may take a window's keys. The structure's
        // events bring the window's destruction by another client.
        XSelectInput(x->display, x->window, KeyPressMask | KeyReleaseMask | StructureNotifyMask);
        XSelectInput(x->sdlDisplay, x->window, a.your_event_mask & ~(KeyPressMask | KeyReleaseMask));
        XFlush(x->display);
        XFlush(x->sdlDisplay);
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
        XEvent ev;
        while (XPending(display) > 0) {
            XNextEvent(display, &ev);
            if (ev.type == MappingNotify) {  // a new layout: AltGr may have moved
                XRefreshKeyboardMapping(&ev.xmapping);
                altGr = altGrMask(display);
                continue;
            }
            if (ev.type == DestroyNotify && ev.xdestroywindow.window == window) {
                loseWindow();
                continue;
            }
            if (ev.type != KeyPress && ev.type != KeyRelease) continue;
            XKeyEvent& k = ev.xkey;
            KeyEvent e;
            e.down = k.type == KeyPress;
            e.repeat = e.down && held[k.keycode & 255];
            held[k.keycode & 255] = e.down;
            e.sdlKey = sdlKeycode(XLookupKeysym(&k, 0));
            e.shift = (k.state & ShiftMask) != 0;
            e.ctrl = (k.state & ControlMask) != 0;
            e.alt = (k.state & Mod1Mask) != 0;
            e.altGr = (k.state & altGr) != 0;
            key(e);
        }
    }

    // Either connection, ours or SDL's, may bring something.
    bool wait(int ms) override {
        XFlush(display);
        XFlush(sdlDisplay);
        if (XEventsQueued(display, QueuedAlready) > 0 || XEventsQueued(sdlDisplay, QueuedAlready) > 0) return true;
        // And the signal asking the game to end.
        const int end = endWakeDescriptor();
        pollfd fds[3] = {{ConnectionNumber(sdlDisplay), POLLIN, 0}, {ConnectionNumber(display), POLLIN, 0}, {end, POLLIN, 0}};
        return ::poll(fds, end >= 0 ? 3 : 2, ms) > 0;
    }
};

}  // namespace

int screenNamed(std::string_view display) {
    // host:display.screen, the screen 0 when not given.
    const std::size_t colon = display.rfind(':');
    if (colon == std::string_view::npos) return 0;
    const std::size_t dot = display.find('.', colon);
    if (dot == std::string_view::npos) return 0;
    int screen = 0;
    const std::string_view n = display.substr(dot + 1);
    auto [end, error] = std::from_chars(n.data(), n.data() + n.size(), screen);
    return error == std::errc() && end == n.data() + n.size() && screen > 0 ? screen : 0;
}

void prepareDisplay() {
    // SDL opens an X input method, and Xlib then parses the locale's whole
    // Compose table (half a megabyte, a character at a time): the bulk of
    // SDL_Init. The game takes keys, never text, so it needs no table. A
    // table the player names is read as ever.
    if (!std::getenv("XCOMPOSEFILE")) ::setenv("XCOMPOSEFILE", "/dev/null", 0);
    // SDL_Init always asks for the session bus; where there is none, D-Bus
    // forks dbus-launch to start one, which the game would not use (it
    // neither composes text nor holds off the screen saver). An address of
    // no kind D-Bus knows makes it give up at once. D-Bus takes an empty
    // address for none, and would fork for it too.
    const char* bus = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    if ((!bus || !*bus) && !sessionBusInRuntimeFolder()) ::setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 1);
    // Before SDL connects, so that SDL keeps it (onXError).
    earlierHandler = XSetErrorHandler(onXError);
    // SDL lists each screen's monitors from screen 0 on, whichever the
    // display names, and puts a window on the first that holds its place:
    // the screens all begin at 0,0, so that is screen 0. Without RandR it
    // knows the named screen alone, as one display.
    const char* display = std::getenv("DISPLAY");
    if (display && screenNamed(display) > 0 && !SDL_GetHint(SDL_HINT_VIDEO_X11_XRANDR))
        SDL_SetHint(SDL_HINT_VIDEO_X11_XRANDR, "0");
}

std::unique_ptr<InputSource> openInputSource(SDL_Window* window) {
    Display* display = nullptr;
    if (!x11Window(window, display, ownWindow)) return nullptr;
    return X11Keys::open(window);
}

// Destroying its window, SDL still sends a request or two about it (the
// release of an input grab) that the server answers with BadWindow: a close
// that went well would look like a failure.
void windowClosing(SDL_Window*) { closing = true; }

void showErrorBox(SDL_Window* window, const std::string& title, const std::string& message) {
    SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, title.c_str(), message.c_str(), window);
}

}  // namespace ui::os
