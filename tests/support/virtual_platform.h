// The event loop's platform in virtual time, for tests: input comes from a
// script of timed events, the clock jumps to whatever comes next, sounds take
// the lengths a test gives them, and painting goes to a surface in memory.
#pragma once

#include <SDL.h>

#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "game/avt.h"
#include "ui/application.h"
#include "ui/sdl/font_cache.h"
#include "ui/sdl/painter.h"
#include "ui/platform.h"

namespace testing_support {

using ui::Millis;

class VirtualPlatform : public ui::Platform {
public:
    Millis clock = 0;  // the whole milliseconds of the time
    ui::Time sinceClock{};  // and the part of one past them

    // When a wait for a deadline ends, as a system's sleeps do, early or
    // late; at the deadline itself when unset.
    std::function<ui::Time(ui::Time deadline)> wake;

    struct Scheduled {
        Millis at;
        ui::InputEvent event;
    };
    std::deque<Scheduled> script;  // kept in time order by `at`
    // Input that came while the loop was held (by a sound), bounded as the
    // SDL platform bounds its own; handed out before the script's.
    ui::InputQueue arrived;
    std::vector<std::string> errors;
    int paints = 0;
    std::string shownTitle;

    // Paints go here when set.
    SDL_Surface* surface = nullptr;
    ui::Painter* painter = nullptr;

    void at(Millis t, ui::InputEvent e) {
        auto it = script.begin();
        while (it != script.end() && it->at <= t) ++it;
        script.insert(it, {t, e});
    }

    ui::Time now() override { return ui::millis(clock) + sinceClock; }

    std::optional<ui::InputEvent> pollInput() override {
        if (auto e = arrived.pop()) return e;
        if (script.empty() || script.front().at > clock) return std::nullopt;
        ui::InputEvent e = script.front().event;
        script.pop_front();
        return e;
    }

    void waitForInput(std::optional<ui::Time> deadline) override {
        if (!arrived.empty()) return;
        Millis next = script.empty() ? -1 : script.front().at;
        if (!deadline && next < 0) throw std::logic_error("the loop would wait for ever");
        ui::Time until = deadline ? (wake ? std::max(now(), wake(*deadline)) : *deadline) : ui::millis(next);
        if (next >= 0 && ui::millis(next) < until) until = ui::millis(next);
        if (until < now()) throw std::logic_error("the clock would run backwards");
        clock = std::chrono::floor<std::chrono::milliseconds>(until).count();
        sinceClock = until - ui::millis(clock);
    }

    void showForm(ui::Form& form, const std::string& title) override {
        shownTitle = title;
        form.invalidateAll();
        present(form, form.takeDirty());
        at(clock, ui::InputEvent::of(ui::InputEvent::Type::FocusGained));
    }
    void present(ui::Form& form, const ui::Rect& area) override {
        ++paints;
        if (surface && painter) painter->paint(form, surface, area);
    }
    void hideForm(ui::Form&) override {}
    void showError(const std::string& title, const std::string& message) override {
        errors.push_back(title + ": " + message);
    }
};

// Plays nothing; records each sound with the time it began and lets the
// virtual clock run on by its length.
class RecordingSoundPlayer : public ui::SoundPlayer {
public:
    explicit RecordingSoundPlayer(VirtualPlatform& platform) : platform_(platform) {}

    struct Play {
        std::string name;
        Millis at;
    };
    std::vector<Play> plays;
    std::map<std::string, Millis> lengths;  // 0 for a name not listed
    // Called as a sound begins, to look at the game while it plays.
    std::function<void(const std::string& name)> whilePlaying;

    void play(const std::string& name) override {
        plays.push_back({name, platform_.clock});
        if (whilePlaying) whilePlaying(name);
        if (auto it = lengths.find(name); it != lengths.end()) platform_.clock += it->second;
    }

    std::vector<Millis> timesOf(const std::string& name) const {
        std::vector<Millis> times;
        for (const Play& p : plays)
            if (p.name == name) times.push_back(p.at);
        return times;
    }

private:
    VirtualPlatform& platform_;
};

// Draws whatever the test says: a function of the draw's number, or a queue.
class ScriptedRandom : public ui::RandomSource {
public:
    std::function<int(int range)> next = [](int) { return 0; };
    int seeds = 0;
    int draws = 0;
    void seedFromClock() override { ++seeds; }
    int below(int range) override {
        ++draws;
        return next(range);
    }
};

// An application in virtual time, for any form a test builds.
struct VirtualApp {
    // `faces`: the folder of private faces the font cache takes.
    explicit VirtualApp(const std::filesystem::path& faces = ui::os::FaceFinder::defaultFolder()) : fonts(faces) {}
    VirtualPlatform platform;
    RecordingSoundPlayer sound{platform};
    ScriptedRandom random;
    ui::FontCache fonts;
    ui::Application app{platform, sound, random, fonts};
};

// One game under test: the real TForm1 on the real event loop, in virtual time.
struct Game : VirtualApp {
    std::unique_ptr<avt::TForm1> form;

    explicit Game(const std::filesystem::path& faces = ui::os::FaceFinder::defaultFolder()) : VirtualApp(faces) {
        // The machine state belongs to the unit and outlives a form; begin
        // each test as a fresh program would.
        avt::Reel1Value = avt::Reel2Value = avt::Reel3Value = 0;
        avt::Balance = avt::PayoutTarget = avt::PayoutCount = 0;
        avt::Combo3.clear();
        avt::Combo2.clear();
        app.setTitle("Brimvale  \"777\"");
        form = std::make_unique<avt::TForm1>(app);
        app.show(*form);
    }

    void runUntil(Millis t) { app.loop().runUntil(*form, t); }
    void input(Millis t, ui::InputEvent e) { platform.at(t, e); }
    void pressReturn(Millis t) { input(t, ui::InputEvent::keyDown(ui::Key::Return, 13)); }
    void pressSpace(Millis t) {
        input(t, ui::InputEvent::keyDown(ui::Key::Space, ' '));
        input(t, ui::InputEvent::keyUp(ui::Key::Space));
    }
    void click(Millis t, int x = 510, int y = 590) {
        input(t, ui::InputEvent::mouse(ui::InputEvent::Type::MouseDown, x, y));
        input(t, ui::InputEvent::mouse(ui::InputEvent::Type::MouseUp, x, y));
    }

    // Makes the spin stop on `digits`. A reel's value is its last draw
    // before its stop, and while reel 1 spins every draw is for reel 1 or
    // reel 2, after that for reel 2 or 3: so drawing the digit of the first
    // reel still spinning lands each reel on its own digit.
    void fixResult(const std::string& digits) {
        random.next = [this, digits](int) {
            std::size_t reel = form->Timer1.enabled() ? 0 : form->Timer3.enabled() ? 1 : 2;
            return digits[reel] - '0';
        };
    }

    std::string reels() const {
        return form->Label1.caption() + "|" + form->Label2.caption() + "|" + form->Label3.caption();
    }

};

}  // namespace testing_support
