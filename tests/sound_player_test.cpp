// The real sound player and the real game on a virtual device in virtual
// time: the idle close and the reopen, a device in another format, a device
// that vanishes, stalls or fails, and sounds that cannot be played at all.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <new>

#include "support/alert_sound.h"
#include "support/temp_dir.h"
#include "support/virtual_audio.h"
#include "support/virtual_platform.h"
#include "ui/sdl/sound.h"

namespace fs = std::filesystem;
using testing_support::VirtualAudioOutput;
using ui::Millis;
using Played = ui::FileSoundPlayer::Played;

namespace {

using testing_support::TempDir;

// A mono 16-bit wave at 8 kHz of the given length.
void writeWave(const fs::path& p, int millis) {
    const std::uint32_t frames = 8 * static_cast<std::uint32_t>(millis), bytes = 2 * frames;
    std::ofstream out(p, std::ios::binary);
    auto put = [&](std::uint32_t x, int n) {
        for (int i = 0; i < n; ++i) out.put(static_cast<char>(x >> (8 * i)));
    };
    out << "RIFF";
    put(36 + bytes, 4);
    out << "WAVEfmt ";
    put(16, 4), put(1, 2), put(1, 2), put(8000, 4), put(16000, 4), put(2, 2), put(16, 2);
    out << "data";
    put(bytes, 4);
    for (std::uint32_t i = 0; i < frames; ++i) put((i * 300) & 0x3FFF, 2);
}

constexpr Millis kStart = 1000;

// The game with the real player on a virtual device. "coins.wav" lasts
// `coins` ms (none: missing), "in.wav" 200 ms; the result is never a win.
struct SoundGame {
    TempDir dir, theme;
    testing_support::AlertSound alert{theme.path};
    testing_support::VirtualPlatform platform;
    VirtualAudioOutput output{platform};
    ui::FileSoundPlayer player{{dir.path}, output};
    testing_support::ScriptedRandom random;
    ui::FontCache fonts;
    ui::Application app{platform, player, random, fonts};
    std::unique_ptr<avt::TForm1> form;
    std::vector<Millis> draws;  // the moments of the reels' draws

    explicit SoundGame(int coins = 900) {
        if (coins > 0) writeWave(dir.path / "coins.wav", coins);
        writeWave(dir.path / "in.wav", 200);
        // The system's alert: a bell of 250 ms.
        writeWave(alert.file(), 250);
        avt::Balance = avt::PayoutTarget = avt::PayoutCount = 0;
        random.next = [this](int) {
            draws.push_back(platform.clock);
            return form->Timer1.enabled() ? 1 : form->Timer3.enabled() ? 2 : 3;
        };
        form = std::make_unique<avt::TForm1>(app);
        app.show(*form);
    }

