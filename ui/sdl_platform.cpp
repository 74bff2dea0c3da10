#include "sdl_platform.h"

#include <SDL.h>

#include <algorithm>
#include <cstdint>
#include <exception>
#include <string>
#include <thread>

#include "form.h"

namespace ui {

SdlPlatform::SdlPlatform(FontCache& fonts) : painter_(fonts) {
    // SDL's hints and its per-thread error slots are set up here, before
    // openWhile() lets another thread decode pictures and render text with SDL.
    SDL_ClearError();
    SDL_SetHint(SDL_HINT_APP_NAME, "brimvale");  // names WM_CLASS and the sound stream
    // Paint in software on the window's own surface: no OpenGL to load.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    // Without a display SDL would fall back to drawing off screen, and the
    // game would run unseen: only drivers that show a window, unless SDL is
    // told to use another.
    if (!SDL_GetHint(SDL_HINT_VIDEODRIVER)) SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11,wayland,KMSDRM");
}

void SdlPlatform::openWhile(const std::function<void()>& work) {
    struct Job {
        const std::function<void()>& work;
        std::exception_ptr failed;
    } job{work, nullptr};
    // An SDL thread rather than a std::thread: SDL frees the per-thread data
    // (its error slot) of its own threads when they end, and of no others.
    auto run = [](void* data) -> int {
        auto& j = *static_cast<Job*>(data);
        try {
            j.work();
        } catch (...) {
            j.failed = std::current_exception();
        }
        return 0;
    };
    SDL_Thread* thread = SDL_CreateThread(run, "brimvale-design", &job);
    if (!thread) run(&job);  // no thread to be had: one after the other
    const bool opened = SDL_Init(SDL_INIT_VIDEO) == 0;
    const std::string why = opened ? "" : SDL_GetError();
    if (thread) SDL_WaitThread(thread, nullptr);
    if (!opened) throw std::runtime_error("cannot open the display: " + why);
    if (job.failed) std::rethrow_exception(job.failed);
    eventThread_ = SDL_ThreadID();
    SDL_SetEventFilter(keepWhileCollecting, this);  // before the window: it flushes SDL's queue
}


Time SdlPlatform::now() { return std::chrono::duration_cast<Time>(std::chrono::steady_clock::now() - epoch_); }

Rect SdlPlatform::centredOn(const Rect& display, int width, int height) {
    // Halves rounded down; a window larger than the display sits at its edge.
    int left = std::max(0, (display.w - width) / 2);
    int top = std::max(0, (display.h - height) / 2);
    return {display.x + left, display.y + top, width, height};
}

void SdlPlatform::showForm(Form& form, const std::string& title) {
    Rect client = form.clientRect();
    SDL_Rect display{0, 0, client.w, client.h};
    SDL_GetDisplayBounds(0, &display);
    Rect at = centredOn({display.x, display.y, display.w, display.h}, client.w, client.h);
    window_ = SDL_CreateWindow(title.c_str(), at.x, at.y, at.w, at.h,
                               SDL_WINDOW_BORDERLESS | SDL_WINDOW_HIDDEN | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!window_) throw std::runtime_error(SDL_GetError());
    // Where the system scales windows, the drawable is larger than the
    // window. Where it does not (X11), the desktop's scale enlarges the
    // window, still unseen, and input is mapped back.
    int drawable = client.w, drawableH = client.h;
    SDL_GetWindowSizeInPixels(window_, &drawable, &drawableH);
    if (drawable <= client.w) {
        scale_ = desktopScale();
        if (scale_ > 1) {
            at = centredOn({display.x, display.y, display.w, display.h}, client.w * scale_, client.h * scale_);
            SDL_SetWindowSize(window_, at.w, at.h);
            SDL_SetWindowPosition(window_, at.x, at.y);
            SDL_GetWindowSizeInPixels(window_, &drawable, &drawableH);
        }
    }
    painter_.scale = std::max(1, drawable / client.w);
    SDL_GetWindowSize(window_, &width_, &height_);
    // SDL cannot paint a display of 256 colours (it names no format for
    // one) or fewer: better to say so than to show a window of one colour.
    const Uint32 format = SDL_GetWindowPixelFormat(window_);
    if (format == SDL_PIXELFORMAT_UNKNOWN || SDL_ISPIXELFORMAT_INDEXED(format) || SDL_BITSPERPIXEL(format) < 15)
        throw std::runtime_error("the display has too few colours: the game needs 15-bit colour or more");
    if (SDL_Surface* icon = form.icon.surface()) SDL_SetWindowIcon(window_, icon);
    openX11Keys();
    SDL_StopTextInput();  // keys are read as keys; no input method is needed
    SDL_ShowWindow(window_);
    SDL_RaiseWindow(window_);
    // Painted by the loop once the focus is in: one first frame, not two.
    form.invalidateAll();
    pending_.push_back(InputEvent::of(InputEvent::Type::FocusGained));
}

void SdlPlatform::hideForm(Form&) {
    if (!window_) return;
    ignoreXErrorsFromNowOn();
    SDL_HideWindow(window_);
}

void SdlPlatform::present(Form& form, const Rect& area) {
    if (!window_) return;
    // Without its surface the window would stay black with nothing said.
    SDL_Surface* surface = SDL_GetWindowSurface(window_);
    if (!surface) throw std::runtime_error(std::string("cannot paint the window: ") + SDL_GetError());
    painter_.paint(form, surface, area);
    int k = painter_.scale;
    Rect r = Rect{area.x * k, area.y * k, area.w * k, area.h * k}.intersect({0, 0, surface->w, surface->h});
    if (r.empty()) return;
    SDL_Rect rect{r.x, r.y, r.w, r.h};
    if (SDL_UpdateWindowSurfaceRects(window_, &rect, 1) != 0)
        throw std::runtime_error(std::string("cannot paint the window: ") + SDL_GetError());
}

void SdlPlatform::showError(const std::string& title, const std::string& message) {
    SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, title.c_str(), message.c_str(), window_);
}

