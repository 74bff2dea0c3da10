// An interval timer on the event loop. It is off when made. Turning it on
// starts a full period at that moment; turning on a timer that is already on
// changes nothing. Ticks that fell due while the thread was busy come as one.
#pragma once

#include <functional>

#include "types.h"

namespace ui {

class Form;
class EventLoop;

class Timer {
public:
    explicit Timer(Form& owner, Millis interval = 1000);
    ~Timer();
    Timer(const Timer&) = delete;
    Timer& operator=(const Timer&) = delete;

    std::function<void()> onTimer;

    bool enabled() const { return enabled_; }
    void setEnabled(bool on);

    Millis interval() const { return interval_; }
    // A new period restarts a running timer.
    void setInterval(Millis ms);

    // When the next tick is due, on the loop's clock; meaningful while enabled.
    Millis due() const { return due_; }

private:
    friend class EventLoop;

    EventLoop& loop_;
    Millis interval_;
    Millis due_ = 0;
    bool enabled_ = false;
};

}  // namespace ui
