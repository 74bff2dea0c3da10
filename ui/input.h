// Input events as the toolkit sees them, independent of the platform layer.
#pragma once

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

}  // namespace ui
