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
        // One tick however many periods have passed, and the next a full
        // period from now: periods are least spacings, and a tick may come
        // late but never early. On a clock this fine, what a tick's lateness
        // adds to the next is the system's wake-up latency, microseconds.
        timer->due_ = now + millis(timer->interval_);
        guarded([&] {
            if (timer->onTimer) timer->onTimer();
        });
        return true;
    }
    std::optional<Time> soundDue;
    if (sound_)
        if (auto due = sound_->nextDeadline()) soundDue = millis(*due);
    if (soundDue && *soundDue <= now && (!limit || *soundDue <= *limit)) {
        guarded([&] { sound_->deadlineReached(); });
        return true;
    }
    std::optional<Time> deadline = limit;
    if (timer) deadline = deadline ? std::min(*deadline, timer->due_) : timer->due_;
    if (soundDue) deadline = deadline ? std::min(*deadline, *soundDue) : *soundDue;
    if (limit && now >= *limit) return false;
    platform_.waitForInput(deadline);
    return true;
}

}  // namespace ui
