#include "ui/sdl/sdl_platform.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <exception>
#include <string>
#include <thread>
#include <vector>

#include "ui/form.h"
#include "ui/sdl/sdl_picture.h"

namespace ui {

SdlPlatform::SdlPlatform(FontCache& fonts) : painter_(fonts) {
    // The environment, SDL's hints and its per-thread error slots are set up
    // here, before openWhile() starts its threads.
    os::prepareDisplay();
    SDL_ClearError();
    SDL_SetHint(SDL_HINT_APP_NAME, "brimvale");  // names WM_CLASS and the sound stream
    // Paint in software on the window's own surface: no OpenGL to load.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    // Without a display SDL would fall back to drawing off screen, and the
    // game would run unseen: only drivers that show a window, unless SDL is
    // told to use another.
    if (!SDL_GetHint(SDL_HINT_VIDEODRIVER)) SDL_SetHint(SDL_HINT_VIDEODRIVER, os::videoDrivers());
}

void SdlPlatform::openWhile(std::initializer_list<std::function<void()>> work) {
    struct Job {
        const std::function<void()>* work;
        std::exception_ptr failed;
        SDL_Thread* thread;
    };
    std::vector<Job> jobs;
    for (const std::function<void()>& w : work) jobs.push_back({&w, nullptr, nullptr});
    // SDL threads rather than std::threads: SDL frees the per-thread data
    // (its error slot) of its own threads when they end, and of no others.
    auto run = [](void* data) -> int {
        auto& j = *static_cast<Job*>(data);
        try {
            (*j.work)();
        } catch (...) {
            j.failed = std::current_exception();
        }
        return 0;
    };
    for (Job& j : jobs) {
        j.thread = SDL_CreateThread(run, "brimvale-design", &j);
        if (!j.thread) run(&j);  // no thread to be had: one after the other
    }
    const bool opened = SDL_Init(SDL_INIT_VIDEO) == 0;
    const std::string why = opened ? "" : SDL_GetError();
    for (Job& j : jobs)
        if (j.thread) SDL_WaitThread(j.thread, nullptr);
    if (!opened) throw std::runtime_error("cannot open the display: " + why);
    for (Job& j : jobs)
        if (j.failed) std::rethrow_exception(j.failed);
    eventThread_ = SDL_ThreadID();
    SDL_SetEventFilter(keepWhileCollecting, this);  // before the window: it flushes SDL's queue
}

SdlPlatform::~SdlPlatform() {
    if (window_) {
        os::windowClosing(window_);
        keyboard_.reset();
        SDL_DestroyWindow(window_);
    }
    SDL_Quit();
}

Time SdlPlatform::now() { return std::chrono::duration_cast<Time>(std::chrono::steady_clock::now() - epoch_); }

Rect SdlPlatform::centredOn(const Rect& display, int width, int height) {
    // Halves rounded down; a window larger than the display sits at its edge.
    int left = std::max(0, (display.w - width) / 2);
    int top = std::max(0, (display.h - height) / 2);
    return {display.x + left, display.y + top, width, height};
}

double SdlPlatform::scaleFor(double desktop, const Rect& display, int width, int height, bool shrinkToFit) {
    // Past 8 no desktop goes; the bound keeps a wild setting from counting long.
    double scale = std::floor(std::clamp(desktop, 1.0, 8.0) * 4) / 4;
    while (scale > 1 && (toTarget(width, scale) > display.w || toTarget(height, scale) > display.h)) scale -= 0.25;
    // A screen smaller than the design (a netbook's, a small virtual
    // desktop's) takes it whole, drawn smaller, rather than cut off.
    if (shrinkToFit && width > 0 && height > 0 && display.w > 0 && display.h > 0 &&
        (width > display.w || height > display.h))
        scale = std::min(static_cast<double>(display.w) / width, static_cast<double>(display.h) / height);
    return scale;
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
    const Rect screen{display.x, display.y, display.w, display.h};
    client_ = client;
    if (drawable <= client.w) {
        scalesItself_ = true;
        scale_ = scaleFor(os::desktopScale(window_), os::windowRoom(window_, screen), client.w, client.h,
                          os::shrinksToFitScreen());
        if (scale_ != 1) {
            at = centredOn(screen, toTarget(client.w, scale_), toTarget(client.h, scale_));
            SDL_SetWindowSize(window_, at.w, at.h);
            SDL_SetWindowPosition(window_, at.x, at.y);
        }
        painter_.scale = scale_;
        os::watchScreen(window_);
    } else {
        // The system's own scale, in the quarter steps the painter draws.
        painter_.scale = std::max(1.0, std::floor(drawable * 4.0 / client.w) / 4);
    }
    painter_.prepare(form);
    SDL_GetWindowSize(window_, &width_, &height_);
    client_ = client;
    // SDL cannot paint 256 colours or fewer: better to say so than to show
    // a window of one colour. It paints in software in the format of the
    // window's visual, and names none for 30-bit colour: there it paints
    // through its renderer, which converts.
    const Uint32 windowFormat = SDL_GetWindowPixelFormat(window_);
    const bool named = windowFormat != SDL_PIXELFORMAT_UNKNOWN;
    const int depth = named ? static_cast<int>(SDL_BITSPERPIXEL(windowFormat)) : os::colourDepth(window_);
    if ((named && SDL_ISPIXELFORMAT_INDEXED(windowFormat)) || (depth > 0 && depth < 15))
        throw std::runtime_error("the display has too few colours: the game needs 15-bit colour or more");
    if (!named) SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "1");  // read as the surface is first made
    if (!SDL_GetWindowSurface(window_))
        throw std::runtime_error(std::string("cannot paint the window: ") + SDL_GetError());
    if (SDL_Surface* icon = surfaceOf(form.icon)) SDL_SetWindowIcon(window_, icon);
    keyboard_ = os::openKeyboard(window_);
    pointerApart_ = keyboard_ && keyboard_->readsPointer();
    SDL_StopTextInput();  // keys are read as keys; no input method is needed
    SDL_ShowWindow(window_);
    SDL_RaiseWindow(window_);
    // Painted by the loop once the focus is in: one first frame, not two.
    form.invalidateAll();
    pending_.push(InputEvent::of(InputEvent::Type::FocusGained));
}

