/*
 * Turns the pay table's patterns and multipliers into the strings shown on the printed face and in
 * the three reel windows.
 */
#include "paytable.h"

namespace avt {

std::string PayRule::printedCombination() const {
    std::string printed(pattern);
    // Pads on the right: "99" becomes "99-" and "0" becomes "0--".
    printed.resize(3, '-');
    return printed;
}

std::string PayRule::printedMultiplier() const {
    std::string digits = std::to_string(multiplier);
    return multiplier >= 100 ? "X" + digits : "X " + digits;
}

std::array<std::string, 3> ReelWindowTexts(int multiplier) {
    std::string digits = std::to_string(multiplier);
    // Only the last three digits fit: 1250 would read "2", "5", "0".
    if (digits.size() > 3) digits.erase(0, digits.size() - 3);
    std::array<std::string, 3> windows;
    for (std::size_t i = 0; i < digits.size() && i < 3; ++i)
        windows[3 - digits.size() + i] = std::string(1, digits[i]);
    return windows;
}

}  // namespace avt
