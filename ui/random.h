// The game's random draws: a Mersenne Twister seeded from the clock, with
// draws that are exactly uniform over their range.
#pragma once

#include <random>

#include "platform.h"

namespace ui {

class StdRandomSource : public RandomSource {
public:
    void seedFromClock() override;
    int below(int range) override;

private:
    std::mt19937 engine_;
};

}  // namespace ui
