// The application object: its title, the services a game's handlers use
// (sound, random draws), and the event loop of its main window.
#pragma once

#include <string>

#include "event_loop.h"
#include "form.h"
#include "platform.h"

namespace ui {

class Application {
public:
    Application(Platform& platform, SoundPlayer& sound, RandomSource& random, TextMeasurer& text);

    const std::string& title() const { return title_; }
    void setTitle(const std::string& t);

    EventLoop& loop() { return loop_; }
    TextMeasurer& text() { return text_; }

    // Plays a sound by its bare file name and returns when it has ended.
    void playSound(const std::string& bareName) { sound_.play(bareName); }

    void randomize() { random_.seedFromClock(); }
    int random(int range) { return random_.below(range); }

    // Shows the main form, active, with the focus on its first control.
    void show(Form& mainForm);
    // Shows the main form and runs the event loop until it closes.
    void run(Form& mainForm);

private:
    Platform& platform_;
    SoundPlayer& sound_;
    RandomSource& random_;
    TextMeasurer& text_;
    EventLoop loop_;
    std::string title_;
};

}  // namespace ui
