// The game's random draws: a Mersenne Twister seeded from the clock, with
// draws that are exactly uniform over their range.
#pragma once

#include <cstdint>
#include <random>
#include <utility>
#include <vector>

#include "platform.h"

namespace ui {

class StdRandomSource : public RandomSource {
public:
    // `entropy`: words the system draws from its own source of chance,
    // mixed into every seed with the clock, where the clock alone repeats.
    explicit StdRandomSource(std::vector<std::uint32_t> entropy = {}) : entropy_(std::move(entropy)) {}
    void seedFromClock() override;
    // 0 to range - 1; 0 when the range is 1 or less.
    int below(int range) override;

private:
    std::vector<std::uint32_t> entropy_;
    std::mt19937 engine_;
};

}  // namespace ui
