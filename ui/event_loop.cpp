#include "event_loop.h"

#include <algorithm>
#include <exception>

#include "form.h"
#include "timer.h"

namespace ui {

void EventLoop::remove(Timer* t) { std::erase(timers_, t); }

void EventLoop::run(Form& form) {
    while (!form.closed()) step(form, std::nullopt);
}

void EventLoop::runUntil(Form& form, Time until) {
    while (!form.closed() && step(form, until)) {
    }
}

Timer* EventLoop::nextDue() const {
    Timer* next = nullptr;
    for (Timer* t : timers_)
        if (t->enabled_ && (!next || t->due_ < next->due_)) next = t;
    return next;
}

// An error escaping a handler is shown, and the game goes on.
template <class F>
void EventLoop::guarded(F&& handler) {
    try {
        handler();
    } catch (const std::exception& e) {
        platform_.showError(errorTitle, e.what());
    } catch (...) {
        platform_.showError(errorTitle, "Unknown error");
    }
}

bool EventLoop::step(Form& form, std::optional<Time> limit) {
    if (auto input = platform_.pollInput()) {
        guarded([&] { form.handleInput(*input); });
        return true;
    }
    if (form.needsPaint()) {
        platform_.present(form, form.takeDirty());
        return true;
    }
    const Time now = platform_.now();
    Timer* timer = nextDue();
    if (timer && timer->due_ <= now && (!limit || timer->due_ <= *limit)) {
        // Ticks keep to the periods counted from when the timer was turned
        // on, so a little lateness of each does not add up. Periods that
        // passed while the thread was busy make this one tick, and a full
        // period follows it: a tick may come late, never early.
        const Time period = millis(timer->interval_);
        timer->due_ = now < timer->due_ + period ? timer->due_ + period : now + period;
        guarded([&] {
            if (timer->onTimer) timer->onTimer();
        });
        return true;
    }
    std::optional<Time> deadline = limit;
    if (timer) deadline = deadline ? std::min(*deadline, timer->due_) : timer->due_;
    if (limit && now >= *limit) return false;
    platform_.waitForInput(deadline);
    return true;
}

}  // namespace ui
