// The controls a form is made of. They are plain objects holding the
// properties the painter and the form's input handling need; every change a
// player could see marks the control's area for repainting.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "input.h"
#include "picture.h"
#include "types.h"

namespace ui {

class BitBtn;
class Control;

struct Font {
    std::string name = "MS Sans Serif";
    int height = 11;  // character height in pixels, without internal leading
    bool bold = false;
    bool italic = false;
    Color color = clBlack;
    friend bool operator==(const Font&, const Font&) = default;
};

enum class Alignment { Left, Right, Center };

// What a control asks of the window it lies on; the form is one.
class ControlOwner {
public:
    // Takes the control in, last in paint order.
    virtual void addControl(Control* control) = 0;
    // Marks an area of the window for painting again.
    virtual void invalidate(const Rect& area) = 0;
    virtual Rect measureText(const Font& font, const std::string& text) const = 0;
    // The button with the keyboard focus, or nullptr for the window itself.
    virtual BitBtn* focusedControl() const = 0;
    virtual void focus(BitBtn* control) = 0;

protected:
    ~ControlOwner() = default;
};

class Control {
public:
    Control(const Control&) = delete;
    Control& operator=(const Control&) = delete;
    virtual ~Control() = default;

    const Rect& bounds() const { return bounds_; }
    void setBounds(Rect r);

    bool visible() const { return visible_; }
    void setVisible(bool v);
    void Show() { setVisible(true); }
    void Hide() { setVisible(false); }

    bool enabled() const { return enabled_; }
    virtual void setEnabled(bool e);

protected:
    explicit Control(ControlOwner& owner);
    void invalidate();

    ControlOwner& owner_;
    Rect bounds_;
    bool visible_ = true;
    bool enabled_ = true;
};

// A picture drawn at its own size from the control's top-left corner and cut
// off at the control's edges.
class Image : public Control {
public:
    explicit Image(ControlOwner& owner) : Control(owner) {}

    const Picture& picture() const { return picture_; }
    void setPicture(Picture p);

private:
    Picture picture_;
};

// A transparent label: it paints its text only, on one line from the top of
// its box, over whatever lies beneath.
class Label : public Control {
public:
    explicit Label(ControlOwner& owner) : Control(owner) {}

    const std::string& caption() const { return caption_; }
    void setCaption(const std::string& text);

    const Font& font() const { return font_; }
    void setFont(const Font& f);

    Alignment alignment() const { return alignment_; }
    void setAlignment(Alignment a);

    // An autosized label takes the size of its text. A right-aligned one
    // keeps its right edge while doing so.
    bool autoSize() const { return autoSize_; }
    void setAutoSize(bool a);

private:
    void fitToText();

    std::string caption_;
    Font font_;
    Alignment alignment_ = Alignment::Left;
    bool autoSize_ = false;
};

// A push button showing one half of a picture pair: the left half while it is
// enabled, the right half while disabled. The colour of the pair's lower-left
// pixel is transparent and shows the button face.
class BitBtn : public Control {
public:
    explicit BitBtn(ControlOwner& owner) : Control(owner) {}

    std::function<void()> onClick;

    const Picture& glyph() const { return glyph_; }
    void setGlyph(Picture p);

    void setEnabled(bool e) override;
    void SetFocus();
    bool focused() const;

    // Drawn pushed in: held by the mouse with the pointer over it, or by Space.
    bool down() const { return (mouseCaptured_ && mouseInside_) || spaceHeld_; }

    // Input, routed here by the form.
    void mouseDown(int x, int y);
    void mouseMove(int x, int y);
    void mouseUp(int x, int y);
    void keyDown(const InputEvent& e);
    void keyUp(const InputEvent& e);
    void cancelPress();  // the window lost the focus, or the button was disabled

private:
    void click();
    void setPressState(bool captured, bool inside, bool space);

    Picture glyph_;
    bool mouseCaptured_ = false;
    bool mouseInside_ = false;
    bool spaceHeld_ = false;
};

}  // namespace ui