void SdlPlatform::hideForm(Form&) {
    if (!window_) return;
    os::windowClosing(window_);
    SDL_HideWindow(window_);
}

void SdlPlatform::present(Form& form, const Rect& area) {
    if (!window_) return;
    // Without its surface the window would stay black with nothing said.
    SDL_Surface* surface = SDL_GetWindowSurface(window_);
    if (!surface) throw std::runtime_error(std::string("cannot paint the window: ") + SDL_GetError());
    painter_.paint(form, surface, area);
    Rect r = toTarget(area, painter_.scale).intersect({0, 0, surface->w, surface->h});
    if (r.empty()) return;
    SDL_Rect rect{r.x, r.y, r.w, r.h};
    if (SDL_UpdateWindowSurfaceRects(window_, &rect, 1) != 0)
        throw std::runtime_error(std::string("cannot paint the window: ") + SDL_GetError());
}

void SdlPlatform::showError(const std::string& title, const std::string& message) {
    os::showErrorBox(window_, title, message);
}

InputEvent SdlPlatform::keyEvent(const os::KeyEvent& key) {
    InputEvent k;
    k.type = key.down ? InputEvent::Type::KeyDown : InputEvent::Type::KeyUp;
    k.repeat = key.repeat;
    k.shift = key.shift;
    // The design's system gives AltGr as Ctrl+Alt: it is no plain Enter.
    k.ctrl = key.ctrl || key.altGr;
    k.alt = key.alt || key.altGr;
    // Ctrl alone makes the control characters of letters and of [ \ ],
    // and so Ctrl+[ is Esc's 27; with Alt too, AltGr's character, or none.
    const bool control = k.ctrl && !k.alt;
    const int sym = key.sdlKey;
    switch (sym) {
    case SDLK_ESCAPE: k.key = Key::Escape; k.ch = 27; break;
    case SDLK_RETURN:
    case SDLK_KP_ENTER: k.key = Key::Return; k.ch = control ? 10 : 13; break;
    case SDLK_SPACE: k.key = Key::Space; k.ch = ' '; break;
    case SDLK_BACKSPACE: k.ch = control ? 127 : 8; break;
    case SDLK_TAB: k.ch = 9; break;
    default:
        if (control) {
            if (sym >= 'a' && sym <= 'z') k.ch = static_cast<char>(sym - 'a' + 1);
            else if (!k.shift && (sym == '[' || sym == '\\' || sym == ']')) k.ch = static_cast<char>(sym - '@');
        } else if (!k.alt && sym >= 32 && sym < 127) {
            k.ch = static_cast<char>(sym);
        }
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
    case SDL_DISPLAYEVENT:
        screenChanged_ = true;
        return std::nullopt;
    case SDL_SYSWMEVENT:
        if (os::screenChangedBy(e.syswm.msg)) screenChanged_ = true;
        return std::nullopt;
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
        const Uint16 mod = e.key.keysym.mod;
        os::KeyEvent key;
        key.down = e.type == SDL_KEYDOWN;
        key.repeat = e.key.repeat != 0;
        key.sdlKey = e.key.keysym.sym;
        key.shift = (mod & KMOD_SHIFT) != 0;
        key.ctrl = (mod & KMOD_CTRL) != 0;
        key.alt = (mod & KMOD_ALT) != 0;
        key.altGr = (mod & KMOD_MODE) != 0;
        return keyEvent(key);
    }
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
        if (pointerApart_) return std::nullopt;
        auto m = InputEvent::mouse(e.type == SDL_MOUSEBUTTONDOWN ? T::MouseDown : T::MouseUp, unscaled(e.button.x),
                                   unscaled(e.button.y));
        m.leftButton = e.button.button == SDL_BUTTON_LEFT;
        return m;
    }
    case SDL_MOUSEMOTION:
        if (pointerApart_) return std::nullopt;
        return InputEvent::mouse(T::MouseMove, unscaled(e.motion.x), unscaled(e.motion.y));
    default:
        return std::nullopt;
    }
}

