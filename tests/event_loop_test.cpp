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
    // The VirtualApp base is built before these members, so app and its loop exist when each
    // member refers to them. The order counts as well: fast is created before slow, and creation
    // order settles which of two ticks due at the same instant comes first.
    ui::Form form{app};
    ui::BitBtn button{form};
    ui::Timer fast{app.loop(), 100};
    ui::Timer slow{app.loop(), 250};
    // Each entry pairs a name with the virtual time at which its handler ran, so the order of the
    // vector is the order in which the loop called the handlers. Tests add entries of their own,
    // such as "click".
    std::vector<std::pair<std::string, Millis>> ticks;

    // Both timers are left off, so a test gets ticks from just the ones it turns on. A test that
    // sets onTimer itself replaces the logging set here and must push its own entries if it wants
    // them in `ticks`.
    Loop() {
        button.setBounds({0, 0, 50, 50});
        fast.onTimer = [this] { ticks.push_back({"fast", platform.clock}); };
        slow.onTimer = [this] { ticks.push_back({"slow", platform.clock}); };
        app.show(form);
    }
    // Picks out one name's times and keeps their order, so a test can compare one timer's whole
    // history without the entries of the others between them.
    std::vector<Millis> tickTimes(const std::string& name) const {
        std::vector<Millis> t;
        for (auto& [n, at] : ticks)
            if (n == name) t.push_back(at);
        return t;
    }
};

TEST_F(Loop, TimersAreOffUntilTurnedOnAndTickEveryPeriodFromThen) {
    platform.at(1000, InputEvent::of(InputEvent::Type::Exposed));
    // Ten fast periods would fit in this stretch, so an empty log shows that a timer does nothing
    // before it is turned on.
    app.loop().runUntil(form, 1000);
    EXPECT_TRUE(ticks.empty());
    // Turned on at 1000, the timer counts from there: 1100, 1200, 1300. The run stops at 1350,
    // before the tick at 1400.
    fast.setEnabled(true);
    app.loop().runUntil(form, 1350);
    EXPECT_EQ(tickTimes("fast"), (std::vector<Millis>{1100, 1200, 1300}));
}

TEST_F(Loop, TurningOnARunningTimerChangesNothing) {
    fast.setEnabled(true);
    app.loop().runUntil(form, 50);
    // Half a period has gone by. If this call started the period afresh, the ticks would come at
    // 150 and 250; the expected 100 and 200 show that the first count goes on.
    fast.setEnabled(true);
    app.loop().runUntil(form, 250);
    EXPECT_EQ(tickTimes("fast"), (std::vector<Millis>{100, 200}));
}

TEST_F(Loop, TurningOffStopsTicksAndTurningOnAgainStartsAFullPeriod) {
    fast.setEnabled(true);
    app.loop().runUntil(form, 150);
    // The tick due at 200 is dropped with 50 ms of its period left. Turned on again at 400, the
    // timer does not use up that remainder, which would tick at 450, but waits a whole period
    // until 500; the next, at 600, lies past the end of the run.
    fast.setEnabled(false);
    app.loop().runUntil(form, 400);
    fast.setEnabled(true);
    app.loop().runUntil(form, 560);
    EXPECT_EQ(tickTimes("fast"), (std::vector<Millis>{100, 500}));
}

TEST_F(Loop, ABusyThreadGetsOneTickForManyMissedPeriodsAndTheNextIsAFullPeriodLater) {
    sound.lengths["long"] = 350;
    fast.setEnabled(true);
    // Lets the sound play on the first tick alone. Without it each tick would hold the thread for
    // another 350 ms, and the spacing after the late tick could not be seen.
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
    // Turning itself off before the sound leaves slow with a single tick, at 250. The 80 ms then
    // reach past just one due time of fast, the one at 300.
    slow.onTimer = [&] {
        slow.setEnabled(false);
        app.playSound("short");  // holds the thread from 250 to 330
    };
    // Were the ticks held to multiples of 100, the one after 330 would come at 400, a mere 70 ms
    // later. The expected list moves the whole series on by 30 ms instead.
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
    // The count is kept between calls and is not reset between tests, so a test may start at any
    // point of the pattern. Its checks must therefore hold whichever of the three shifts comes
    // first.
    static int n = 0;
    // From a count of zero the first two waits end 0.3 ms late and the third 0.4 ms early, and so
    // on in threes. An early wake-up is the harder case: the loop must not take it for the
    // deadline itself.
    return deadline + (++n % 3 == 0 ? -400us : 300us);
}

