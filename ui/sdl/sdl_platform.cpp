#include "ui/sdl/sdl_platform.h"

#include <SDL.h>

#include <algorithm>
#include <exception>
#include <string>
#include <thread>

#include "ui/form.h"
#include "ui/sdl/os.h"
#include "ui/sdl/picture.h"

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
    if (!SDL_GetHint(SDL_HINT_VIDEODRIVER)) SDL_SetHint(SDL_HINT_VIDEODRIVER, os::videoDrivers());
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
}

SdlPlatform::~SdlPlatform() {
    if (window_) {
        os::windowClosing(window_);
        SDL_DestroyWindow(window_);
    }
    SDL_Quit();
}

Millis SdlPlatform::now() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - epoch_).count();
}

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
        scale_ = os::desktopScale(window_);
        if (scale_ > 1) {
            at = centredOn({display.x, display.y, display.w, display.h}, client.w * scale_, client.h * scale_);
            SDL_SetWindowSize(window_, at.w, at.h);
            SDL_SetWindowPosition(window_, at.x, at.y);
            SDL_GetWindowSizeInPixels(window_, &drawable, &drawableH);
        }
    }
    painter_.scale = std::max(1, drawable / client.w);
    if (SDL_Surface* icon = surfaceOf(form.icon)) SDL_SetWindowIcon(window_, icon);
    SDL_StopTextInput();  // keys are read as keys; no input method is needed
    SDL_ShowWindow(window_);
    SDL_RaiseWindow(window_);
    // Painted by the loop once the focus is in: one first frame, not two.
    form.invalidateAll();
    pending_.push_back(InputEvent::of(InputEvent::Type::FocusGained));
}

void SdlPlatform::hideForm(Form&) {
    if (window_) SDL_HideWindow(window_);
}

void SdlPlatform::present(Form& form, const Rect& area) {
    if (!window_) return;
    SDL_Surface* surface = SDL_GetWindowSurface(window_);
    if (!surface) return;
    painter_.paint(form, surface, area);
    int k = painter_.scale;
    Rect r = Rect{area.x * k, area.y * k, area.w * k, area.h * k}.intersect({0, 0, surface->w, surface->h});
    if (r.empty()) return;
    SDL_Rect rect{r.x, r.y, r.w, r.h};
    SDL_UpdateWindowSurfaceRects(window_, &rect, 1);
}

void SdlPlatform::showError(const std::string& title, const std::string& message) {
    os::showErrorBox(window_, title, message);
}

std::optional<InputEvent> SdlPlatform::translate(const SDL_Event& e) const {
    using T = InputEvent::Type;
    switch (e.type) {
    case SDL_QUIT:
        return InputEvent::of(T::CloseRequest);
    case SDL_WINDOWEVENT:
        switch (e.window.event) {
        case SDL_WINDOWEVENT_CLOSE: return InputEvent::of(T::CloseRequest);
        case SDL_WINDOWEVENT_FOCUS_GAINED: return InputEvent::of(T::FocusGained);
        case SDL_WINDOWEVENT_FOCUS_LOST: return InputEvent::of(T::FocusLost);
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_SIZE_CHANGED: return InputEvent::of(T::Exposed);
        default: return std::nullopt;
        }
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
        InputEvent k;
        k.type = e.type == SDL_KEYDOWN ? T::KeyDown : T::KeyUp;
        k.repeat = e.key.repeat != 0;
        SDL_Keycode sym = e.key.keysym.sym;
        Uint16 mod = e.key.keysym.mod;
        k.shift = mod & KMOD_SHIFT;
        k.ctrl = mod & KMOD_CTRL;
        k.alt = mod & KMOD_ALT;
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

std::optional<InputEvent> SdlPlatform::pollInput() {
    if (pending_.empty()) {
        SDL_Event e;
        while (SDL_PollEvent(&e)) {
            if (auto in = translate(e)) {
                pending_.push_back(*in);
                break;
            }
        }
    }
    if (pending_.empty()) return std::nullopt;
    InputEvent in = pending_.front();
    pending_.pop_front();
    return in;
}

void SdlPlatform::waitForInput(std::optional<Millis> deadline) {
    if (!pending_.empty()) return;
    SDL_Event e;
    int got = 0;
    if (!deadline) {
        got = SDL_WaitEvent(&e);
    } else {
        // SDL waits whole milliseconds from whenever it is called, which
        // would add up to one more to every timer's lateness: wait the whole
        // ones for input, then sleep to the very moment the clock reaches
        // the deadline.
        const auto due = epoch_ + std::chrono::milliseconds(*deadline);
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(due - std::chrono::steady_clock::now());
        if (left.count() > 0) got = SDL_WaitEventTimeout(&e, static_cast<int>(std::min<Millis>(left.count(), 1 << 30)));
        if (!got && due - std::chrono::steady_clock::now() < std::chrono::milliseconds(1))
            std::this_thread::sleep_until(due);
    }
    if (got)
        if (auto in = translate(e)) pending_.push_back(*in);
}

}  // namespace ui
