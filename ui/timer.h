// An interval timer on the event loop. It is off when made. Turning it on
// starts a full period at that moment; turning on a timer that is already on
// changes nothing. Each tick comes a full period after the last was handled,
// so periods are least spacings; periods that passed while the thread was
// busy come as one tick.
#pragma once

#include <functional>
#include <optional>

#include "event_loop.h"
#include "types.h"

namespace ui {

class Timer : private Scheduled {
public:
    explicit Timer(EventLoop& loop, Millis interval = 1000);
    ~Timer();
    Timer(const Timer&) = delete;
    Timer& operator=(const Timer&) = delete;

    std::function<void()> onTimer;

    bool enabled() const { return enabled_; }
    void setEnabled(bool on);

private:
    std::optional<Time> due() const override;
    void fire(Time now) override;

    EventLoop& loop_;
    Millis interval_;
    Time due_{};  // of the next tick, while enabled
    bool enabled_ = false;
};

}  // namespace ui
