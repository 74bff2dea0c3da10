// Input events as the toolkit sees them, independent of the platform layer.
#pragma once

#include <cstddef>
#include <deque>
#include <optional>

namespace ui {

enum class Key { Other, Escape, Return, Space };

struct InputEvent {
    enum class Type {
        KeyDown,
        KeyUp,
        MouseDown,
        MouseUp,
        MouseMove,
        CloseRequest,  // the window manager's close, Alt+F4
        FocusGained,   // the window became active
        FocusLost,
        Exposed,       // the window must be painted again in full
    };

    Type type = Type::Exposed;
    Key key = Key::Other;
    char ch = 0;          // character of a key press, 0 when the key makes none
    bool repeat = false;  // keyboard auto-repeat
    bool shift = false, ctrl = false, alt = false;
    int x = 0, y = 0;     // mouse position in client pixels
    bool leftButton = true;

    static InputEvent keyDown(Key k, char c, bool repeat = false) {
        InputEvent e;
        e.type = Type::KeyDown;
        e.key = k;
        e.ch = c;
        e.repeat = repeat;
        return e;
    }
    static InputEvent keyUp(Key k) {
        InputEvent e;
        e.type = Type::KeyUp;
        e.key = k;
        return e;
    }
    static InputEvent mouse(Type t, int x, int y) {
        InputEvent e;
        e.type = t;
        e.x = x;
        e.y = y;
        return e;
    }
    static InputEvent of(Type t) {
        InputEvent e;
        e.type = t;
        return e;
    }
};

// Input waiting for the event loop, in order, bounded whatever arrives. The
// repeats of a held key and runs of mouse motion fold into one, since only
// their last state matters. Past kMax events, only what closes the game or
// moves the focus is still taken: the first Esc and the first close, and the
// focus's last change.
class InputQueue {
public:
    static constexpr std::size_t kMax = 1u << 20;

    void push(const InputEvent& in);
    std::optional<InputEvent> pop();
    bool empty() const { return events_.empty(); }
    const std::deque<InputEvent>& events() const { return events_; }

private:
    std::deque<InputEvent> events_;
    std::size_t escapes_ = 0, closes_ = 0;  // of those in events_
};

}  // namespace ui
