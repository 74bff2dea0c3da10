/*
 * Shows a form under the stored title, runs the event loop on it until it closes, then hides it.
 */
#include "application.h"

namespace ui {

Application::Application(Platform& platform, SoundPlayer& sound, RandomSource& random, TextMeasurer& text)
    : Services(sound, random, text), platform_(platform), loop_(platform, &sound) {
    // Input is still collected during a sound's wait; false reports that the platform is ending.
    sound.whileWaiting = [&p = platform_] {
        p.collectInput();
        return !p.ending();
    };
}

void Application::setTitle(const std::string& t) {
    title_ = t;
    loop_.errorTitle = t;
}

void Application::show(Form& mainForm) {
    platform_.showForm(mainForm, title_);
    mainForm.focusFirst();
}

void Application::run(Form& mainForm) {
    show(mainForm);
    loop_.run(mainForm);
    platform_.hideForm(mainForm);
}

}  // namespace ui
