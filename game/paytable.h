// The machine's pay table: the one place its rules are written down. The
// evaluation, the printed table on the machine's face and the tests all read
// it from here.
#pragma once

#include <array>
#include <string>
#include <string_view>

namespace avt {

struct PayRule {
    enum class Test {
        Combo3Is,     // the three reels read `pattern`
        Combo2Is,     // the first two reels read `pattern`
        Reel1ValueIs  // the first reel shows the single digit `pattern`
    };
    Test test;
    std::string_view pattern;
    int multiplier;         // payout steps of 5 credits
    bool marksReel1Value;   // sets Reel1Value to 999 when it pays

    // The rule as printed on the face: "-" for a reel that does not count.
    std::string printedCombination() const;
    // "X200", "X 50", "X 5": the multiplier as printed beside it.
    std::string printedMultiplier() const;
};

inline constexpr std::array<PayRule, 19> PayTable{{
    {PayRule::Test::Combo3Is, "777", 200, true},
    {PayRule::Test::Combo3Is, "999", 100, true},
    {PayRule::Test::Combo3Is, "333", 50, true},
    {PayRule::Test::Combo3Is, "888", 25, true},
    {PayRule::Test::Combo3Is, "555", 25, true},
    {PayRule::Test::Combo3Is, "444", 20, true},
    {PayRule::Test::Combo3Is, "222", 15, true},
    {PayRule::Test::Combo3Is, "111", 10, true},
    {PayRule::Test::Combo2Is, "99", 5, false},
    {PayRule::Test::Combo2Is, "88", 5, false},
    {PayRule::Test::Combo2Is, "77", 5, true},
    {PayRule::Test::Combo2Is, "55", 5, false},
    {PayRule::Test::Combo2Is, "44", 3, false},
    {PayRule::Test::Combo2Is, "33", 3, false},
    {PayRule::Test::Combo2Is, "22", 3, false},
    {PayRule::Test::Combo2Is, "11", 3, false},
    {PayRule::Test::Combo2Is, "00", 3, true},
    {PayRule::Test::Reel1ValueIs, "0", 2, false},
    {PayRule::Test::Reel1ValueIs, "7", 1, false},
}};

// The multiplier spelled across the three reel windows, right-aligned, one
// digit a window; the windows it does not reach are empty: 50 reads "", "5", "0".
std::array<std::string, 3> ReelWindowTexts(int multiplier);

}  // namespace avt
