// An interval timer on the event loop. It is off when made. Turning it on
// starts a full period at that moment; turning on a timer that is already on
// changes nothing. Each tick comes a full period after the last was handled,
// so periods are least spacings; periods that passed while the thread was
// busy come as one tick.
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

private:
    friend class EventLoop;

    EventLoop& loop_;
    Millis interval_;
    Time due_{};  // of the next tick, while enabled
    bool enabled_ = false;
};

}  // namespace ui
