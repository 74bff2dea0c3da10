// What the event loop needs of the machine it runs on: a clock, input, a
// place to paint, and a way to show an error. The game runs on the SDL
// platform; the tests run the same loop on a scripted one with virtual time.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "input.h"
#include "types.h"

namespace ui {

class Form;
struct Font;

class Platform {
public:
    virtual ~Platform() = default;

    virtual Time now() = 0;

    // The next pending input event, without waiting.
    virtual std::optional<InputEvent> pollInput() = 0;

    // Sleeps until input is pending or the clock reaches `deadline`; with no
    // deadline, until input arrives. It may return early.
    virtual void waitForInput(std::optional<Time> deadline) = 0;

    // Takes in what the window system has queued and keeps it, in order, for
    // pollInput(); runs no handler. For code that holds the event thread for
    // a while (a sound): the window system's queues then never overflow, and
    // nothing is lost, however much input comes meanwhile.
    virtual void collectInput() {}
    // The system asks the program to end at once (a signal): a close request
    // is among the input, and nothing is to wait any longer.
    virtual bool ending() { return false; }

    // Opens the window for the form, shown and active; `title` names its
    // task-bar button.
    virtual void showForm(Form& form, const std::string& title) = 0;
    // Paints the given area of the form onto its window.
    virtual void present(Form& form, const Rect& area) = 0;
    virtual void hideForm(Form& form) = 0;

    // Shows an error box and returns when the player has dismissed it.
    virtual void showError(const std::string& title, const std::string& message) = 0;
};

// Plays a sound file named by its bare name and returns when it has ended.
class SoundPlayer {
public:
    virtual ~SoundPlayer() = default;
    virtual void play(const std::string& bareName) = 0;

    // When the player next needs the event thread between sounds (to close
    // an idle device), if at all; the loop wakes for it as for a timer, once
    // no timer is on.
    virtual std::optional<Millis> nextDeadline() const { return std::nullopt; }
    virtual void deadlineReached() {}

    // Called now and then while play() waits for a sound's end, on the event
    // thread: it may take in input, and never runs a handler. False when the
    // game is to end at once (the system asks it to): the sound then stops,
    // and later ones pass at once.
    std::function<bool()> whileWaiting;
};

// Measures the cell a line of text takes in a font.
class TextMeasurer {
public:
    virtual ~TextMeasurer() = default;
    virtual Rect measure(const Font& font, const std::string& text) = 0;
};

// Uniform draws for the game.
class RandomSource {
public:
    virtual ~RandomSource() = default;
    virtual void seedFromClock() = 0;
    // A draw from 0 to range - 1, each equally likely.
    virtual int below(int range) = 0;
};

}  // namespace ui