InputEvent SdlPlatform::keyEvent(bool down, bool repeat, int sym, bool shift, bool ctrl, bool alt) {
    InputEvent k;
    k.type = down ? InputEvent::Type::KeyDown : InputEvent::Type::KeyUp;
    k.repeat = repeat;
    k.shift = shift;
    k.ctrl = ctrl;
    k.alt = alt;
    switch (sym) {
    case SDLK_ESCAPE: k.key = Key::Escape; k.ch = 27; break;
    case SDLK_RETURN:
    case SDLK_KP_ENTER: k.key = Key::Return; k.ch = 13; break;
    case SDLK_SPACE: k.key = Key::Space; k.ch = ' '; break;
    case SDLK_BACKSPACE: k.ch = 8; break;
    case SDLK_TAB: k.ch = 9; break;
    default:
        if (sym >= 32 && sym < 127) k.ch = static_cast<char>(sym);
    }
    return k;
}

std::optional<InputEvent> SdlPlatform::translate(const SDL_Event& e) {
    using T = InputEvent::Type;
    switch (e.type) {
    case SDL_QUIT:
        return InputEvent::of(T::CloseRequest);
    case SDL_WINDOWEVENT:
        switch (e.window.event) {
        case SDL_WINDOWEVENT_CLOSE: return InputEvent::of(T::CloseRequest);
        case SDL_WINDOWEVENT_FOCUS_GAINED: return InputEvent::of(T::FocusGained);
        case SDL_WINDOWEVENT_FOCUS_LOST: return InputEvent::of(T::FocusLost);
        case SDL_WINDOWEVENT_RESIZED:
        case SDL_WINDOWEVENT_SIZE_CHANGED:
            if (e.window.data1 != width_ || e.window.data2 != height_) resized_ = true;
            return InputEvent::of(T::Exposed);
        case SDL_WINDOWEVENT_EXPOSED: return InputEvent::of(T::Exposed);
        default: return std::nullopt;
        }
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
        const Uint16 mod = e.key.keysym.mod;
        return keyEvent(e.type == SDL_KEYDOWN, e.key.repeat != 0, e.key.keysym.sym, (mod & KMOD_SHIFT) != 0,
                        (mod & KMOD_CTRL) != 0, (mod & KMOD_ALT) != 0);
    }
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
        auto m = InputEvent::mouse(e.type == SDL_MOUSEBUTTONDOWN ? T::MouseDown : T::MouseUp, unscaled(e.button.x),
                                   unscaled(e.button.y));
        m.leftButton = e.button.button == SDL_BUTTON_LEFT;
        return m;
    }
    case SDL_MOUSEMOTION:
        return InputEvent::mouse(T::MouseMove, unscaled(e.motion.x), unscaled(e.motion.y));
    default:
        return std::nullopt;
    }
}

void SdlPlatform::keep(std::deque<InputEvent>& pending, const InputEvent& in) {
    using T = InputEvent::Type;
    if (!pending.empty()) {
        InputEvent& last = pending.back();
        if (in.type == T::MouseMove && last.type == T::MouseMove) {
            last = in;
            return;
        }
        // A held key: its first press stays, and one repeat after it.
        if (in.type == T::KeyDown && in.repeat && last.type == T::KeyDown && last.key == in.key && last.ch == in.ch) {
            if (last.repeat) last = in;
            else pending.push_back(in);
            return;
        }
    }
    const bool mustKeep = in.type == T::CloseRequest || in.type == T::FocusGained || in.type == T::FocusLost ||
                          (in.type == T::KeyDown && in.key == Key::Escape);
    if (pending.size() < kMaxPendingInput || mustKeep) pending.push_back(in);
}

int SdlPlatform::keepWhileCollecting(void* self, SDL_Event* e) {
    auto* p = static_cast<SdlPlatform*>(self);
    // Only the event thread's own pump; SDL may call this from others.
    if (SDL_ThreadID() != p->eventThread_ || !p->collecting_) return 1;
    try {
        if (auto in = p->translate(*e)) keep(p->pending_, *in);
    } catch (...) {
        return 1;  // left in SDL's queue; never thrown through SDL
    }
    return 0;
}

