// The platform on SDL2: one borderless window painted in software on its
// own surface, and SDL's event queue.
#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <initializer_list>
#include <memory>
#include <stdexcept>

#include "ui/platform.h"
#include "ui/sdl/font_cache.h"
#include "ui/sdl/painter.h"
#include "ui/sdl/system_seam.h"

struct SDL_Window;
union SDL_Event;

namespace ui {

class SdlPlatform : public Platform {
public:
    explicit SdlPlatform(FontCache& fonts);
    ~SdlPlatform() override;
    SdlPlatform(const SdlPlatform&) = delete;
    SdlPlatform& operator=(const SdlPlatform&) = delete;

    // Connects to the display while each of `work` runs on a thread of its
    // own, and returns when all are done: the form is made ready while SDL
    // waits for the display. Throws std::runtime_error when there is no
    // display, or what a `work` threw. No other SDL call of this class may
    // run meanwhile.
    void openWhile(std::initializer_list<std::function<void()>> work);

    Time now() override;
    std::optional<InputEvent> pollInput() override;
    void waitForInput(std::optional<Time> deadline) override;
    void collectInput() override;
    bool ending() override { return os::endRequested(); }
    void showForm(Form& form, const std::string& title) override;
    void present(Form& form, const Rect& area) override;
    void hideForm(Form& form) override;
    void showError(const std::string& title, const std::string& message) override;

    // Where a window of the given size opens: centred on the primary display
    // by its full size, but never above or left of its edge.
    static Rect centredOn(const Rect& display, int width, int height);

    // The scale a window of the design's size opens at: the largest quarter
    // step at most the desktop's that still fits the display whole, never
    // below 1; on a display smaller than the design, with `shrinkToFit`,
    // the largest below 1 that fits it whole.
    static double scaleFor(double desktop, const Rect& display, int width, int height, bool shrinkToFit = true);

    // A key as the design's system gives it: its character, with Ctrl's
    // control characters, and AltGr as Ctrl+Alt.
    static InputEvent keyEvent(const os::KeyEvent& key);

private:
    std::optional<InputEvent> translate(const SDL_Event& e);
    // SDL's filter of new events: while collectInput() pumps, it keeps them
    // here instead of in SDL's queue, which holds no more than 65,535.
    static int keepWhileCollecting(void* self, SDL_Event* e);
    // Puts the window back to its design size when something else changed it.
    void keepDesignSize();
    // Gives the window the size and place start-up would give it on the
    // screen as it is now, at the system's scale and in the room it has.
    void fitToScreen();
    // The pointer as the system gives it, in design pixels.
    InputEvent pointerEvent(const os::PointerEvent& p) const;
    // A window coordinate as a design one.
    int unscaled(int v) const { return toDesign(v, scale_); }

    const std::chrono::steady_clock::time_point epoch_ = std::chrono::steady_clock::now();  // now() is 0 here
    Painter painter_;
    SDL_Window* window_ = nullptr;
    double scale_ = 1;    // how many times larger than designed we made the window
    bool pointerApart_ = false;   // the pointer comes from input_, not SDL
    int width_ = 0, height_ = 0;  // the window's size as we made it
    bool resized_ = false;        // by someone else, since it was last put back
    bool scalesItself_ = false;   // the system leaves scaling to us, and the window is fitted to its screen
    bool screenChanged_ = false;  // its size or the desktop's scale, since the window was last fitted
    Rect client_;                 // the form's client area
    InputQueue pending_;
    bool collecting_ = false;
    bool endSent_ = false;  // the close request for an end signal
    unsigned long eventThread_ = 0;
    std::unique_ptr<os::InputSource> input_;  // where the system needs it: the keys and pointer, read apart from SDL
};

}  // namespace ui
