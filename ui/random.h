// The game's random draws: a Mersenne Twister seeded from the clock, with
// draws that are exactly uniform over their range.
#pragma once

#include <random>

#include "platform.h"

namespace ui {

class StdRandomSource : public RandomSource {
public:
    void seedFromClock() override;
    // 0 to range - 1; 0 when the range is 1 or less.
    int below(int range) override;

private:
    std::mt19937 engine_;
};

}  // namespace ui
