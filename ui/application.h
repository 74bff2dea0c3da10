// The application object: its title, the services its forms use (sound,
// random draws, text measures), and the event loop of its main window.
#pragma once

#include <string>

#include "event_loop.h"
#include "form.h"
#include "platform.h"

namespace ui {

class Application : public Services {
public:
    Application(Platform& platform, SoundPlayer& sound, RandomSource& random, TextMeasurer& text);

    const std::string& title() const { return title_; }
    void setTitle(const std::string& t);

    EventLoop& loop() { return loop_; }

    // Shows the main form, active, with the focus on its first control.
    void show(Form& mainForm);
    // Shows the main form and runs the event loop until it closes.
    void run(Form& mainForm);

private:
    Platform& platform_;
    EventLoop loop_;
    std::string title_;
};

}  // namespace ui
