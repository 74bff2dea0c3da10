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

void EventLoop::runUntil(Form& form, Millis until) {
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

bool EventLoop::step(Form& form, std::optional<Millis> limit) {
    if (auto input = platform_.pollInput()) {
        guarded([&] { form.handleInput(*input); });
        return true;
    }
    if (form.needsPaint()) {
        platform_.present(form, form.takeDirty());
        return true;
    }
    Millis now = platform_.now();
    Timer* timer = nextDue();
    // When a tick is due, on a reading of the clock that is surely not early.
    const Millis lag = platform_.clockLag();
    if (timer && timer->due_ + lag <= now && (!limit || timer->due_ <= *limit)) {
        // One tick however many periods have passed; the next is a full
        // period from now, so a tick may come late but never early.
        timer->due_ = now + timer->interval_;
        guarded([&] {
            if (timer->onTimer) timer->onTimer();
        });
        return true;
    }
    std::optional<Millis> soundDue = sound_ ? sound_->nextDeadline() : std::nullopt;
    if (soundDue && *soundDue + lag <= now && (!limit || *soundDue <= *limit)) {
        guarded([&] { sound_->deadlineReached(); });
        return true;
    }
    std::optional<Millis> deadline = limit;
    if (timer) deadline = deadline ? std::min(*deadline, timer->due_ + lag) : timer->due_ + lag;
    if (soundDue) deadline = deadline ? std::min(*deadline, *soundDue + lag) : *soundDue + lag;
    if (limit && now >= *limit) return false;
    platform_.waitForInput(deadline);
    return true;
}

}  // namespace ui
