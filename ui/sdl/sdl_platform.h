// The platform on SDL2: one borderless window painted in software on its
// own surface, and SDL's event queue.
#pragma once

#include <chrono>
#include <cstddef>
#include <deque>
#include <functional>
#include <initializer_list>
#include <memory>
#include <stdexcept>

#include "ui/platform.h"
#include "ui/sdl/fonts.h"
#include "ui/sdl/os.h"
#include "ui/sdl/painter.h"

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
    void showForm(Form& form, const std::string& title) override;
    void present(Form& form, const Rect& area) override;
    void hideForm(Form& form) override;
    void showError(const std::string& title, const std::string& message) override;

    // Where a window of the given size opens: centred on the primary display
    // by its full size, but never above or left of its edge.
    static Rect centredOn(const Rect& display, int width, int height);

    // Input held for the loop beyond this is dropped, but for what closes
    // the game: a flood can fill memory no further.
    static constexpr std::size_t kMaxPendingInput = 1u << 20;

    // Adds an event to the input kept for the loop: the repeats of a held key
    // and runs of mouse motion fold into one, since only their last state
    // matters; every other event is kept, in order.
    static void keep(std::deque<InputEvent>& pending, const InputEvent& in);

private:
    std::optional<InputEvent> translate(const SDL_Event& e);
    // A key event from an SDL key code and the modifiers held.
    static InputEvent keyEvent(bool down, bool repeat, int sym, bool shift, bool ctrl, bool alt);
    // SDL's filter of new events: while collectInput() pumps, it keeps them
    // here instead of in SDL's queue, which holds no more than 65,535.
    static int keepWhileCollecting(void* self, SDL_Event* e);
    // Puts the window back to its design size when something else changed it.
    void keepDesignSize();
    // A window coordinate as a design one.
    int unscaled(int v) const { return v >= 0 ? v / scale_ : -((-v + scale_ - 1) / scale_); }

    const std::chrono::steady_clock::time_point epoch_ = std::chrono::steady_clock::now();  // now() is 0 here
    Painter painter_;
    SDL_Window* window_ = nullptr;
    int scale_ = 1;       // how many times larger than designed we made the window
    int width_ = 0, height_ = 0;  // the window's size as we made it
    bool resized_ = false;        // by someone else, since it was last put back
    std::deque<InputEvent> pending_;
    bool collecting_ = false;
    unsigned long eventThread_ = 0;
    std::unique_ptr<os::Keyboard> keyboard_;  // where the system needs it: the keyboard, read apart from SDL
};

}  // namespace ui
