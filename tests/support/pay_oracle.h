// The pay table as a player reads it: the first rule that holds pays, and
// only that one. Tests hold the game's own judging against this reading.
#pragma once

#include <string>

#include "game/paytable.h"

namespace testing_support {

// Steps won by three reel digits such as "778"; 0 for nothing.
inline int firstRuleThatPays(const std::string& d) {
    for (const avt::PayRule& rule : avt::PayTable) {
        std::string_view p = rule.pattern;
        bool match = rule.test == avt::PayRule::Test::Combo3Is   ? d == p
                     : rule.test == avt::PayRule::Test::Combo2Is ? d.substr(0, 2) == p
                                                                 : d.substr(0, 1) == p;
        if (match) return rule.multiplier;
    }
    return 0;
}

}  // namespace testing_support
