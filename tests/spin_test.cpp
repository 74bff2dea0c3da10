// One spin of the real game on the real event loop, in virtual time.
#include <gtest/gtest.h>

#include <array>
#include <utility>

#include "support/play.h"
#include "support/virtual_platform.h"

using testing_support::clickStart;
using testing_support::Game;
using ui::InputEvent;
using ui::Millis;
using namespace avt;

namespace {

using Times = std::vector<Millis>;

TEST(Start, TheGameOpensWithSevensABalanceOfZeroAndAFocusedStart) {
    Game g;
    EXPECT_EQ(g.platform.shownTitle, "Brimvale  \"777\"");
    EXPECT_EQ(g.random.seeds, 1);
    EXPECT_EQ(g.reels(), "7|7|7");
    EXPECT_EQ(g.form->Label4.caption(), "0");
    EXPECT_FALSE(g.form->Label6.visible());
    EXPECT_TRUE(g.form->BitBtn1.focused());
    // 10 is no digit: no spin has drawn yet.
    EXPECT_EQ(Reel1Value, 10);
    EXPECT_EQ(Reel2Value, 10);
    EXPECT_EQ(Reel3Value, 10);
    EXPECT_EQ(Balance, 0);
    EXPECT_EQ(PayoutTarget, 0);
    EXPECT_EQ(PayoutCount, 0);
    EXPECT_EQ(g.form->clientRect(), (ui::Rect{0, 0, 867, 681}));
}

TEST(Spin, ReelsStopAtTwoTwoAndAHalfAndThreeSecondsEachWithASound) {
    Game g;
    g.fixResult("123");
    g.pressReturn(1000);
    g.runUntil(1000);
    EXPECT_EQ(Balance, -5);
    EXPECT_EQ(g.form->Label4.caption(), "-5");
    EXPECT_FALSE(g.form->BitBtn1.enabled());
    g.runUntil(10000);
    EXPECT_EQ(g.sound.timesOf("coins.wav"), Times{1000});
    EXPECT_EQ(g.sound.timesOf("in.wav"), (Times{3000, 3500, 4000}));
    EXPECT_EQ(g.reels(), "1|2|3");
    EXPECT_EQ(Combo3, "123");
    EXPECT_EQ(Combo2, "12");
    EXPECT_TRUE(g.form->BitBtn1.enabled());
    EXPECT_TRUE(g.form->BitBtn1.focused());
    for (ui::Timer* t : {&g.form->Timer1, &g.form->Timer2, &g.form->Timer3, &g.form->Timer4, &g.form->Timer5,
                         &g.form->Timer6, &g.form->Timer7, &g.form->Timer8})
        EXPECT_FALSE(t->enabled());
}

TEST(Spin, TheStakeIsShownBeforeTheCoinsDropAndStartIsDisabledAfterThem) {
    Game g;
    g.fixResult("711");  // one step, so the second START finds a paid win
    struct During {
        std::string shown;
        bool startEnabled;
        int timersOn;
        std::int32_t target, count;
    };
    std::vector<During> during;
    g.sound.whilePlaying = [&](const std::string& name) {
        if (name != "coins.wav") return;
        auto& f = *g.form;
        int on = 0;
        for (ui::Timer* t : {&f.Timer1, &f.Timer2, &f.Timer3, &f.Timer4, &f.Timer5, &f.Timer6}) on += t->enabled();
        during.push_back({f.Label4.caption(), f.BitBtn1.enabled(), on, PayoutTarget, PayoutCount});
    };
    g.pressReturn(0);
    g.runUntil(5000);
    g.pressReturn(5000);
    g.runUntil(5000);
    ASSERT_EQ(during.size(), 2u);
    EXPECT_EQ(during[0].shown, "-5");
    EXPECT_EQ(during[1].shown, "-5");  // -5, +5 for the win, -5
    for (const During& d : during) {
        EXPECT_TRUE(d.startEnabled);
        EXPECT_EQ(d.timersOn, 6);
    }
    // The last win's steps are cleared only once the coins have dropped.
    EXPECT_EQ(during[1].target, 1);
    EXPECT_EQ(during[1].count, 1);
    EXPECT_EQ(PayoutTarget, 0);
    EXPECT_EQ(PayoutCount, 0);
    EXPECT_FALSE(g.form->BitBtn1.enabled());
}

TEST(Spin, EachReelChangesOncePerTenthOfASecondUntilItStops) {
    Game g;
    auto& f = *g.form;
    // Each reel draws its own two digits in turn, so every tick shows as a
    // change of its window, and the three land on a result that wins
    // nothing: the windows keep what the reels drew.
    int drawing = -1;
    std::array<int, 3> draws{};
    for (auto [timer, reel] : {std::pair{&f.Timer1, 0}, {&f.Timer3, 1}, {&f.Timer5, 2}})
        timer->onTimer = [&drawing, n = reel, tick = timer->onTimer] {  // clang 14 captures no binding
            drawing = n;
            tick();
            drawing = -1;
        };
    g.random.next = [&](int range) {
        EXPECT_EQ(range, 10);
        EXPECT_NE(drawing, -1) << "a draw outside a spin tick";
        std::size_t r = drawing < 0 ? 0 : std::size_t(drawing);
        return int(1 + 2 * r) + draws[r]++ % 2;  // reel 1 draws 1 and 2, reel 2 3 and 4, reel 3 5 and 6
    };
    g.pressReturn(0);
    auto seen = testing_support::watchCaptions(g, {&f.Label1, &f.Label2, &f.Label3}, 5000);
    struct Reel {
        std::size_t fewest;
        Millis stop;
    } reels[] = {{19, 2000}, {24, 2500}, {29, 3000}};
    for (std::size_t r = 0; r < 3; ++r) {
        const auto& changes = seen[r];
        // One more where the tick due with the stop comes first.
        EXPECT_GE(changes.size(), reels[r].fewest) << "reel " << r + 1;
        EXPECT_LE(changes.size(), reels[r].fewest + 1) << "reel " << r + 1;
        for (std::size_t i = 0; i < changes.size(); ++i) {
            EXPECT_EQ(changes[i].at, Millis(100 * (i + 1))) << "reel " << r + 1 << " change " << i;
            EXPECT_EQ(changes[i].caption.size(), 1u) << "reel " << r + 1;
        }
        if (!changes.empty()) {
            EXPECT_LE(changes.back().at, reels[r].stop) << "reel " << r + 1;
        }
    }
    EXPECT_EQ(PayoutTarget, 0);
}

TEST(Spin, SoundsHoldUpEveryTickAndLongOnesDelayTheStops) {
    struct Case {
        const char* name;
        Millis coins, in;
        Times stops;
    } cases[] = {
        {"instant sounds", 0, 0, {2000, 2500, 3000}},
        {"ordinary sounds", 900, 200, {2000, 2500, 3000}},
        {"coins over 2 s delays reel 1", 2300, 0, {2300, 2500, 3000}},
        {"in over 0.5 s delays the next stop", 0, 700, {2000, 2700, 3400}},
    };
    for (const Case& c : cases) {
        Game g;
        g.sound.lengths = {{"coins.wav", c.coins}, {"in.wav", c.in}};
        std::vector<Millis> tickTimes;
        g.random.next = [&](int) {
            tickTimes.push_back(g.platform.clock);
            return 1;
        };
        g.pressReturn(0);
        g.runUntil(10000);
        EXPECT_EQ(g.sound.timesOf("in.wav"), c.stops) << c.name;
        // No tick is handled while a sound plays.
        for (const auto& play : g.sound.plays) {
            Millis end = play.at + g.sound.lengths[play.name];
            for (Millis t : tickTimes) EXPECT_FALSE(t > play.at && t < end) << c.name << " tick at " << t;
        }
        EXPECT_GE(tickTimes.front(), c.coins) << c.name;  // the reels first change when the coins have dropped
    }
}

TEST(Spin, AStoppedReelKeepsItsDigitUntilTheNextStart) {
    Game g;
    g.fixResult("356");
    g.pressReturn(0);
    g.runUntil(2200);
    EXPECT_EQ(g.form->Label1.caption(), "3");
    EXPECT_EQ(Reel1Value, 3);
    g.runUntil(2999);
    EXPECT_EQ(g.form->Label1.caption(), "3");
    EXPECT_EQ(g.form->Label2.caption(), "5");
}

TEST(Keys, StartWorksByMouseSpaceAndEnterAndNotWhileSpinning) {
    struct Case {
        const char* name;
        std::function<void(Game&, Millis)> press;
    } cases[] = {
        {"mouse", [](Game& g, Millis t) { clickStart(g, t); }},
        {"space", [](Game& g, Millis t) { g.pressSpace(t); }},
        {"enter", [](Game& g, Millis t) { g.pressReturn(t); }},
    };
    for (const Case& c : cases) {
        Game g;
        g.fixResult("123");
        c.press(g, 100);
        c.press(g, 1500);  // spinning: START is disabled
        g.runUntil(5000);
        EXPECT_EQ(g.sound.timesOf("coins.wav"), Times{100}) << c.name;
        EXPECT_EQ(Balance, -5) << c.name;
        c.press(g, 5000);
        g.runUntil(5000);
        EXPECT_EQ(Balance, -10) << c.name;
    }
}

TEST(Keys, EnterHeldDownStartsTheNextSpinAsSoonAsStartIsBack) {
    Game g;
    g.fixResult("123");
    for (Millis t = 0; t < 7000; t += 33) g.input(t, InputEvent::keyDown(ui::Key::Return, 13, t > 0));
    g.runUntil(7000);
    Times coins = g.sound.timesOf("coins.wav");
    ASSERT_EQ(coins.size(), 3u);
    EXPECT_EQ(coins[0], 0);
    // The first repeat after the third stop gives START back, not before.
    EXPECT_GE(coins[1], 3000);
    EXPECT_LT(coins[1], 3000 + 33);
}

TEST(Keys, EscClosesTheGameInEveryState) {
    struct Case {
        const char* name;
        std::string result;
        Millis at;
    } cases[] = {
        {"idle", "123", 0},
        {"spinning", "123", 1500},
        {"during the coin sound", "123", 100},
        {"paying out", "777", 4000},
    };
    for (const Case& c : cases) {
        Game g;
        g.sound.lengths = {{"coins.wav", 500}};
        g.fixResult(c.result);
        if (c.at > 0) g.pressReturn(0);
        g.input(c.at, InputEvent::keyDown(ui::Key::Escape, 27));
        g.runUntil(30000);
        EXPECT_TRUE(g.form->closed()) << c.name;
        // A key pressed during a sound takes effect once the sound has ended.
        EXPECT_GE(g.platform.clock, std::max<Millis>(c.at, c.at > 0 ? 500 : 0)) << c.name;
    }
}

// Two million Esc presses between two million other keys, and as many
// closes, while a 59 s sound holds the game: what is kept stays bounded, and
// the first Esc closes the game once the sound has ended.
TEST(Keys, AFloodOfEscDuringASoundIsBoundedAndTheFirstCloses) {
    Game g;
    g.sound.lengths = {{"coins.wav", 59000}};
    std::size_t most = 0;
    g.sound.whilePlaying = [&g, &most](const std::string& name) {
        if (name != "coins.wav") return;
        for (int i = 0; i < 2'000'000; ++i) {
            g.platform.arrived.push(InputEvent::keyDown(ui::Key::Escape, 27));
            g.platform.arrived.push(InputEvent::keyDown(ui::Key::Other, 'q'));
            g.platform.arrived.push(InputEvent::of(InputEvent::Type::CloseRequest));
            most = std::max(most, g.platform.arrived.events().size());
        }
    };
    g.pressReturn(0);
    g.runUntil(60000);
    EXPECT_TRUE(g.form->closed());
    EXPECT_EQ(g.platform.clock, 59000);
    EXPECT_LE(most, ui::InputQueue::kMax + 2);
}

TEST(Keys, TheWindowManagersCloseEndsTheGame) {
    Game g;
    g.input(10, InputEvent::of(InputEvent::Type::CloseRequest));
    g.runUntil(100);
    EXPECT_TRUE(g.form->closed());
}

TEST(Keys, OtherKeysDoNothing) {
    Game g;
    g.input(10, InputEvent::keyDown(ui::Key::Other, 'q'));
    g.input(20, InputEvent::keyDown(ui::Key::Other, 'x'));
    g.runUntil(100);
    EXPECT_FALSE(g.form->closed());
    EXPECT_TRUE(g.sound.plays.empty());
}

}  // namespace
