// A borderless top-level window and the controls it owns. The form routes
// input to its controls, keeps the keyboard focus, and collects the area that
// must be painted again.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "controls.h"
#include "input.h"
#include "types.h"

namespace ui {

class Application;

// Measures the cell a line of text takes in a font.
class TextMeasurer {
public:
    virtual ~TextMeasurer() = default;
    virtual Rect measure(const Font& font, const std::string& text) = 0;
};

class Form {
public:
    explicit Form(Application& app);
    Form(const Form&) = delete;
    Form& operator=(const Form&) = delete;
    virtual ~Form() = default;

    Application& app() const { return app_; }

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
    BitBtn* focusedControl() const { return focused_; }
    void focus(BitBtn* control);
    // Gives the focus to the first control that can take it.
    void focusFirst();
    // The window is active: it has the keyboard, and shows its focus.
    bool active() const { return active_; }

    // Controls in creation order, which is also paint order.
    const std::vector<Control*>& controls() const { return controls_; }
    void addControl(Control* c);

    // Area that must be painted again.
    void invalidate(const Rect& r) { dirty_ = dirty_.unite(r.intersect(clientRect())); }
    void invalidateAll() { dirty_ = clientRect(); }
    bool needsPaint() const { return !dirty_.empty(); }
    Rect takeDirty();

    void handleInput(const InputEvent& e);

    Rect measureText(const Font& f, const std::string& text) const;

private:
    BitBtn* buttonAt(int x, int y) const;

    Application& app_;
    std::vector<Control*> controls_;
    BitBtn* focused_ = nullptr;
    BitBtn* mouseCapture_ = nullptr;
    bool active_ = false;
    bool closed_ = false;
    Rect dirty_;
};

}  // namespace ui
