// A borderless top-level window and the controls it owns. The form routes
// input to its controls, keeps the keyboard focus, and collects the area that
// must be painted again.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "controls.h"
#include "input.h"
#include "platform.h"
#include "types.h"

namespace ui {

// What the program lends its forms: sound and random draws for their
// handlers, the measure of their labels' text. The application is one.
class Services {
public:
    Services(SoundPlayer& sound, RandomSource& random, TextMeasurer& text)
        : sound_(sound), random_(random), text_(text) {}
    Services(const Services&) = delete;
    Services& operator=(const Services&) = delete;

    // Plays a sound by its bare file name and returns when it has ended.
    void playSound(const std::string& bareName) { sound_.play(bareName); }

    void randomize() { random_.seedFromClock(); }
    int random(int range) { return random_.below(range); }

    TextMeasurer& text() { return text_; }

protected:
    ~Services() = default;

private:
    SoundPlayer& sound_;
    RandomSource& random_;
    TextMeasurer& text_;
};

class Form : public ControlOwner {
public:
    explicit Form(Services& app) : app_(app) {}
    Form(const Form&) = delete;
    Form& operator=(const Form&) = delete;
    virtual ~Form() = default;

    Services& app() const { return app_; }

    // Design properties. A window of this toolkit has no caption bar and
    // no text of its own: its name is the application's title, and every
    // label carries its own font.
    Color color = clBtnFace;
    bool keyPreview = false;
    Picture icon;

    // The form sizes itself to its controls.
    Rect clientRect() const;

    // Called with the character of every key press on the window, before the
    // focused control sees it (when keyPreview is on). Setting the character
    // to 0 keeps it from the control.
    std::function<void(char& key)> onKeyPress;

    void Close();
    bool closed() const { return closed_; }

    // Keyboard focus: a control, or nullptr for the window itself.
    BitBtn* focusedControl() const override { return focused_; }
    void focus(BitBtn* control) override;
    // Gives the focus to the first control that can take it.
    void focusFirst();
    // The window is active: it has the keyboard, and shows its focus.
    bool active() const { return active_; }

    // Controls in creation order, which is also paint order.
    const std::vector<Control*>& controls() const { return controls_; }
    void addControl(Control* c) override { controls_.push_back(c); }

    // Area that must be painted again.
    void invalidate(const Rect& r) override { dirty_ = dirty_.unite(r.intersect(clientRect())); }
    void invalidateAll() { dirty_ = clientRect(); }
    bool needsPaint() const { return !dirty_.empty(); }
    Rect takeDirty();

    void handleInput(const InputEvent& e);

    Rect measureText(const Font& f, const std::string& text) const override { return app_.text().measure(f, text); }

private:
    BitBtn* buttonAt(int x, int y) const;

    Services& app_;
    std::vector<Control*> controls_;
    BitBtn* focused_ = nullptr;
    BitBtn* mouseCapture_ = nullptr;
    bool active_ = false;
    bool closed_ = false;
    Rect dirty_;
};

}  // namespace ui
