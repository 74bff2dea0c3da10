// Labels, the picture button and the pictures they carry, as a player works them.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "ui/picture.h"

#include "support/virtual_platform.h"

using ui::InputEvent;
using T = ui::InputEvent::Type;

namespace {

// Each test gets a new window with a label, a button and a click counter. The button starts at
// 200,200 and is 79 wide and high, so x and y from 200 to 278 lie on it: 210 and 270 hit it, 150
// and 300 miss it. VirtualApp is a base class, so its app exists before the form that is built on
// it.
struct Controls : ::testing::Test, testing_support::VirtualApp {
    ui::Form form{app};
    ui::Label label{form};
    ui::BitBtn button{form};
    int clicks = 0;

    Controls() {
        label.setBounds({0, 0, 100, 20});
        button.setBounds({200, 200, 79, 79});
        button.onClick = [this] { ++clicks; };
        app.show(form);
    }
    // Hands the event straight to the form without running the event loop, so a test can check the
    // result as soon as this returns.
    void send(InputEvent e) { form.handleInput(e); }
};

TEST_F(Controls, SettingTheSameCaptionDoesNotRepaint) {
    label.setCaption("7");
    // Clears the repaint the first caption asked for; otherwise needsPaint would still be true and
    // say nothing about the second one.
    form.takeDirty();
    label.setCaption("7");
    EXPECT_FALSE(form.needsPaint());
    label.setCaption("");
    EXPECT_TRUE(form.needsPaint());
}

TEST_F(Controls, AnAutosizedRightAlignedLabelKeepsItsRightEdge) {
    // The right edge starts at 445 + 44 = 489, and both later checks expect it there, so a wider
    // caption has to grow to the left.
    label.setBounds({445, 653, 44, 16});
    label.setFont({"Tahoma", 13, false, false, ui::clLime});
    label.setAlignment(ui::Alignment::Right);
    label.setCaption("balance");
    label.setAutoSize(true);
    EXPECT_EQ(label.bounds().right(), 489);
    int shortWidth = label.bounds().w;
    label.setCaption("balance balance");
    EXPECT_EQ(label.bounds().right(), 489);
    EXPECT_GT(label.bounds().w, shortWidth);
}

TEST_F(Controls, TheButtonTakesTheFocusWhenShown) { EXPECT_TRUE(button.focused()); }

TEST_F(Controls, AMouseClickIsAPressAndAReleaseBothInside) {
    struct Case {
        const char* name;
        int downX, upX;
        int clicks;
    } cases[] = {
        {"inside, inside", 210, 270, 1},
        {"inside, released outside", 210, 300, 0},
        {"outside, released inside", 150, 210, 0},
    };
    for (const Case& c : cases) {
        // The cases share one button and one counter, so the count starts again for each.
        clicks = 0;
        send(InputEvent::mouse(T::MouseDown, c.downX, 210));
        send(InputEvent::mouse(T::MouseUp, c.upX, 210));
        EXPECT_EQ(clicks, c.clicks) << c.name;
    }
}

TEST_F(Controls, OnlyTheLeftMouseButtonClicks) {
    // The platform reports the right and the middle button alike: not left.
    auto press = [](T type, bool left) {
        // The point 230,230 is on the button, so only the choice of mouse button can decide the
        // outcome.
        InputEvent e = InputEvent::mouse(type, 230, 230);
        e.leftButton = left;
        return e;
    };
    struct Case {
        const char* name;
        bool downLeft, upLeft;
        bool downAfterPress;
        int clicks;
    } cases[] = {
        {"another button pressed and released", false, false, false, 0},
        {"left pressed, another released", true, false, true, 0},
        {"another pressed, left released", false, true, false, 0},
    };
    for (const Case& c : cases) {
        clicks = 0;
        send(press(T::MouseDown, c.downLeft));
        EXPECT_EQ(button.down(), c.downAfterPress) << c.name;
        send(press(T::MouseUp, c.upLeft));
        EXPECT_EQ(clicks, c.clicks) << c.name;
        // The other button's release does not end the left one's press.
        EXPECT_EQ(button.down(), c.downAfterPress) << c.name;
        // The second case leaves the left button's press unfinished. Losing the focus cancels it,
        // so the next case starts with the button up, and gaining it makes the window active
        // again.
        send(InputEvent::of(T::FocusLost));
        send(InputEvent::of(T::FocusGained));
    }
    // A plain left click at the end shows that the button still works after the refused ones.
    send(press(T::MouseDown, true));
    send(press(T::MouseUp, true));
    EXPECT_EQ(clicks, 1);
}

TEST_F(Controls, HeldByTheMouseTheButtonIsDownOnlyWhileThePointerIsOverIt) {
    send(InputEvent::mouse(T::MouseDown, 210, 210));
    EXPECT_TRUE(button.down());
    // Leaving with the mouse held lifts the button but does not end the press: coming back to
    // 220,220 pushes it down again, and the release there counts as one click.
    send(InputEvent::mouse(T::MouseMove, 10, 10));
    EXPECT_FALSE(button.down());
    send(InputEvent::mouse(T::MouseMove, 220, 220));
    EXPECT_TRUE(button.down());
    send(InputEvent::mouse(T::MouseUp, 220, 220));
    EXPECT_FALSE(button.down());
    EXPECT_EQ(clicks, 1);
}

TEST_F(Controls, SpaceClicksOnReleaseAndEnterOnEveryKeyDownWithoutModifiers) {
    send(InputEvent::keyDown(ui::Key::Space, ' '));
    // The last argument marks a repeat of a held key. Repeats of Space neither click nor lift the
    // button; the single click comes with the key's release.
    send(InputEvent::keyDown(ui::Key::Space, ' ', true));
    EXPECT_EQ(clicks, 0);
    EXPECT_TRUE(button.down());
    send(InputEvent::keyUp(ui::Key::Space));
    EXPECT_EQ(clicks, 1);

    send(InputEvent::keyDown(ui::Key::Return, 13));
    send(InputEvent::keyDown(ui::Key::Return, 13, true));
    // One click from Space, one from Enter's first key-down and one from its repeat make 3.
    EXPECT_EQ(clicks, 3);
    // Each pointer to member sets one modifier on a fresh event, so Shift, Ctrl and Alt are tried
    // alone and the count has to stay at 3.
    for (auto mod : {&InputEvent::shift, &InputEvent::ctrl, &InputEvent::alt}) {
        InputEvent e = InputEvent::keyDown(ui::Key::Return, 13);
        e.*mod = true;
        send(e);
    }
    EXPECT_EQ(clicks, 3);
}

// With key preview on, the window's key-press handler sees a key first; a
// key it closes the window with, or sets to 0, goes no further: START is
// neither clicked nor pressed by it.
TEST_F(Controls, AKeyThePreviewClosesTheWindowWithOrClearsNeverReachesTheButton) {
    struct Case {
        const char* name;
        bool close;  // else the key is set to 0
        ui::Key key;
        char ch;
    } cases[] = {
        {"Enter closes", true, ui::Key::Return, 13},
        {"Space closes", true, ui::Key::Space, ' '},
        {"Enter cleared", false, ui::Key::Return, 13},
        {"Space cleared", false, ui::Key::Space, ' '},
    };
    for (const Case& c : cases) {
        // Every case builds its own window, because a case that closes it would otherwise affect
        // the next one.
        ui::Form window{app};
        ui::BitBtn start{window};
        start.setBounds({200, 200, 79, 79});
        int clicked = 0;
        start.onClick = [&] { ++clicked; };
        window.keyPreview = true;
        // The key comes by reference, so setting it to 0 here is seen by the form that called the
        // handler.
        window.onKeyPress = [&](char& key) {
            if (c.close)
                window.Close();
            else
                key = 0;
        };
        app.show(window);
        // Without the focus the button would get no key anyway, and the case would pass without
        // testing the preview.
        ASSERT_TRUE(start.focused()) << c.name;
        window.handleInput(InputEvent::keyDown(c.key, c.ch));
        // Space clicks on release, so the key-up has to be sent too before a count of 0 means
        // anything for the Space cases.
        window.handleInput(InputEvent::keyUp(c.key));
        EXPECT_EQ(clicked, 0) << c.name;
        EXPECT_FALSE(start.down()) << c.name;
        EXPECT_EQ(window.closed(), c.close) << c.name;
    }
}

TEST_F(Controls, ADisabledButtonIgnoresEverythingAndGivesTheFocusToTheWindow) {
    // Disabling the focused button leaves no control with the focus, and enabling it again does
    // not bring the focus back; only SetFocus does.
    button.setEnabled(false);
    EXPECT_EQ(form.focusedControl(), nullptr);
    send(InputEvent::mouse(T::MouseDown, 210, 210));
    send(InputEvent::mouse(T::MouseUp, 210, 210));
    send(InputEvent::keyDown(ui::Key::Return, 13));
    send(InputEvent::keyDown(ui::Key::Space, ' '));
    send(InputEvent::keyUp(ui::Key::Space));
    EXPECT_EQ(clicks, 0);
    button.setEnabled(true);
    EXPECT_EQ(form.focusedControl(), nullptr);  // until a handler gives it back
    button.SetFocus();
    EXPECT_TRUE(button.focused());
}

TEST_F(Controls, APressIsCancelledWhenTheWindowLosesTheFocus) {
    send(InputEvent::keyDown(ui::Key::Space, ' '));
    // The focus goes between press and release, first for Space and then for the mouse, so neither
    // release finds a press to complete.
    send(InputEvent::of(T::FocusLost));
    send(InputEvent::keyUp(ui::Key::Space));
    send(InputEvent::mouse(T::MouseDown, 210, 210));
    send(InputEvent::of(T::FocusLost));
    send(InputEvent::mouse(T::MouseUp, 210, 210));
    EXPECT_EQ(clicks, 0);
    EXPECT_FALSE(form.active());
}

TEST_F(Controls, FocusingADisabledButtonIsAnError) {
    button.setEnabled(false);
    EXPECT_THROW(button.SetFocus(), std::logic_error);
}

// A picture made from bytes the caller lends keeps bytes of its own, which
// its copies share and which outlive the caller's and the first picture.
TEST(Picture, BytesGivenAreCopiedAndOutliveTheirSourceInEveryCopy) {
    auto source = std::make_unique<std::vector<unsigned char>>(std::vector<unsigned char>{'B', 'M', 1, 2, 3});
    const std::vector<unsigned char> expected = *source;
    auto first = std::make_unique<ui::Picture>(ui::Picture::fromBytes(*source));
    // The lent bytes are zeroed before they are freed, so a picture still pointing at them would
    // fail the comparison even if the freed memory had not been reused.
    std::fill(source->begin(), source->end(), 0);
    source.reset();
    ui::Picture copy = *first;
    // From here only the copy is left to keep the bytes alive.
    first.reset();
    // The sizes must match first, because std::equal is given no end for the expected bytes and
    // would read past them if the copy were longer.
    ASSERT_EQ(copy.bytes().size(), expected.size());
    EXPECT_TRUE(std::equal(copy.bytes().begin(), copy.bytes().end(), expected.begin()));
}

}  // namespace
