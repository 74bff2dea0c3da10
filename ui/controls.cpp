/*
 * Holds the state changes behind a form's controls: a setter stores the value and marks the
 * control's area with its owner, in many cases returning early when nothing changed. Button input
 * ends in one place, setPressState, which keeps mouse capture, pointer position and Space apart
 * and repaints when their combined look flips. A click comes from releasing the mouse or Space, or
 * from pressing Return.
 */
#include "controls.h"

namespace ui {

Control::Control(ControlOwner& owner) : owner_(owner) { owner.addControl(this); }

void Control::invalidate() { owner_.invalidate(bounds_); }

void Control::setBounds(Rect r) {
    if (r == bounds_) return;
    // Both areas need painting: the old one to uncover what lay beneath, the new one to show the
    // control.
    invalidate();
    bounds_ = r;
    invalidate();
}

void Control::setVisible(bool v) {
    if (v == visible_) return;
    visible_ = v;
    invalidate();
}

void Control::setEnabled(bool e) {
    if (e == enabled_) return;
    enabled_ = e;
    invalidate();
}

void Image::setPicture(Picture p) {
    picture_ = std::move(p);
    invalidate();
}

void Label::setCaption(const std::string& text) {
    if (text == caption_) return;
    caption_ = text;
    // A new text of the same size leaves the bounds alone and marks nothing, hence the separate
    // invalidate after it.
    fitToText();
    invalidate();
}

void Label::setFont(const Font& f) {
    if (f == font_) return;
    font_ = f;
    fitToText();
    invalidate();
}

void Label::setAlignment(Alignment a) {
    if (a == alignment_) return;
    alignment_ = a;
    invalidate();
}

void Label::setAutoSize(bool a) {
    autoSize_ = a;
    fitToText();
}

void Label::fitToText() {
    if (!autoSize_) return;
    Rect cell = owner_.measureText(font_, caption_);
    Rect r = bounds_;
    // Keeps the right edge: with bounds from 40 to 100 and a text 30 wide, x becomes 70.
    if (alignment_ == Alignment::Right) r.x = bounds_.right() - cell.w;
    r.w = cell.w;
    r.h = cell.h;
    setBounds(r);
}

void BitBtn::setGlyph(Picture p) {
    glyph_ = std::move(p);
    glyph_.keyLowerLeft();
    invalidate();
}

void BitBtn::setEnabled(bool e) {
    if (e == enabled_) return;
    if (!e) {
        cancelPress();
        if (focused()) owner_.focus(nullptr);  // the focus goes to the window
    }
    Control::setEnabled(e);
}

bool BitBtn::focused() const { return owner_.focusedControl() == this; }

void BitBtn::SetFocus() { owner_.focus(this); }

void BitBtn::setPressState(bool captured, bool inside, bool space) {
    bool wasDown = down();
    mouseCaptured_ = captured;
    mouseInside_ = inside;
    spaceHeld_ = space;
    if (down() != wasDown) invalidate();
}

void BitBtn::cancelPress() { setPressState(false, false, false); }

void BitBtn::mouseDown(int x, int y) {
    if (!enabled_) return;
    SetFocus();
    setPressState(true, bounds_.contains(x, y), spaceHeld_);
}

void BitBtn::mouseMove(int x, int y) {
    if (mouseCaptured_) setPressState(true, bounds_.contains(x, y), spaceHeld_);
}

void BitBtn::mouseUp(int x, int y) {
    if (!mouseCaptured_) return;
    bool inside = bounds_.contains(x, y);
    // The press is cleared before click runs, so the handler meets a button no longer held by the
    // mouse.
    setPressState(false, false, spaceHeld_);
    if (inside && enabled_) click();
}

void BitBtn::keyDown(const InputEvent& e) {
    if (!enabled_) return;
    if (e.key == Key::Space) {
        setPressState(mouseCaptured_, mouseInside_, true);
    } else if (e.key == Key::Return && !e.shift && !e.ctrl && !e.alt) {
        click();  // on every key down, auto-repeat included
    }
}

void BitBtn::keyUp(const InputEvent& e) {
    // A release counts only if this button saw Space go down and nothing cancelled the press
    // since.
    if (e.key != Key::Space || !spaceHeld_) return;
    setPressState(mouseCaptured_, mouseInside_, false);
    if (enabled_) click();
}

void BitBtn::click() {
    if (onClick) onClick();
}

}  // namespace ui
