// Judging the result at the third reel's stop, over every possible result.
#include <gtest/gtest.h>

#include <map>

#include "game/paytable.h"
#include "support/pay_oracle.h"
#include "support/virtual_platform.h"

using testing_support::firstRuleThatPays;
using testing_support::Game;
using namespace avt;

namespace {

struct Judged {
    int steps = 0;  // 0: nothing won
    std::string windows;
    bool bannerShown = false;
    bool startEnabled = false;
    std::int32_t reel1After = 0;
};

// Brings the game to the third reel's stop with the reels on `digits` and
// runs the handler there, as the timer would.
Judged judge(Game& g, const std::string& digits) {
    Reel1Value = digits[0] - '0';
    Reel2Value = digits[1] - '0';
    Reel3Value = digits[2] - '0';
    g.form->Label1.setCaption(digits.substr(0, 1));
    g.form->Label2.setCaption(digits.substr(1, 1));
    g.form->Label3.setCaption(digits.substr(2, 1));
    g.form->Label6.Hide();
    g.form->Timer7.setEnabled(false);
    g.form->Timer8.setEnabled(false);
    g.form->BitBtn1.setEnabled(false);
    g.form->Timer5.setEnabled(true);
    g.form->Timer6.setEnabled(true);
    PayoutTarget = 0;
    PayoutCount = 0;
    g.form->Timer6Timer();
    Judged j;
    j.steps = g.form->Timer8.enabled() ? PayoutTarget : 0;
    j.windows = g.reels();
    j.bannerShown = g.form->Label6.visible() && g.form->Timer7.enabled();
    j.startEnabled = g.form->BitBtn1.enabled();
    j.reel1After = Reel1Value;
    return j;
}

TEST(PayTable, EveryResultPaysItsFirstMatchingRuleOnceAndTheTotalsAreThoseOfTheMachine) {
    Game g;
    // The multiplier spelled across the reel windows, as the machine shows it.
    const std::map<int, std::string> spelled{
        {200, "2|0|0"}, {100, "1|0|0"}, {50, "|5|0"}, {25, "|2|5"}, {20, "|2|0"}, {15, "|1|5"},
        {10, "|1|0"},   {5, "||5"},     {3, "||3"},   {2, "||2"},   {1, "||1"},
    };
    std::map<int, int> resultsPaying;
    int steps = 0;
    for (int n = 0; n < 1000; ++n) {
        char buf[4];
        std::snprintf(buf, sizeof buf, "%03d", n);
        const std::string digits = buf;
        Judged j = judge(g, digits);
        ASSERT_EQ(j.steps, firstRuleThatPays(digits)) << digits;
        if (j.steps == 0) {
            EXPECT_EQ(j.windows, digits.substr(0, 1) + "|" + digits.substr(1, 1) + "|" + digits.substr(2, 1)) << digits;
            EXPECT_FALSE(j.bannerShown) << digits;
            EXPECT_TRUE(j.startEnabled) << digits;
            EXPECT_TRUE(g.form->BitBtn1.focused()) << digits;
        } else {
            EXPECT_EQ(j.windows, spelled.at(j.steps)) << digits;
            EXPECT_TRUE(j.bannerShown) << digits;
            EXPECT_FALSE(j.startEnabled) << digits;
            EXPECT_TRUE(Combo3.empty() && Combo2.empty()) << digits;
            ++resultsPaying[j.steps];
        }
        steps += j.steps;
    }
    const std::map<int, int> expected{{1, 90}, {2, 90}, {3, 46}, {5, 36}, {10, 1}, {15, 1},
                                      {20, 1}, {25, 2}, {50, 1}, {100, 1}, {200, 1}};
    EXPECT_EQ(resultsPaying, expected);
    int wins = 0;
    for (auto& [m, count] : resultsPaying) wins += count;
    EXPECT_EQ(wins, 270);
    EXPECT_EQ(steps, 1033);  // 1.033 steps a spin: 5.165 credits for a stake of 5
}

TEST(PayTable, EachRulePaysItsStepsAndTheMarkedOnesSpoilTheFirstReel) {
    struct Case {
        const char* digits;
        int steps;
        std::int32_t reel1After;  // 999 after the rules that mark it
    } cases[] = {
        // One result for each rule, in the table's order.
        {"777", 200, 999},  // once, not also by 77- or 7--
        {"999", 100, 999},
        {"333", 50, 999},
        {"888", 25, 999},
        {"555", 25, 999},
        {"444", 20, 999},
        {"222", 15, 999},
        {"111", 10, 999},
        {"994", 5, 9},
        {"881", 5, 8},
        {"778", 5, 999},  // by 77-, not also by 7--
        {"552", 5, 5},
        {"440", 3, 4},
        {"336", 3, 3},
        {"229", 3, 2},
        {"115", 3, 1},
        {"007", 3, 999},
        {"070", 2, 0},
        {"711", 1, 7},  // a pair on reels 2 and 3 counts for nothing
        // Results that catch a wrong reading.
        {"000", 3, 999},  // by 00-, not also by 0--
        {"666", 0, 6},
        {"660", 0, 6},
        {"144", 0, 1},
    };
    Game g;
    for (const Case& c : cases) {
        Judged j = judge(g, c.digits);
        EXPECT_EQ(j.steps, c.steps) << c.digits;
        EXPECT_EQ(j.reel1After, c.reel1After) << c.digits;
    }
}

TEST(PayTable, CombinationsAreRebuiltFromTheReelsAtEveryStop) {
    Game g;
    judge(g, "123");
    EXPECT_EQ(Combo3, "123");
    EXPECT_EQ(Combo2, "12");
    judge(g, "456");
    EXPECT_EQ(Combo3, "456");
    EXPECT_EQ(Combo2, "45");
}

TEST(PayTable, PrintedRowsReadAsOnTheMachine) {
    std::vector<std::string> rows;
    for (const PayRule& r : PayTable) rows.push_back(r.printedCombination() + " " + r.printedMultiplier());
    EXPECT_EQ(rows, (std::vector<std::string>{
                        "777 X200", "999 X100", "333 X 50", "888 X 25", "555 X 25", "444 X 20", "222 X 15",
                        "111 X 10", "99- X 5", "88- X 5", "77- X 5", "55- X 5", "44- X 3", "33- X 3",
                        "22- X 3", "11- X 3", "00- X 3", "0-- X 2", "7-- X 1"}));
}

TEST(Credits, TheBalanceHoldsAtTheLimitsOfItsRange) {
    constexpr auto max = std::numeric_limits<std::int32_t>::max();
    constexpr auto min = std::numeric_limits<std::int32_t>::min();
    EXPECT_EQ(AddCredits(0, -5), -5);
    EXPECT_EQ(AddCredits(-5, 5), 0);
    EXPECT_EQ(AddCredits(min + 2, -5), min);
    EXPECT_EQ(AddCredits(max - 2, 5), max);
}

}  // namespace
