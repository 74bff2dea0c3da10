// The game as a player meets it: START clicked wherever the design puts it,
// and the window watched a millisecond at a time for what changes on it.
#pragma once

#include <string>
#include <vector>

#include "support/virtual_platform.h"

namespace testing_support {

// A click in the middle of START.
inline void clickStart(Game& g, Millis t) {
    const ui::Rect& b = g.form->BitBtn1.bounds();
    g.click(t, b.x + b.w / 2, b.y + b.h / 2);
}

struct Seen {
    Millis at;
    std::string caption;
};

// Runs the game until `until` a millisecond at a time and logs every change
// of each label's caption, with the time it was first seen: one log a label.
inline std::vector<std::vector<Seen>> watchCaptions(Game& g, const std::vector<const ui::Label*>& labels,
                                                    Millis until) {
    std::vector<std::vector<Seen>> logs(labels.size());
    std::vector<std::string> last;
    for (const ui::Label* l : labels) last.push_back(l->caption());
    while (g.platform.clock < until && !g.form->closed()) {
        g.runUntil(g.platform.clock + 1);
        for (std::size_t i = 0; i < labels.size(); ++i)
            if (labels[i]->caption() != last[i]) {
                last[i] = labels[i]->caption();
                logs[i].push_back({g.platform.clock, last[i]});
            }
    }
    return logs;
}

// Runs the game until `until` and gives the time at which the handler that
// hid `label` began; -1 if it is still shown.
inline Millis whenHidden(Game& g, const ui::Label& label, Millis until) {
    Millis hiddenAt = -1;
    auto& f = *g.form;
    for (ui::Timer* t : {&f.Timer1, &f.Timer2, &f.Timer3, &f.Timer4, &f.Timer5, &f.Timer6, &f.Timer7, &f.Timer8}) {
        t->onTimer = [&g, &label, &hiddenAt, handler = t->onTimer] {
            Millis began = g.platform.clock;
            handler();
            if (hiddenAt < 0 && !label.visible()) hiddenAt = began;
        };
    }
    g.runUntil(until);
    return hiddenAt;
}

}  // namespace testing_support
