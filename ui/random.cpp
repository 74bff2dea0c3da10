#include "random.h"

#include <chrono>

namespace ui {

void StdRandomSource::seedFromClock() {
    auto ticks = std::chrono::high_resolution_clock::now().time_since_epoch().count();
    std::vector<std::uint32_t> words{static_cast<std::uint32_t>(ticks), static_cast<std::uint32_t>(ticks >> 32)};
    words.insert(words.end(), entropy_.begin(), entropy_.end());
    std::seed_seq seed(words.begin(), words.end());
    engine_.seed(seed);
}

int StdRandomSource::below(int range) {
    // No value lies below an empty range; 0, as for a range of 1, rather
    // than a distribution over [0, -1], which is undefined.
    if (range <= 1) return 0;
    // uniform_int_distribution rejects the engine's surplus, so no value is
    // favoured the way `engine() % range` would favour the low ones.
    return std::uniform_int_distribution<int>(0, range - 1)(engine_);
}

}  // namespace ui
