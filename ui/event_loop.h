// The one event thread. It hands out pending input first, then repaints what
// changed, then the tick of the timer most overdue; when there is nothing to
// do it sleeps in the platform until input arrives or the next timer is due.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform.h"
#include "types.h"

namespace ui {

class Form;
class Timer;

class EventLoop {
public:
    explicit EventLoop(Platform& platform, SoundPlayer* sound = nullptr) : platform_(platform), sound_(sound) {}

    Time now() { return platform_.now(); }

    // Runs until the form closes.
    void run(Form& form);
    // Runs until the form closes or nothing is left to do before `until`;
    // the clock then stands at `until` or later.
    void runUntil(Form& form, Time until);
    void runUntil(Form& form, Millis until) { runUntil(form, millis(until)); }

    // Title of the error box for errors escaping a handler.
    std::string errorTitle;

private:
    friend class Timer;
    void add(Timer* t) { timers_.push_back(t); }
    void remove(Timer* t);

    // Does one piece of work; false when it waited until `limit` and found none.
    bool step(Form& form, std::optional<Time> limit);
    Timer* nextDue() const;
    template <class F> void guarded(F&& handler);

    Platform& platform_;
    SoundPlayer* sound_;  // woken at its deadline, after any timer due
    std::vector<Timer*> timers_;  // in creation order, which breaks ties
};

}  // namespace ui
