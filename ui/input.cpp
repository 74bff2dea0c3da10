#include "input.h"

namespace ui {

namespace {

using T = InputEvent::Type;

// Esc's key code, from Esc itself or Ctrl+[.
bool isEscape(const InputEvent& e) { return e.type == T::KeyDown && e.ch == 27; }
bool isFocus(const InputEvent& e) { return e.type == T::FocusGained || e.type == T::FocusLost; }

}  // namespace

void InputQueue::push(const InputEvent& in) {
    if (!events_.empty()) {
        InputEvent& last = events_.back();
        if (in.type == T::MouseMove && last.type == T::MouseMove) {
            last = in;
            return;
        }
        // A held key: its first press stays, and one repeat after it.
        if (in.type == T::KeyDown && in.repeat && last.type == T::KeyDown && last.key == in.key && last.ch == in.ch) {
            if (last.repeat) last = in;
            else events_.push_back(in);
            return;
        }
    }
    if (events_.size() >= kMax) {
        if (isEscape(in) && escapes_ > 0) return;  // the first one closes the game
        if (in.type == T::CloseRequest && closes_ > 0) return;
        if (isFocus(in)) {
            // The focus's changes fold to a loss and a gain at most, so
            // that the press a loss cancels is still cancelled.
            const InputEvent* last = &events_.back();
            if (last->type == in.type) return;
            if (in.type == T::FocusLost && last->type == T::FocusGained) {
                events_.pop_back();
                if (isFocus(events_.back())) return;  // lost, gained, lost: lost
                events_.push_back(in);
                return;
            }
        } else if (!isEscape(in) && in.type != T::CloseRequest) {
            return;
        }
    }
    events_.push_back(in);
    escapes_ += isEscape(in);
    closes_ += in.type == T::CloseRequest;
}

std::optional<InputEvent> InputQueue::pop() {
    if (events_.empty()) return std::nullopt;
    InputEvent in = events_.front();
    events_.pop_front();
    escapes_ -= isEscape(in);
    closes_ -= in.type == T::CloseRequest;
    return in;
}

}  // namespace ui