void SdlPlatform::collectInput() {
    // What SDL queued before comes before what this pump brings.
    SDL_Event batch[128];
    int n = 0;
    while ((n = SDL_PeepEvents(batch, 128, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT)) > 0)
        for (int i = 0; i < n; ++i)
            if (auto in = translate(batch[i])) keep(pending_, *in);
    collecting_ = true;
    SDL_PumpEvents();
    collecting_ = false;
    takeX11Keys();
    keepDesignSize();
}

void SdlPlatform::keepDesignSize() {
    if (!resized_ || !window_) return;
    resized_ = false;
    SDL_SetWindowSize(window_, width_, height_);
}

std::optional<InputEvent> SdlPlatform::pollInput() {
    if (pending_.empty()) collectInput();
    if (pending_.empty()) return std::nullopt;
    InputEvent in = pending_.front();
    pending_.pop_front();
    return in;
}

void SdlPlatform::waitForInput(std::optional<Time> deadline) {
    if (!pending_.empty()) return;
    // SDL waits whole milliseconds from whenever it is called, which would
    // add up to one more to every timer's lateness: wait the whole ones for
    // input, then sleep to the very moment the clock reaches the deadline.
    std::optional<std::chrono::steady_clock::time_point> due;
    int ms = -1;  // for ever
    if (deadline) {
        due = epoch_ + *deadline;
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(*due - std::chrono::steady_clock::now());
        ms = static_cast<int>(std::clamp<std::int64_t>(left.count(), 0, 1 << 30));
    }
    bool got = false;
    if (ms != 0) {
        if (x11_) {
            got = waitX11(ms);
        } else {
            SDL_Event e;
            got = (ms < 0 ? SDL_WaitEvent(&e) : SDL_WaitEventTimeout(&e, ms)) != 0;
            if (got)
                if (auto in = translate(e)) keep(pending_, *in);
        }
    }
    if (!got && due && *due - std::chrono::steady_clock::now() < std::chrono::milliseconds(1))
        std::this_thread::sleep_until(*due);
    keepDesignSize();
}

}  // namespace ui

// Last, since Xlib's header makes names such as None and Expose macros.
#include <SDL_syswm.h>

#include <X11/keysym.h>
#include <poll.h>

#include <bitset>
#include <charconv>
#include <cmath>
#include <type_traits>

namespace ui {

// The keyboard, read on a connection of our own. SDL's X11 backend looks
// through all of Xlib's queue at every key release, and that look reads in
// more: a backlog of keys takes it time quadratic in its length, a minute for
// 70,000 presses. Here each key costs the same, and SDL is sent no keys.
struct SdlPlatform::X11Keys {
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
    ~X11Keys() {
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

    // Moves the keys that have come into `pending`, in order.
    void take(std::deque<InputEvent>& pending) {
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
            const bool down = k.type == KeyPress;
            const bool repeat = down && held[k.keycode & 255];
            held[k.keycode & 255] = down;
            keep(pending, keyEvent(down, repeat, sdlKeycode(lookupKeysym(&k, 0)), (k.state & ShiftMask) != 0,
                                   (k.state & ControlMask) != 0, (k.state & Mod1Mask) != 0));
        }
    }

    // Waits up to `ms` (for ever if negative) for either connection to bring
    // something; true if one did.
    bool wait(int ms) {
        flush(display);
        flush(sdlDisplay);
        if (eventsQueued(display, QueuedAlready) > 0 || eventsQueued(sdlDisplay, QueuedAlready) > 0) return true;
        pollfd fds[2] = {{connectionNumber(sdlDisplay), POLLIN, 0}, {connectionNumber(display), POLLIN, 0}};
        return ::poll(fds, 2, ms) > 0;
    }
};

void SdlPlatform::openX11Keys() { x11_ = X11Keys::open(window_); }
void SdlPlatform::takeX11Keys() {
    if (x11_) x11_->take(pending_);
}
bool SdlPlatform::waitX11(int ms) { return x11_->wait(ms); }

SdlPlatform::~SdlPlatform() {
    if (window_) {
        ignoreXErrorsFromNowOn();
        x11_.reset();
        SDL_DestroyWindow(window_);
    }
    SDL_Quit();
}

int SdlPlatform::scaleForXftDpi(std::string_view resources) {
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

int SdlPlatform::desktopScale() const {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window_, &info) || info.subsystem != SDL_SYSWM_X11) return 1;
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

// Destroying its window, SDL still sends a request or two about it (the
// release of an input grab) that the server answers with BadWindow, and
// Xlib's default handler ends the program with status 1 for it: a close
// that went well would look like a failure. At the end nothing such an
// error says can matter.
void SdlPlatform::ignoreXErrorsFromNowOn() const {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window_, &info) || info.subsystem != SDL_SYSWM_X11) return;
    void* x11 = SDL_LoadObject("libX11.so.6");
    if (!x11) return;
    using Handler = int (*)(Display*, XErrorEvent*);
    if (auto setHandler = reinterpret_cast<Handler (*)(Handler)>(SDL_LoadFunction(x11, "XSetErrorHandler")))
        setHandler([](Display*, XErrorEvent*) { return 0; });
    SDL_UnloadObject(x11);  // SDL keeps the library loaded
}

}  // namespace ui
