// The event loop's rules for timers, input and painting, in virtual time.
#include <gtest/gtest.h>

#include "support/virtual_platform.h"
#include "ui/sdl/sdl_platform.h"
#include "ui/timer.h"

using ui::InputEvent;
using ui::Millis;

namespace {

// A bare window with one button and two timers that log their ticks.
struct Loop : ::testing::Test, testing_support::VirtualApp {
    ui::Form form{app};
    ui::BitBtn button{form};
    ui::Timer fast{form, 100};
    ui::Timer slow{form, 250};
    std::vector<std::pair<std::string, Millis>> ticks;

    Loop() {
        button.setBounds({0, 0, 50, 50});
        fast.onTimer = [this] { ticks.push_back({"fast", platform.clock}); };
        slow.onTimer = [this] { ticks.push_back({"slow", platform.clock}); };
        app.show(form);
    }
    std::vector<Millis> tickTimes(const std::string& name) const {
        std::vector<Millis> t;
        for (auto& [n, at] : ticks)
            if (n == name) t.push_back(at);
        return t;
    }
};

TEST_F(Loop, TimersAreOffUntilTurnedOnAndTickEveryPeriodFromThen) {
    platform.at(1000, InputEvent::of(InputEvent::Type::Exposed));
    app.loop().runUntil(form, 1000);
    EXPECT_TRUE(ticks.empty());
    fast.setEnabled(true);
    app.loop().runUntil(form, 1350);
    EXPECT_EQ(tickTimes("fast"), (std::vector<Millis>{1100, 1200, 1300}));
}

TEST_F(Loop, TurningOnARunningTimerChangesNothing) {
    fast.setEnabled(true);
    app.loop().runUntil(form, 50);
    fast.setEnabled(true);
    app.loop().runUntil(form, 250);
    EXPECT_EQ(tickTimes("fast"), (std::vector<Millis>{100, 200}));
}

TEST_F(Loop, TurningOffStopsTicksAndTurningOnAgainStartsAFullPeriod) {
    fast.setEnabled(true);
    app.loop().runUntil(form, 150);
    fast.setEnabled(false);
    app.loop().runUntil(form, 400);
    fast.setEnabled(true);
    app.loop().runUntil(form, 560);
    EXPECT_EQ(tickTimes("fast"), (std::vector<Millis>{100, 500}));
}

TEST_F(Loop, ABusyThreadGetsOneTickForManyMissedPeriodsAndTheNextIsAFullPeriodLater) {
    sound.lengths["long"] = 350;
    fast.setEnabled(true);
    bool once = false;
    fast.onTimer = [&] {
        ticks.push_back({"fast", platform.clock});
        if (!once) {
            once = true;
            app.playSound("long");  // holds the thread from 100 to 450
        }
    };
    app.loop().runUntil(form, 700);
    // Due at 200, 300 and 400 while busy: one late tick at 450, never early after it.
    EXPECT_EQ(tickTimes("fast"), (std::vector<Millis>{100, 450, 550, 650}));
}

TEST_F(Loop, ATickLateByLessThanAPeriodIsFollowedByAFullPeriod) {
    sound.lengths["short"] = 80;
    slow.onTimer = [&] {
        slow.setEnabled(false);
        app.playSound("short");  // holds the thread from 250 to 330
    };
    fast.setEnabled(true);
    slow.setEnabled(true);
    app.loop().runUntil(form, 650);
    // Due at 300, handled at 330; periods are least spacings from there.
    EXPECT_EQ(tickTimes("fast"), (std::vector<Millis>{100, 200, 330, 430, 530, 630}));
}

// Wakes from a wait for a deadline as a system's sleeps do: now a little
// early, now a little late.
ui::Time jittery(ui::Time deadline) {
    using namespace std::chrono_literals;
    static int n = 0;
    return deadline + (++n % 3 == 0 ? -400us : 300us);
}

TEST_F(Loop, TicksComeAtLeastAPeriodApartNeverEarlyAndLateOnlyByTheWakeUp) {
    using namespace std::chrono_literals;
    std::vector<ui::Time> at;
    fast.onTimer = [&] { at.push_back(platform.now()); };
    platform.wake = jittery;
    fast.setEnabled(true);
    app.loop().runUntil(form, 3100);
    ASSERT_GE(at.size(), 30u);
    ui::Time last{};
    for (std::size_t k = 0; k < at.size(); ++k) {
        const ui::Time spacing = at[k] - last;
        EXPECT_GE(spacing, 100ms) << "tick " << k + 1 << " early";
        // Each is late by no more than the wake-up's own lateness.
        EXPECT_LE(spacing, 100ms + 300us) << "tick " << k + 1 << " late";
        last = at[k];
    }
}

TEST(LoopAtIdealTiming, TicksThirtyTimesInThreeSeconds) {
    testing_support::VirtualApp v;
    ui::Form form{v.app};
    ui::Timer timer{form, 100};
    std::vector<Millis> ticks;
    timer.onTimer = [&] { ticks.push_back(v.platform.clock); };
    v.app.show(form);
    timer.setEnabled(true);
    v.app.loop().runUntil(form, 3000);
    ASSERT_EQ(ticks.size(), 30u);
    EXPECT_EQ(ticks.front(), 100);
    EXPECT_EQ(ticks.back(), 3000);
}

TEST(LoopInTheGame, A777PaysOutIn22SecondsWithShortSounds) {
    for (bool jitter : {false, true}) {
        testing_support::Game g;
        if (jitter) g.platform.wake = jittery;
        g.fixResult("777");
        g.pressSpace(0);
        g.runUntil(30'000);
        const auto stops = g.sound.timesOf("in.wav");
        const auto steps = g.sound.timesOf("win.wav");
        ASSERT_EQ(stops.size(), 3u);
        ASSERT_EQ(steps.size(), 200u);
        // 200 steps of 110 ms from the third stop, each its own tick; a
        // wake-up's lateness of 0.3 ms adds at most 60 ms to the 22 s.
        EXPECT_GE(steps.back() - stops.back(), 22'000) << "jitter " << jitter;
        EXPECT_LE(steps.back() - stops.back(), jitter ? 22'060 : 22'000) << "jitter " << jitter;
    }
}

TEST_F(Loop, TicksThatFallDueTogetherComeInCreationOrder) {
    ui::Timer a{form, 200};
    a.onTimer = [this] { ticks.push_back({"a", platform.clock}); };
    a.setEnabled(true);
    fast.setEnabled(true);
    app.loop().runUntil(form, 200);
    ASSERT_EQ(ticks.size(), 3u);
    EXPECT_EQ(ticks[1].first, "fast");  // created before `a`
    EXPECT_EQ(ticks[2].first, "a");
}

TEST_F(Loop, PendingInputComesBeforeADueTick) {
    fast.setEnabled(true);
    int clicks = 0;
    button.onClick = [&] { ticks.push_back({"click", platform.clock}); ++clicks; };
    sound.lengths["hold"] = 300;
    slow.setEnabled(true);
    slow.onTimer = [&] { app.playSound("hold"); slow.setEnabled(false); };  // busy 250..550
    platform.at(300, InputEvent::keyDown(ui::Key::Return, 13));             // pressed during the sound
    app.loop().runUntil(form, 560);
    ASSERT_EQ(clicks, 1);
    auto click = std::find_if(ticks.begin(), ticks.end(), [](auto& t) { return t.first == "click"; });
    EXPECT_EQ(click->second, 550);  // after the sound, and before the overdue tick
    EXPECT_EQ(std::next(click)->first, "fast");
}

TEST_F(Loop, RepaintsOnlyAfterAHandlerChangedSomething) {
    ui::Label label{form};
    label.setBounds({60, 0, 40, 20});
    app.loop().runUntil(form, 10);
    int before = platform.paints;
    fast.onTimer = [&] { label.setCaption("x"); };
    fast.setEnabled(true);
    app.loop().runUntil(form, 450);
    EXPECT_EQ(platform.paints - before, 1);  // the same caption again changes nothing
}

TEST_F(Loop, AnErrorEscapingAHandlerIsShownUnderTheTitleAndTheLoopGoesOn) {
    app.setTitle("Brimvale  \"777\"");
    fast.onTimer = [&] {
        ticks.push_back({"fast", platform.clock});
        throw std::runtime_error("boom");
    };
    fast.setEnabled(true);
    app.loop().runUntil(form, 250);
    EXPECT_EQ(platform.errors, (std::vector<std::string>{"Brimvale  \"777\": boom", "Brimvale  \"777\": boom"}));
    EXPECT_EQ(tickTimes("fast").size(), 2u);
}

// The SDL platform's own parts, on SDL's display-less driver.
namespace sdl {

using T = InputEvent::Type;

std::string str(const InputEvent& e) {
    switch (e.type) {
    case T::KeyDown: return std::string("down ") + e.ch + (e.repeat ? " again" : "");
    case T::KeyUp: return "up";
    case T::MouseMove: return "move " + std::to_string(e.x) + "," + std::to_string(e.y);
    case T::MouseDown: return "press " + std::to_string(e.x) + "," + std::to_string(e.y);
    case T::CloseRequest: return "close";
    default: return "other";
    }
}

TEST(SdlPlatformInput, HeldKeysAndMotionFoldAndEverythingElseIsKeptInOrder) {
    const InputEvent enter = InputEvent::keyDown(ui::Key::Return, 'e'), again = InputEvent::keyDown(ui::Key::Return, 'e', true);
    const InputEvent space = InputEvent::keyDown(ui::Key::Space, 's'), spaceUp = InputEvent::keyUp(ui::Key::Space);
    auto move = [](int x) { return InputEvent::mouse(T::MouseMove, x, x); };
    struct Case {
        const char* name;
        std::vector<InputEvent> in;
        std::vector<std::string> kept;
    } cases[] = {
        {"a held key: its press and one repeat", {enter, again, again, again}, {"down e", "down e again"}},
        {"repeats alone: the last", {again, again}, {"down e again"}},
        {"distinct presses all stay", {space, spaceUp, space, spaceUp}, {"down s", "up", "down s", "up"}},
        {"another key between repeats", {again, space, again}, {"down e again", "down s", "down e again"}},
        {"motion: the last of each run",
         {move(1), move(2), InputEvent::mouse(T::MouseDown, 2, 2), move(3), move(4)},
         {"move 2,2", "press 2,2", "move 4,4"}},
    };
    for (const Case& c : cases) {
        std::deque<InputEvent> pending;
        for (const InputEvent& e : c.in) ui::SdlPlatform::keep(pending, e);
        std::vector<std::string> kept;
        for (const InputEvent& e : pending) kept.push_back(str(e));
        EXPECT_EQ(kept, c.kept) << c.name;
    }
}

TEST(SdlPlatformInput, AFullQueueStillTakesWhatClosesTheGame) {
    std::deque<InputEvent> pending(ui::SdlPlatform::kMaxPendingInput, InputEvent::keyUp(ui::Key::Space));
    ui::SdlPlatform::keep(pending, InputEvent::keyDown(ui::Key::Space, ' '));
    ui::SdlPlatform::keep(pending, InputEvent::keyDown(ui::Key::Escape, 27));
    ui::SdlPlatform::keep(pending, InputEvent::of(T::CloseRequest));
    ASSERT_EQ(pending.size(), ui::SdlPlatform::kMaxPendingInput + 2);
    EXPECT_EQ(str(pending[pending.size() - 2]), "down \x1b");
    EXPECT_EQ(str(pending.back()), "close");
}

TEST(SdlPlatformClock, CountsFinerThanAMillisecond) {
    ui::FontCache fonts;
    ui::SdlPlatform platform(fonts);
    const ui::Time first = platform.now();
    ui::Time next = first;
    while (next == first) next = platform.now();
    EXPECT_LT(next - first, std::chrono::milliseconds(1));
}

TEST(SdlPlatformWindow, ASurfaceThatCannotBeHadIsAnErrorNotABlackWindow) {
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
    ui::FontCache fonts;
    ui::SdlPlatform platform(fonts);
    platform.openWhile({});
    testing_support::VirtualPlatform unused;
    testing_support::RecordingSoundPlayer sound{unused};
    testing_support::ScriptedRandom random;
    ui::Application app{platform, sound, random, fonts};
    ui::Form form{app};
    ui::BitBtn button{form};
    button.setBounds({0, 0, 40, 30});
    platform.showForm(form, "t");
    platform.present(form, form.takeDirty());  // a surface is there
    // A window too wide for any surface: its pixels would not fit an int.
    SDL_Window* window = SDL_GetWindowFromID(1);
    ASSERT_NE(window, nullptr);
    SDL_SetWindowSize(window, 1 << 29, 30);
    form.invalidateAll();
    EXPECT_THROW(platform.present(form, form.takeDirty()), std::runtime_error);
}

}  // namespace sdl

}  // namespace
