#include "application.h"

namespace ui {

Application::Application(Platform& platform, SoundPlayer& sound, RandomSource& random, TextMeasurer& text)
    : platform_(platform), sound_(sound), random_(random), text_(text), loop_(platform, &sound) {
    sound_.whileWaiting = [&p = platform_] {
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
