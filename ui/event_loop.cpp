/*
 * Drives a form by repeating step(), which does at most one piece of work and then looks for input
 * afresh, so overdue ticks cannot hold off input or painting. run() ends once the form is closed;
 * runUntil() also ends when step() finds nothing due by its limit. Handlers run inside guarded();
 * painting and waiting do not, so their errors leave the loop.
 */
#include "event_loop.h"

#include <algorithm>
#include <exception>

#include "form.h"

namespace ui {

void EventLoop::remove(Scheduled* s) { std::erase(scheduled_, s); }

void EventLoop::run(Form& form) {
    while (!form.closed()) step(form, std::nullopt);
}

void EventLoop::runUntil(Form& form, Time until) {
    while (!form.closed() && step(form, until)) {
    }
}

Scheduled* EventLoop::nextDue() const {
    Scheduled* next = nullptr;
    std::optional<Time> nextAt;
    // Of timers due at 70, 50 and 50 the second is chosen: an equal time does not replace it.
    for (Scheduled* s : scheduled_)
        if (std::optional<Time> at = s->due(); at && (!nextAt || *at < *nextAt)) {
            next = s;
            nextAt = at;
        }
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
    Scheduled* timer = nextDue();
    const std::optional<Time> timerDue = timer ? timer->due() : std::nullopt;
    // With a limit of 100, a timer due at 120 stays unfired even if the clock already reads 130.
    if (timerDue && *timerDue <= now && (!limit || *timerDue <= *limit)) {
        guarded([&] { timer->fire(now); });
        return true;
    }
    std::optional<Time> soundDue;
    // While a timer is on the game is spinning or paying out, and more
    // sounds come: the player's idle deadline waits until none is.
    if (sound_ && !timer)
        if (auto due = sound_->nextDeadline()) soundDue = millis(*due);
    if (soundDue && *soundDue <= now && (!limit || *soundDue <= *limit)) {
        guarded([&] { sound_->deadlineReached(); });
        return true;
    }
    std::optional<Time> deadline = limit;
    if (timerDue) deadline = deadline ? std::min(*deadline, *timerDue) : *timerDue;
    if (soundDue) deadline = deadline ? std::min(*deadline, *soundDue) : *soundDue;
    // Tested after the due work, so whatever fell due by the limit still runs when the clock is
    // past it.
    if (limit && now >= *limit) return false;
    platform_.waitForInput(deadline);
    // The wait may end early, so the next step looks at everything again.
    return true;
}

}  // namespace ui
