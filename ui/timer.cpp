#include "timer.h"

namespace ui {

Timer::Timer(EventLoop& loop, Millis interval) : loop_(loop), interval_(interval) { loop_.add(this); }

Timer::~Timer() { loop_.remove(this); }

void Timer::setEnabled(bool on) {
    if (on == enabled_) return;
    enabled_ = on;
    if (on) due_ = loop_.now() + millis(interval_);
}

std::optional<Time> Timer::due() const { return enabled_ ? std::optional<Time>(due_) : std::nullopt; }

// One tick however many periods have passed, and the next a full period from
// now: periods are least spacings, and a tick may come late but never early.
// On a clock this fine, what a tick's lateness adds to the next is the
// system's wake-up latency, microseconds.
void Timer::fire(Time now) {
    due_ = now + millis(interval_);
    if (onTimer) onTimer();
}

}  // namespace ui
