/*
 * Routes input to a form's buttons and hands over what needs repainting. Keys go to the focused
 * button, mouse moves and releases to the one that took the press, wherever the pointer is by
 * then. The dirty area is emptied as it is taken, so a change made afterwards counts for the next
 * paint.
 */
#include "form.h"

#include <stdexcept>

namespace ui {

Rect Form::clientRect() const {
    Rect r;
    for (const Control* c : controls_) r = r.unite(c->bounds());
    // Measured from the origin, so the margin above and left of the controls is included: a far
    // corner at 30, 20 gives {0, 0, 30, 20}.
    return {0, 0, r.right(), r.bottom()};
}

void Form::Close() { closed_ = true; }

void Form::focus(BitBtn* control) {
    if (control && (!control->enabled() || !control->visible()))
        throw std::logic_error("Cannot focus a disabled or invisible window");
    if (control == focused_) return;
    if (focused_) {
        // Otherwise a Space held on the old button would leave it drawn pushed in, since the key
        // up goes to the new one.
        focused_->cancelPress();
        invalidate(focused_->bounds());
    }
    focused_ = control;
    if (focused_) invalidate(focused_->bounds());
}

void Form::focusFirst() {
    for (Control* c : controls_) {
        auto* b = dynamic_cast<BitBtn*>(c);
        if (b && b->enabled() && b->visible()) {
            focus(b);
            return;
        }
    }
}

Rect Form::takeDirty() {
    Rect r = dirty_;
    dirty_ = {};
    return r;
}

BitBtn* Form::buttonAt(int x, int y) const {
    // The button is a window of its own and lies above every other control.
    for (auto it = controls_.rbegin(); it != controls_.rend(); ++it) {
        // Disabled buttons count too, so they cover those beneath; MouseDown then ignores the
        // press.
        auto* b = dynamic_cast<BitBtn*>(*it);
        if (b && b->visible() && b->bounds().contains(x, y)) return b;
    }
    return nullptr;
}

void Form::handleInput(const InputEvent& e) {
    using T = InputEvent::Type;
    switch (e.type) {
    case T::KeyDown:
        if (e.ch != 0 && keyPreview && onKeyPress) {
            char key = e.ch;
            onKeyPress(key);
            // A handler that sets the key to 0 swallows it, and once a handler has closed the form
            // the button gets nothing more.
            if (key == 0 || closed_) return;
        }
        if (focused_) focused_->keyDown(e);
        break;
    case T::KeyUp:
        if (focused_) focused_->keyUp(e);
        break;
    case T::MouseDown:
        if (!e.leftButton) break;
        if (BitBtn* b = buttonAt(e.x, e.y); b && b->enabled()) {
            mouseCapture_ = b;
            b->mouseDown(e.x, e.y);
        }
        break;
    case T::MouseMove:
        if (mouseCapture_) mouseCapture_->mouseMove(e.x, e.y);
        break;
    case T::MouseUp:
        if (!e.leftButton) break;
        if (BitBtn* b = mouseCapture_) {
            mouseCapture_ = nullptr;
            b->mouseUp(e.x, e.y);
        }
        break;
    case T::CloseRequest:
        Close();
        break;
    case T::FocusGained:
        active_ = true;
        if (focused_) invalidate(focused_->bounds());
        break;
    case T::FocusLost:
        active_ = false;
        // A release arriving later then finds no capture and clicks nothing.
        if (mouseCapture_) mouseCapture_ = nullptr;
        if (focused_) {
            focused_->cancelPress();
            invalidate(focused_->bounds());
        }
        break;
    case T::Exposed:
        invalidateAll();
        break;
    }
}

}  // namespace ui
