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

// What the loop wakes for at a time of its own: a timer's tick.
class Scheduled {
public:
    // When it is next due; nothing while it is off.
    virtual std::optional<Time> due() const = 0;
    // Runs it, once due, at the loop's time `now`.
    virtual void fire(Time now) = 0;

protected:
    ~Scheduled() = default;
};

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

    // Wakes for `s` while it is added; the first added wins a tie.
    void add(Scheduled* s) { scheduled_.push_back(s); }
    void remove(Scheduled* s);

private:
    // Does one piece of work; false when it waited until `limit` and found none.
    bool step(Form& form, std::optional<Time> limit);
    Scheduled* nextDue() const;
    template <class F> void guarded(F&& handler);

    Platform& platform_;
    SoundPlayer* sound_;  // woken at its deadline, after any timer due
    std::vector<Scheduled*> scheduled_;  // in the order added, which breaks ties
};

}  // namespace ui
