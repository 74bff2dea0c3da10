#include "timer.h"

#include "application.h"
#include "event_loop.h"
#include "form.h"

namespace ui {

Timer::Timer(Form& owner, Millis interval) : loop_(owner.app().loop()), interval_(interval) { loop_.add(this); }

Timer::~Timer() { loop_.remove(this); }

void Timer::setEnabled(bool on) {
    if (on == enabled_) return;
    enabled_ = on;
    if (on) due_ = loop_.now() + millis(interval_);
}

}  // namespace ui
