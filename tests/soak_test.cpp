// A long play in virtual time: the real TForm1 on the real loop, random
// input of every kind but Esc, real random reels, and the machine's books
// checked after every input.
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "game/paytable.h"
#include "support/pay_oracle.h"
#include "support/virtual_platform.h"
#include "ui/random.h"

constexpr long kSpins = 100000;

using testing_support::RecordingSoundPlayer;
using testing_support::VirtualPlatform;
using ui::InputEvent;
using ui::Millis;

namespace {

// The game's own source of draws, on the engine's fixed default seed.
class FixedSeedRandom : public ui::StdRandomSource {
public:
    void seedFromClock() override {}
};

struct Soak {
    VirtualPlatform platform;
    RecordingSoundPlayer sound{platform};
    FixedSeedRandom random;
    ui::FontCache fonts;
    ui::Application app{platform, sound, random, fonts};
    std::unique_ptr<avt::TForm1> form;

    long spins = 0, stops = 0, steps = 0;

    Soak() {
        avt::Balance = avt::PayoutTarget = avt::PayoutCount = 0;
        sound.lengths = {{"coins.wav", 920}, {"in.wav", 220}, {"win.wav", 90}};
        sound.whilePlaying = [this](const std::string& name) { played(name); };
        form = std::make_unique<avt::TForm1>(app);
        app.show(*form);
    }

    bool busy() const {
        auto& f = *form;
        return f.Timer1.enabled() || f.Timer2.enabled() || f.Timer3.enabled() || f.Timer4.enabled() ||
               f.Timer5.enabled() || f.Timer6.enabled() || f.Timer8.enabled();
    }

    void played(const std::string& name) {
        if (name == "coins.wav") {
            // A spin begins only once the last one has stopped all three
            // reels and paid all it won.
            ASSERT_EQ(stops, 3 * spins) << "spin " << spins;
            ASSERT_FALSE(form->Timer8.enabled()) << "spin " << spins;
            ASSERT_EQ(avt::PayoutCount, avt::PayoutTarget) << "spin " << spins;
            ++spins;
        } else if (name == "in.wav") {
            ++stops;
        } else if (name == "win.wav") {
            ++steps;
        }
    }

    void check() {
        ASSERT_EQ(avt::Balance, -5 * spins + 5 * steps) << "at " << platform.clock;
        ASSERT_EQ(form->BitBtn1.enabled(), !busy()) << "at " << platform.clock;
        ASSERT_FALSE(form->closed());
    }
};

// Random input of every kind the window gets, Esc and closing aside; many
// presses land on START, at `start`.
InputEvent randomInput(std::mt19937& gen, const ui::Rect& start) {
    using T = InputEvent::Type;
    auto pick = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(gen); };
    auto anywhere = [&](T type) { return InputEvent::mouse(type, pick(900) - 10, pick(720) - 10); };
    auto onStart = [&](T type) { return InputEvent::mouse(type, start.x + pick(start.w), start.y + pick(start.h)); };
    switch (pick(12)) {
    case 0:
    case 1: return InputEvent::keyDown(ui::Key::Return, 13, pick(2) == 1);
    case 2: return InputEvent::keyUp(ui::Key::Return);
    case 3: return InputEvent::keyDown(ui::Key::Space, ' ', pick(2) == 1);
    case 4: return InputEvent::keyUp(ui::Key::Space);
    case 5: return onStart(T::MouseDown);
    case 6: return onStart(T::MouseUp);
    case 7: return pick(2) ? anywhere(T::MouseDown) : anywhere(T::MouseUp);
    case 8: return anywhere(T::MouseMove);
    case 9: return InputEvent::of(T::FocusLost);
    case 10: return InputEvent::of(T::FocusGained);
    default: {
        const char keys[] = "aqx0 7\b\t";
        auto other = InputEvent::keyDown(ui::Key::Other, keys[pick(8)]);
        other.shift = pick(2);
        other.ctrl = pick(4) == 0;
        return other;
    }
    }
}

TEST(Soak, ManySpinsOfRandomInputKeepTheBooksAndTheReturn) {
    Soak s;
    std::mt19937 input(7);
    Millis t = 0;
    while (s.spins < kSpins) {
        t += std::uniform_int_distribution<Millis>(0, 500)(input);
        s.platform.at(t, randomInput(input, s.form->BitBtn1.bounds()));
        s.app.loop().runUntil(*s.form, t);
        s.check();
        if (testing::Test::HasFatalFailure()) return;
    }
    // Let the last spin end and pay.
    s.app.loop().runUntil(*s.form, t + 60'000);
    s.check();
    ASSERT_FALSE(s.busy());

    // The return per spin, against the table's mean and spread over its
    // 1000 equally likely results.
    double mean = 0, square = 0;
    for (int r = 0; r < 1000; ++r) {
        char digits[4];
        std::snprintf(digits, sizeof digits, "%03d", r);
        const int x = testing_support::firstRuleThatPays(digits);
        mean += x / 1000.0;
        square += double(x) * x / 1000.0;
    }
    ASSERT_NEAR(mean, 1.033, 1e-9);
    const double sigma = std::sqrt((square - mean * mean) / double(s.spins));
    const double measured = double(s.steps) / double(s.spins);
    EXPECT_NEAR(measured, mean, 5 * sigma) << s.spins << " spins, sigma " << sigma;
    RecordProperty("spins", static_cast<int>(s.spins));
    RecordProperty("steps", static_cast<int>(s.steps));
}

}  // namespace