    void runUntil(Millis t) { app.loop().runUntil(*form, t); }
    void start(Millis t) {
        platform.at(t, ui::InputEvent::keyDown(ui::Key::Space, ' '));
        platform.at(t, ui::InputEvent::keyUp(ui::Key::Space));
    }
    // The first draw after `t`: when the sound START played has ended.
    Millis firstDrawAfter(Millis t) const {
        for (Millis d : draws)
            if (d >= t) return d;
        return -1;
    }
    // The sounds queued from `t` on, as their lengths in ms.
    std::vector<Millis> heardFrom(Millis t) const {
        std::vector<Millis> v;
        for (const auto& s : output.sounds)
            if (s.at >= t) v.push_back(s.playedMillis());
        return v;
    }
};

const ui::DeviceFormat kCd{44100, 0x8010, 2};
const ui::DeviceFormat kFloatMono{48000, 0x8120, 1};  // AUDIO_F32LSB

TEST(IdleDevice, ClosesAfterAQuietSecondAndTheNextSoundOpensItAgain) {
    SoundGame g;
    g.start(kStart);
    g.runUntil(kStart + 4000);
    ASSERT_EQ(g.output.sounds.size(), 4u);
    // Over a second from the coins to the first stop, but the reels' timers
    // run: the device stays open for the spin.
    EXPECT_EQ(g.output.opens, 1);
    // The last sound ends once the device's buffer of 6 ms has played too.
    const Millis lastEnd = g.output.sounds.back().at + 200 + 6;
    g.runUntil(lastEnd + 900);
    EXPECT_TRUE(g.output.isOpen()) << "closed before a quiet second";
    g.runUntil(lastEnd + 3000);
    EXPECT_FALSE(g.output.isOpen());
    // The loop woke for the close, as it does for a timer.
    EXPECT_EQ(g.output.closeTimes, std::vector<Millis>{lastEnd + 1000});
    // The loop has nothing left to wake for.
    EXPECT_FALSE(g.player.nextDeadline());

    const Millis again = 20000;
    g.start(again);
    g.runUntil(again + 4000);
    EXPECT_EQ(g.output.opens, 2);
    EXPECT_EQ(g.heardFrom(again), (std::vector<Millis>{900, 200, 200, 200}));
    EXPECT_GE(g.firstDrawAfter(again), again + 900) << "the second coins' sound did not hold the game up";
}

TEST(IdleDevice, AReopenInAnotherFormatPlaysEverySoundAtItsLength) {
    if (!testing_support::kSystemHasAlertSound) GTEST_SKIP() << "no alert sound to play in a missing sound's place";
    SoundGame g(0);  // no coins.wav: the bell plays in its place
    g.output.formats = {kCd, kFloatMono};
    g.start(kStart);
    g.runUntil(15000);
    g.start(20000);
    g.runUntil(25000);
    ASSERT_EQ(g.output.opens, 2);
    ASSERT_EQ(g.output.sounds.size(), 8u);
    for (std::size_t i = 0; i < g.output.sounds.size(); ++i) {
        const auto& s = g.output.sounds[i];
        EXPECT_EQ(s.format, i < 4 ? kCd : kFloatMono) << i;
        EXPECT_EQ(s.millis(), i % 4 == 0 ? 250 : 200) << i;
        EXPECT_EQ(s.played, s.bytes) << i;
    }
}

// The spin's rhythm whatever the device does: START's sound holds the reels
// for its length, and the third stop's sound ends 3200 ms after START.
void expectRhythm(SoundGame& g, Millis start, Millis coins) {
    EXPECT_GE(g.firstDrawAfter(start), start + coins);
    EXPECT_LE(g.firstDrawAfter(start), start + coins + 110);
    // The run cannot stop inside the last stop's handler: the clock then
    // stands where its sound ended.
    g.runUntil(start + 3100);
    EXPECT_TRUE(g.form->BitBtn1.enabled());
    EXPECT_GE(g.platform.clock, start + 3200) << "the last stop's sound was cut short";
    EXPECT_LE(g.platform.clock, start + 3230) << "the spin ran late";
    EXPECT_TRUE(g.platform.errors.empty());
}

TEST(LostDevice, TheGameKeepsItsRhythmAndPlaysOnTheNextDeviceOrInSilence) {
    struct Case {
        const char* what;
        Millis removedAfter;  // START
        std::vector<std::optional<ui::DeviceFormat>> formats;
        std::vector<Millis> heard;  // from START on
    } cases[] = {
        {"removed while the coins play", 300, {kCd, kCd}, {300, 200, 200, 200}},
        {"removed between two sounds", 1500, {kCd, kCd}, {900, 200, 200, 200}},
        {"removed, and another in another format", 1500, {kCd, kFloatMono}, {900, 200, 200, 200}},
        {"removed while the coins play, and none left", 300, {kCd, std::nullopt}, {300}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SoundGame g;
        g.output.formats.assign(c.formats.begin(), c.formats.end());
        g.output.removedAt = kStart + c.removedAfter;
        g.start(kStart);
        g.runUntil(kStart + 100);
        expectRhythm(g, kStart, 900);
        EXPECT_EQ(g.output.opens, 2);
        EXPECT_EQ(g.heardFrom(kStart), c.heard);
    }
}

TEST(LostDevice, NoDeviceAtAllStillGivesEverySoundItsTime) {
    SoundGame g;
    g.output.formats = {std::nullopt};
    g.start(kStart);
    g.runUntil(kStart + 100);
    expectRhythm(g, kStart, 900);
    EXPECT_EQ(g.output.opens, 1) << "a missing device is looked for at every sound";
    EXPECT_EQ(g.player.lastPlayed(), Played::File);
}

TEST(LostDevice, ADeviceSlowToOpenCostsNoMoreThanTheSoundAndIsTakenWhenThere) {
    struct Case {
        const char* what;
        Millis readyAfter;  // START
        std::vector<Millis> heard;
    } cases[] = {
        {"there within the wait", 300, {900, 200, 200, 200}},
        {"there after the coins' sound", 700, {200, 200, 200}},
        {"there only after the spin", 60000, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SoundGame g;
        g.output.readyAt = kStart + c.readyAfter;
        g.start(kStart);
        g.runUntil(kStart + 100);
        expectRhythm(g, kStart, c.readyAfter < g.output.openWait ? c.readyAfter + 900 : 900);
        EXPECT_EQ(g.heardFrom(kStart), c.heard);
    }
}

TEST(FastDevice, ASoundHoldsTheGameForItsLengthHoweverFastTheDeviceTakesIt) {
    for (unsigned pace : {2u, 1000u}) {
        SCOPED_TRACE(pace);
        SoundGame g;
        g.output.pace = pace;
        g.start(kStart);
        g.runUntil(kStart + 100);
        expectRhythm(g, kStart, 900);
    }
}

TEST(AlertOff, ASoundThatCannotPlayThenGivesNothingAndTakesNoTime) {
    if (!testing_support::kSystemHasAlertSound) GTEST_SKIP() << "no alert sound to turn off";
    SoundGame g(0);  // no coins.wav
    g.alert.turnOff();
    g.start(kStart);
    g.runUntil(kStart);
    EXPECT_EQ(g.player.lastPlayed(), Played::Off);
    EXPECT_TRUE(g.heardFrom(kStart).empty());
    EXPECT_EQ(g.platform.clock, kStart) << "the coins' sound took time";
    g.runUntil(kStart + 4000);
    EXPECT_EQ(g.heardFrom(kStart), (std::vector<Millis>{200, 200, 200})) << "the other sounds play on";
}

TEST(FailingSound, AFailureToPlayFallsBackAndNeverEscapesTheHandler) {
    if (!testing_support::kSystemHasAlertSound) GTEST_SKIP() << "no alert sound to fall back on";
    struct Case {
        const char* what;
        int failures;  // of the queue calls, from the first
        bool throws;
        Played played;
        Millis heard;
    } cases[] = {
        {"the device refuses the sound", 1, false, Played::File, 0},
        {"the sound runs out of memory", 1, true, Played::Alert, 250},
        {"the sound and the alert run out of memory", 2, true, Played::Tone, 150},
        {"everything runs out of memory", 1000, true, Played::Silence, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SoundGame g;
        g.output.startsFirst = false;  // each queue the player's own
        int calls = 0;
        g.output.onQueue = [&] {
            if (++calls > c.failures || g.platform.clock > kStart) return true;
            if (c.throws) throw std::bad_alloc();
            return false;
        };
        g.start(kStart);
        g.runUntil(kStart);
        EXPECT_FALSE(g.form->BitBtn1.enabled()) << "the click's handler did not end";
        EXPECT_EQ(avt::Balance, -5);
        EXPECT_EQ(g.player.lastPlayed(), c.played);
        ASSERT_EQ(g.heardFrom(kStart).empty(), c.heard == 0);
        if (c.heard) {
            EXPECT_EQ(g.heardFrom(kStart).front(), c.heard);
        }
        // What plays in its place holds the game up for its length; silence for the coins'.
        g.runUntil(kStart + 1500);
        EXPECT_GE(g.firstDrawAfter(kStart), kStart + (c.heard ? c.heard : 900));
        EXPECT_TRUE(g.platform.errors.empty());
    }
}

TEST(StalledDevice, AStopDelaysTheSoundAndADeadDeviceIsGivenUp) {
    {
        SCOPED_TRACE("the process stopped at 0.5 s and continued at 3.5 s");
        SoundGame g(2000);
        g.output.frozen = {{kStart + 500, kStart + 3500}};
        g.start(kStart);
        g.runUntil(kStart + 100);
        ASSERT_FALSE(g.output.sounds.empty());
        EXPECT_EQ(g.output.sounds[0].played, g.output.sounds[0].bytes) << "the coins' sound was cut";
        EXPECT_GE(g.firstDrawAfter(kStart), kStart + 5000);
    }
    {
        SCOPED_TRACE("a device that takes nothing for longer than the player waits");
        SoundGame g(2000);
        g.output.stalls = {{kStart + 500, kStart + 2600}};
        g.start(kStart);
        g.runUntil(kStart + 100);
        const Millis ended = g.firstDrawAfter(kStart);
        EXPECT_GE(ended, kStart + 2000);
        EXPECT_LE(ended, kStart + 500 + 2000 + 110) << "waited past the stall bound";
        g.runUntil(kStart + 10000);
        EXPECT_EQ(g.output.opens, 2) << "the next sound did not open the device again";
        ASSERT_GE(g.output.sounds.size(), 4u);
        for (std::size_t i = 1; i < 4; ++i) EXPECT_EQ(g.output.sounds[i].playedMillis(), 200) << i;
    }
}

}  // namespace