int SdlPlatform::keepWhileCollecting(void* self, SDL_Event* e) {
    auto* p = static_cast<SdlPlatform*>(self);
    // Only the event thread's own pump; SDL may call this from others.
    if (SDL_ThreadID() != p->eventThread_ || !p->collecting_) return 1;
    try {
        if (auto in = p->translate(*e)) p->pending_.push(*in);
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
            if (auto in = translate(batch[i])) pending_.push(*in);
    collecting_ = true;
    SDL_PumpEvents();
    collecting_ = false;
    if (keyboard_) {
        keyboard_->takeInput([this](const os::KeyEvent& k) { pending_.push(keyEvent(k)); },
                             [this](const os::PointerEvent& p) { pending_.push(pointerEvent(p)); });
        if (keyboard_->scaleChanged()) screenChanged_ = true;
    }
    if (!endSent_ && os::endRequested()) {
        endSent_ = true;
        pending_.push(InputEvent::of(InputEvent::Type::CloseRequest));
    }
    keepDesignSize();
}

InputEvent SdlPlatform::pointerEvent(const os::PointerEvent& p) const {
    using T = InputEvent::Type;
    // The design pixel the place lies in, judged to the fraction: a place
    // on a pixel's left part is no nearer the pixel before it.
    auto design = [](double v, int size) { return static_cast<int>(std::clamp(std::floor(v * size), -1e6, 1e6)); };
    const T type = p.kind == os::PointerEvent::Kind::Down ? T::MouseDown
                   : p.kind == os::PointerEvent::Kind::Up ? T::MouseUp
                                                          : T::MouseMove;
    auto m = InputEvent::mouse(type, design(p.x, client_.w), design(p.y, client_.h));
    m.leftButton = p.primaryButton;
    return m;
}

void SdlPlatform::keepDesignSize() {
    if (!resized_ || !window_) return;
    resized_ = false;
    SDL_SetWindowSize(window_, width_, height_);
}

std::optional<InputEvent> SdlPlatform::pollInput() {
    os::endSignalsToLoop();  // the loop now ends the game on them
    if (pending_.empty()) collectInput();
    // Here, between handlers and never inside a sound's wait.
    if (screenChanged_) fitToScreen();
    return pending_.pop();
}

void SdlPlatform::fitToScreen() {
    screenChanged_ = false;
    if (!window_ || !scalesItself_) return;
    std::optional<Rect> screen = os::screenBounds(window_);
    if (SDL_Rect d; !screen && SDL_GetDisplayBounds(0, &d) == 0) screen = Rect{d.x, d.y, d.w, d.h};
    if (!screen || screen->empty()) return;
    const double scale = scaleFor(os::desktopScale(window_), os::windowRoom(window_, *screen), client_.w, client_.h,
                                  os::shrinksToFitScreen());
    const Rect at = centredOn(*screen, toTarget(client_.w, scale), toTarget(client_.h, scale));
    int x = 0, y = 0;
    SDL_GetWindowPosition(window_, &x, &y);
    if (scale == scale_ && at == Rect{x, y, width_, height_}) return;
    scale_ = scale;
    painter_.scale = scale;
    width_ = at.w;
    height_ = at.h;
    SDL_SetWindowSize(window_, at.w, at.h);
    SDL_SetWindowPosition(window_, at.x, at.y);
    pending_.push(InputEvent::of(InputEvent::Type::Exposed));  // all of it again, at the new scale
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
        if (keyboard_) {
            got = keyboard_->wait(ms);
        } else {
            SDL_Event e;
            got = (ms < 0 ? SDL_WaitEvent(&e) : SDL_WaitEventTimeout(&e, ms)) != 0;
            if (got)
                if (auto in = translate(e)) pending_.push(*in);
        }
    }
    if (!got && due && *due - std::chrono::steady_clock::now() < std::chrono::milliseconds(1))
        std::this_thread::sleep_until(*due);
    keepDesignSize();
}

}  // namespace ui
