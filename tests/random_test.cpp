// The game's random draws.
#include <gtest/gtest.h>

#include <array>
#include <limits>

#include "ui/random.h"

namespace {

TEST(Random, EveryDigitComesAboutEquallyOftenAndNothingOutsideThem) {
    ui::StdRandomSource random;
    random.seedFromClock();
    std::array<int, 10> counts{};
    constexpr int draws = 100000;
    for (int i = 0; i < draws; ++i) {
        int d = random.below(10);
        ASSERT_GE(d, 0);
        ASSERT_LT(d, 10);
        ++counts[static_cast<std::size_t>(d)];
    }
    // 10000 expected each, a standard deviation of 95: six of those either way.
    for (int c : counts) EXPECT_NEAR(c, draws / 10, 570);
}

TEST(Random, ARangeWithNoValueBelowItGivesZero) {
    ui::StdRandomSource random;
    for (int range : {1, 0, -1, -10, std::numeric_limits<int>::min()}) EXPECT_EQ(random.below(range), 0) << range;
}

}  // namespace