TEST_F(Loop, TicksComeAtLeastAPeriodApartNeverEarlyAndLateOnlyByTheWakeUp) {
    using namespace std::chrono_literals;
    // Kept as ui::Time from platform.now(), as the shifts to be seen here are fractions of a
    // millisecond.
    std::vector<ui::Time> at;
    fast.onTimer = [&] { at.push_back(platform.now()); };
    platform.wake = jittery;
    fast.setEnabled(true);
    app.loop().runUntil(form, 3100);
    // If each spacing were the longest allowed, 100.3 ms, thirty ticks would end at 3009 ms,
    // inside the 3100 run. The check also keeps the loop below from passing on an empty list.
    ASSERT_GE(at.size(), 30u);
    // The timer was turned on at virtual time zero, so starting from a zero time holds the first
    // tick to the same two bounds as the rest.
    ui::Time last{};
    for (std::size_t k = 0; k < at.size(); ++k) {
        const ui::Time spacing = at[k] - last;
        EXPECT_GE(spacing, 100ms) << "tick " << k + 1 << " early";
        // Each is late by no more than the wake-up's own lateness.
        EXPECT_LE(spacing, 100ms + 300us) << "tick " << k + 1 << " late";
        last = at[k];
    }
}

// Uses its own app with a single timer, so no other timer wakes the loop. The thirtieth tick falls
// exactly on 3000, which shows that runUntil still handles what is due at its end time.
TEST(LoopAtIdealTiming, TicksThirtyTimesInThreeSeconds) {
    testing_support::VirtualApp v;
    ui::Form form{v.app};
    ui::Timer timer{v.app.loop(), 100};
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
    // Each pass builds a new Game, so both start at time zero with no sounds recorded, and the
    // jitter of the second pass cannot touch the first.
    for (bool jitter : {false, true}) {
        testing_support::Game g;
        if (jitter) g.platform.wake = jittery;
        g.fixResult("777");
        g.pressSpace(0);
        // Leaves 8 seconds beyond the 22 of the pay-out for the reels to spin and stop after the
        // key press at 0.
        g.runUntil(30'000);
        const auto stops = g.sound.timesOf("in.wav");
        const auto steps = g.sound.timesOf("win.wav");
        // These two must end the test on failure: back() below needs a sound in each list, and the
        // bounds hold for exactly 200 steps.
        ASSERT_EQ(stops.size(), 3u);
        ASSERT_EQ(steps.size(), 200u);
        // 200 steps of 110 ms from the third stop, each its own tick; a
        // wake-up's lateness of 0.3 ms adds at most 60 ms to the 22 s.
        EXPECT_GE(steps.back() - stops.back(), 22'000) << "jitter " << jitter;
        // Without jitter both bounds are 22'000, so the pay-out has to take that time to the
        // millisecond; with it, 200 steps may each add 0.3 ms.
        EXPECT_LE(steps.back() - stops.back(), jitter ? 22'060 : 22'000) << "jitter " << jitter;
    }
}

TEST_F(Loop, TicksThatFallDueTogetherComeInCreationOrder) {
    ui::Timer a{app.loop(), 200};
    a.onTimer = [this] { ticks.push_back({"a", platform.clock}); };
    // Turned on before fast although created after it. If the order of turning on settled ties,
    // "a" would come first at 200; ticks[0] is the lone fast tick at 100.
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
    // While this handler runs from 250 to 550, both the Return at 300 and the fast tick due at 300
    // pile up. When it returns the loop has to choose, and the log should read fast 100, fast 200,
    // click 550, fast 550.
    slow.onTimer = [&] { app.playSound("hold"); slow.setEnabled(false); };  // busy 250..550
    platform.at(300, InputEvent::keyDown(ui::Key::Return, 13));             // pressed during the sound
    app.loop().runUntil(form, 560);
    // Ends the test if there was no click, since the search below would then give end(), which
    // must not be dereferenced.
    ASSERT_EQ(clicks, 1);
    auto click = std::find_if(ticks.begin(), ticks.end(), [](auto& t) { return t.first == "click"; });
    EXPECT_EQ(click->second, 550);  // after the sound, and before the overdue tick
    EXPECT_EQ(std::next(click)->first, "fast");
}

TEST_F(Loop, RepaintsOnlyAfterAHandlerChangedSomething) {
    ui::Label label{form};
    label.setBounds({60, 0, 40, 20});
    // Lets the first painting of the form and its new label happen before the count is taken, so
    // that `before` holds it.
    app.loop().runUntil(form, 10);
    int before = platform.paints;
    // Turned on at 10, fast ticks at 110, 210, 310 and 410. Just the first changes the caption, so
    // four handler calls lead to one paint.
    fast.onTimer = [&] { label.setCaption("x"); };
    fast.setEnabled(true);
    app.loop().runUntil(form, 450);
    EXPECT_EQ(platform.paints - before, 1);  // the same caption again changes nothing
}

TEST_F(Loop, AnErrorEscapingAHandlerIsShownUnderTheTitleAndTheLoopGoesOn) {
    app.setTitle("Brimvale  \"777\"");
    fast.onTimer = [&] {
        // Logged before the throw, so the second entry shows that the timer stayed on after its
        // handler failed: ticks at 100 and 200, with one message for each.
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

// Gives an event as short text, so that whole queues can be compared and read in a failure. A key
// press is told by its character and not its key, so Esc and Ctrl+[, both 27, read the same; a
// release does not say which key it was.
std::string str(const InputEvent& e) {
    switch (e.type) {
    case T::KeyDown: return std::string("down ") + e.ch + (e.repeat ? " again" : "");
    case T::KeyUp: return "up";
    case T::MouseMove: return "move " + std::to_string(e.x) + "," + std::to_string(e.y);
    case T::MouseDown: return "press " + std::to_string(e.x) + "," + std::to_string(e.y);
    case T::CloseRequest: return "close";
    case T::FocusLost: return "focus lost";
    case T::FocusGained: return "focus gained";
    default: return "other";
    }
}

// Reads the queue without popping, so the queue is the same afterwards and can be pushed to again.
std::vector<std::string> strs(const ui::InputQueue& q) {
    std::vector<std::string> kept;
    for (const InputEvent& e : q.events()) kept.push_back(str(e));
    return kept;
}

TEST(InputQueue, HeldKeysAndMotionFoldAndEverythingElseIsKeptInOrder) {
    // The characters are marks for str(), 'e' for Return and 's' for Space, so the expected lists
    // stay readable.
    const InputEvent enter = InputEvent::keyDown(ui::Key::Return, 'e'), again = InputEvent::keyDown(ui::Key::Return, 'e', true);
    const InputEvent space = InputEvent::keyDown(ui::Key::Space, 's'), spaceUp = InputEvent::keyUp(ui::Key::Space);
    // One number serves as both coordinates, so move(2) reads "move 2,2". In the last case the
    // press parts two runs: 1 gives way to 2 before it, and 3 to 4 after it.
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
        ui::InputQueue pending;
        for (const InputEvent& e : c.in) pending.push(e);
        EXPECT_EQ(strs(pending), c.kept) << c.name;
    }
}

// A queue filled to its bound with key releases, then what follows.
TEST(InputQueue, PastItsBoundTakesOnlyTheFirstEscAndCloseAndTheFocusLastChange) {
    // Two different keys with the same character: the queue is expected to go by the 27, so
    // whichever comes first takes the one place for Esc past the bound.
    const InputEvent esc = InputEvent::keyDown(ui::Key::Escape, 27), ctrlBracket = InputEvent::keyDown(ui::Key::Other, 27);
    const InputEvent space = InputEvent::keyDown(ui::Key::Space, ' '), close = InputEvent::of(T::CloseRequest);
    // The cases show how focus is kept past the bound: a loss takes the place of the changes kept
    // before it, while a gain after a loss stays beside it. So at most two focus events are held
    // there.
    const InputEvent lost = InputEvent::of(T::FocusLost), gained = InputEvent::of(T::FocusGained);
    struct Case {
        const char* name;
        std::vector<InputEvent> in;
        std::vector<std::string> tail;  // what was kept past the bound
    } cases[] = {
        {"an ordinary key is dropped", {space}, {}},
        {"Esc and the close are kept", {space, esc, close}, {"down \x1b", "close"}},
        {"Ctrl+[ is Esc", {ctrlBracket, esc}, {"down \x1b"}},
        {"only the first of each", {esc, close, esc, close, esc}, {"down \x1b", "close"}},
        {"focus: lost, then gained", {lost, gained, gained}, {"focus lost", "focus gained"}},
        {"focus: lost, gained, lost", {lost, gained, lost}, {"focus lost"}},
        {"focus: gained, then lost", {gained, lost}, {"focus lost"}},
    };
    for (const Case& c : cases) {
        ui::InputQueue pending;
        // Releases do not fold, even when alike, so kMax of them fill the queue exactly and
        // whatever is kept later stands behind them.
        for (std::size_t i = 0; i < ui::InputQueue::kMax; ++i) pending.push(InputEvent::keyUp(ui::Key::Space));
        for (const InputEvent& e : c.in) pending.push(e);
        std::vector<std::string> all = strs(pending);
        // The tail below starts at begin() + kMax, which is a valid position only if at least that
        // many events are there.
        ASSERT_GE(all.size(), ui::InputQueue::kMax) << c.name;
        EXPECT_EQ(std::vector<std::string>(all.begin() + ui::InputQueue::kMax, all.end()), c.tail) << c.name;
    }
}

// Millions of Esc presses between other keys, and the focus coming and
// going, while a sound holds the loop: the queue stays at its bound, and
// once the first Esc has been handed out the next one still comes.
TEST(InputQueue, AFloodOfEscAndFocusStaysBounded) {
    ui::InputQueue pending;
    std::size_t most = 0;
    for (int i = 0; i < 2'000'000; ++i) {
        pending.push(InputEvent::keyDown(ui::Key::Escape, 27));
        pending.push(InputEvent::keyDown(ui::Key::Space, ' '));
        pending.push(InputEvent::of(i % 2 ? T::FocusLost : T::FocusGained));
        pending.push(InputEvent::of(T::CloseRequest));
        most = std::max(most, pending.events().size());
    }
    // The four beyond the bound are one Esc, one close and two focus changes, a loss and the gain
    // after it.
    EXPECT_LE(most, ui::InputQueue::kMax + 4);
    // Drained and full again, it takes Esc again.
    while (pending.pop()) {
    }
    // The queue must be full for this to mean anything: below its bound it would take an Esc like
    // other keys. Here the Esc gets in just because the earlier one, now popped, no longer counts.
    for (std::size_t i = 0; i < ui::InputQueue::kMax; ++i) pending.push(InputEvent::keyUp(ui::Key::Space));
    pending.push(InputEvent::keyDown(ui::Key::Escape, 27));
    EXPECT_EQ(str(pending.events().back()), "down \x1b");
}

// Keys as the design's system gives them: FormKeyPress sees Esc's 27 for
// Ctrl+[ too, and START takes Enter only without Shift, Ctrl or Alt, AltGr
// being Ctrl+Alt there.
TEST(SdlPlatformInput, KeysAsTheDesignsSystemGivesThem) {
    struct Case {
        const char* name;
        int sym;
        bool shift, ctrl, alt, altGr;
        // Zero stands for no character. Ctrl takes 64 from the ASCII code: '[' is 91 and gives 27,
        // ']' is 93 and gives 29, 'C' is 67 and gives 3.
        char ch;
        bool plain;  // no Ctrl nor Alt
    } cases[] = {
        {"Esc", SDLK_ESCAPE, false, false, false, false, 27, true},
        {"Ctrl+[", SDLK_LEFTBRACKET, false, true, false, false, 27, false},
        {"Ctrl+]", SDLK_RIGHTBRACKET, false, true, false, false, 29, false},
        {"Ctrl+letter", SDLK_c, false, true, false, false, 3, false},
        {"Ctrl+Shift+letter", SDLK_c, true, true, false, false, 3, false},
        {"Ctrl+Shift+[ makes nothing", SDLK_LEFTBRACKET, true, true, false, false, 0, false},
        {"[ alone", SDLK_LEFTBRACKET, false, false, false, false, '[', true},
        {"Ctrl+Alt+[ is not Esc", SDLK_LEFTBRACKET, false, true, true, false, 0, false},
        {"AltGr+[ is not Esc", SDLK_LEFTBRACKET, false, false, false, true, 0, false},
        {"Enter", SDLK_RETURN, false, false, false, false, 13, true},
        {"keypad Enter", SDLK_KP_ENTER, false, false, false, false, 13, true},
        {"Ctrl+Enter", SDLK_RETURN, false, true, false, false, 10, false},
        {"AltGr+Enter", SDLK_RETURN, false, false, false, true, 13, false},
        {"Alt+letter makes nothing", SDLK_c, false, false, true, false, 0, false},
        {"Space", SDLK_SPACE, false, false, false, false, ' ', true},
    };
    for (const Case& c : cases) {
        ui::os::KeyEvent k;
        k.sdlKey = c.sym;
        k.shift = c.shift, k.ctrl = c.ctrl, k.alt = c.alt, k.altGr = c.altGr;
        const InputEvent e = ui::SdlPlatform::keyEvent(k);
        // Compared as numbers, so a failure prints 27 or 0 and not a character that cannot be
        // seen.
        EXPECT_EQ(static_cast<int>(e.ch), static_cast<int>(c.ch)) << c.name;
        // For AltGr the test sets altGr alone, yet expects the event to carry Ctrl or Alt, so a
        // handler that checks those two need not know of AltGr.
        EXPECT_EQ(!e.ctrl && !e.alt, c.plain) << c.name;
    }
}

TEST(SdlPlatformClock, CountsFinerThanAMillisecond) {
    ui::FontCache fonts;
    ui::SdlPlatform platform(fonts);
    const ui::Time first = platform.now();
    // Reads until the value changes, so the difference is one step of the clock as seen from here.
    // A clock counting whole milliseconds would step by at least 1 ms and fail the strict
    // comparison.
    ui::Time next = first;
    while (next == first) next = platform.now();
    EXPECT_LT(next - first, std::chrono::milliseconds(1));
}

TEST(SdlPlatformWindow, ASurfaceThatCannotBeHadIsAnErrorNotABlackWindow) {
    // Has to come before the platform starts SDL's video, as the driver is chosen then; the dummy
    // one needs no display.
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
    ui::FontCache fonts;
    ui::SdlPlatform platform(fonts);
    platform.openWhile({});
    // The recording player needs a virtual platform to be built on. It takes no part in the
    // drawing, which goes through the SDL platform.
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
    // 1 << 29 is 536,870,912 pixels; at 4 bytes each, one row takes 2,147,483,648 bytes, one more
    // than the largest 32-bit int.
    SDL_SetWindowSize(window, 1 << 29, 30);
    // The first present took the dirty area, so the form is marked again to give the second
    // something to draw. As the first went through, the new width is what makes this one throw.
    form.invalidateAll();
    EXPECT_THROW(platform.present(form, form.takeDirty()), std::runtime_error);
}

// The window opens centred on the display, halves rounded down, and on a
// display narrower or lower than itself at the display's left or top edge,
// not past it: the part of it that cannot be seen is on the right or below.
TEST(SdlPlatformWindow, OpensCentredAndNeverLeftOfOrAboveTheDisplay) {
    struct Case {
        const char* name;
        ui::Rect display;
        int left, top;
    } cases[] = {
        {"larger", {0, 0, 1280, 1024}, 206, 171},
        {"a pixel larger each way", {0, 0, 868, 682}, 0, 0},
        {"its own size", {0, 0, 867, 681}, 0, 0},
        {"narrower", {0, 0, 800, 1024}, 0, 171},
        {"lower", {0, 0, 1280, 600}, 206, 0},
        {"smaller", {0, 0, 640, 480}, 0, 0},
        {"a second display, larger", {1280, 0, 1920, 1080}, 1280 + 526, 199},
        {"a second display, smaller", {1280, 200, 640, 480}, 1280, 200},
    };
    for (const Case& c : cases) {
        const ui::Rect at = ui::SdlPlatform::centredOn(c.display, 867, 681);
        EXPECT_EQ(at.x, c.left) << c.name;
        EXPECT_EQ(at.y, c.top) << c.name;
        EXPECT_EQ(at.w, 867) << c.name;
        EXPECT_EQ(at.h, 681) << c.name;
    }
}

}  // namespace sdl

}  // namespace
