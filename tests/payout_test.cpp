// Paying a win out step by step, and the WIN banner, in virtual time.
#include <gtest/gtest.h>

#include "support/play.h"
#include "support/virtual_platform.h"

using testing_support::clickStart;
using testing_support::Game;
using ui::InputEvent;
using ui::Millis;
using namespace avt;

namespace {

// Logs the balance shown, as the player would read it.
struct Watched : Game {
    std::vector<std::string> shown;
    Watched() {
        sound.lengths = {{"coins.wav", 900}, {"in.wav", 200}, {"win.wav", 80}};
    }
    void watch(Millis until) {
        auto logs = testing_support::watchCaptions(*this, {&form->Label4}, until);
        for (const auto& seen : logs[0]) shown.push_back(seen.caption);
    }
};

TEST(Payout, TheBalanceRunsUpInStepsOfFiveEachShownAfterItsSound) {
    Watched g;
    g.fixResult("333");  // pays 50 steps
    g.pressReturn(0);
    g.watch(20000);
    ASSERT_EQ(g.shown.size(), 51u);
    EXPECT_EQ(g.shown.front(), "-5");
    for (std::size_t i = 1; i < g.shown.size(); ++i) EXPECT_EQ(g.shown[i], std::to_string(-5 + 5 * int(i)));
    EXPECT_EQ(Balance, 245);
    EXPECT_EQ(PayoutCount, 50);
    // Each step's sound begins a period after the last, and its new value
    // is on the display only once the sound has ended.
    auto wins = g.sound.timesOf("win.wav");
    ASSERT_EQ(wins.size(), 50u);
    EXPECT_EQ(wins[0], 3000 + 200 + 110);  // a period after the third stop's sound
    for (std::size_t i = 1; i < wins.size(); ++i) EXPECT_EQ(wins[i] - wins[i - 1], 110);
    EXPECT_TRUE(g.form->BitBtn1.enabled());
    EXPECT_TRUE(g.form->BitBtn1.focused());
    EXPECT_FALSE(g.form->Timer8.enabled());
    EXPECT_EQ(g.reels(), "|5|0");  // the multiplier stays until the next spin
}

TEST(Payout, EachStepIsCountedAndCreditedBeforeItsSoundAndShownAfterIt) {
    Game g;
    g.fixResult("994");  // 5 steps
    std::vector<std::string> duringSound;
    g.sound.whilePlaying = [&](const std::string& name) {
        if (name != "win.wav") return;
        duringSound.push_back("step " + std::to_string(PayoutCount) + ": " + std::to_string(Balance) + " shown " +
                              g.form->Label4.caption());
    };
    g.pressReturn(0);
    g.runUntil(10000);
    EXPECT_EQ(duringSound, (std::vector<std::string>{"step 1: 0 shown -5", "step 2: 5 shown 0", "step 3: 10 shown 5",
                                                     "step 4: 15 shown 10", "step 5: 20 shown 15"}));
    EXPECT_EQ(g.form->Label4.caption(), "20");
}

TEST(Payout, AWinOfOneTakesOneTick) {
    Game g;
    g.fixResult("711");
    g.pressReturn(0);
    g.runUntil(3110);
    EXPECT_EQ(Balance, 0);
    EXPECT_EQ(g.sound.timesOf("win.wav"), std::vector<Millis>{3110});
    EXPECT_TRUE(g.form->BitBtn1.enabled());
    EXPECT_TRUE(g.form->BitBtn1.focused());
    EXPECT_FALSE(g.form->Timer8.enabled());
}

TEST(Payout, TheBannerHidesAfterOneSecondWhileThePayoutGoesOn) {
    Game g;
    g.fixResult("222");  // 15 steps: 1650 ms
    g.pressReturn(0);
    g.runUntil(3000);
    EXPECT_TRUE(g.form->Label6.visible());
    g.runUntil(3999);
    EXPECT_TRUE(g.form->Label6.visible());
    g.runUntil(4000);
    EXPECT_FALSE(g.form->Label6.visible());
    EXPECT_FALSE(g.form->Timer7.enabled());
    EXPECT_TRUE(g.form->Timer8.enabled());  // still paying
    g.runUntil(10000);
    EXPECT_EQ(PayoutCount, 15);
}

TEST(Payout, AWinSoundLongerThanAStepStretchesThePayout) {
    Game g;
    g.sound.lengths = {{"win.wav", 300}};
    g.fixResult("111");  // 10 steps
    g.pressReturn(0);
    g.runUntil(20000);
    auto wins = g.sound.timesOf("win.wav");
    ASSERT_EQ(wins.size(), 10u);
    for (std::size_t i = 1; i < wins.size(); ++i) EXPECT_EQ(wins[i] - wins[i - 1], 300);
}

TEST(Payout, UnderLongWinSoundsTheBannerHidesAtTheFirstGapAfterItsSecond) {
    struct Case {
        const char* name;
        Millis win;
        Millis hidden;  // when the banner, shown at 3000, is seen gone
    } cases[] = {
        {"sounds shorter than a step", 80, 4070},  // after the step that began at 3990
        // The step due at 3820 comes first at 4010, then the banner.
        {"sounds longer than a step", 300, 4310},
        {"sounds of a second", 1000, 5110},
    };
    for (const Case& c : cases) {
        Game g;
        g.sound.lengths = {{"win.wav", c.win}};
        g.fixResult("333");  // 50 steps: the payout outlasts the banner
        g.pressReturn(0);
        g.runUntil(3000);
        ASSERT_TRUE(g.form->Label6.visible()) << c.name;
        EXPECT_EQ(testing_support::whenHidden(g, g.form->Label6, 60000), c.hidden) << c.name;
        EXPECT_FALSE(g.form->Timer7.enabled()) << c.name;
        EXPECT_EQ(PayoutCount, 50) << c.name;
    }
}

TEST(Payout, StartCannotBePressedDuringAPayoutButEscStillCloses) {
    Game g;
    g.fixResult("999");  // 100 steps, 11 s
    g.pressReturn(0);
    g.pressReturn(5000);
    clickStart(g, 6000);
    g.pressSpace(7000);
    g.runUntil(8000);
    EXPECT_EQ(g.sound.timesOf("coins.wav").size(), 1u);
    EXPECT_TRUE(g.form->Timer8.enabled());
    g.input(8000, InputEvent::keyDown(ui::Key::Escape, 27));
    g.runUntil(8000);
    EXPECT_TRUE(g.form->closed());
    EXPECT_LT(PayoutCount, 100);  // the rest is lost with the game
}

TEST(Payout, WithShortSoundsASmallWinGivesStartBackBeforeTheBannerHides) {
    Game g;
    g.fixResult("994");  // 5 steps
    g.pressReturn(0);
    g.runUntil(3000 + 5 * 110);
    EXPECT_TRUE(g.form->BitBtn1.enabled());
    EXPECT_TRUE(g.form->Label6.visible());
    // A new spin does not hide the banner: it goes at its own tick.
    g.fixResult("123");
    g.pressReturn(3600);
    g.runUntil(3650);
    EXPECT_EQ(g.reels(), "||5");  // the multiplier stays until the reels' first ticks
    g.runUntil(3999);
    EXPECT_TRUE(g.form->Label6.visible());
    g.runUntil(4000);
    EXPECT_FALSE(g.form->Label6.visible());
    EXPECT_NE(g.reels(), "||5");
}

TEST(Payout, SevenSevenSevenOnTheFirstSpinCountsFromZeroTo995) {
    Watched g;
    g.fixResult("777");
    clickStart(g, 0);
    g.watch(40000);
    ASSERT_EQ(g.shown.size(), 201u);
    EXPECT_EQ(g.shown[0], "-5");
    EXPECT_EQ(g.shown[1], "0");
    EXPECT_EQ(g.shown[2], "5");
    EXPECT_EQ(g.shown.back(), "995");
    EXPECT_EQ(Reel1Value, 999);
    EXPECT_EQ(g.reels(), "2|0|0");
}

}  // namespace
