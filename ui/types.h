// Small value types shared by the toolkit and the game.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdint>

namespace ui {

// A span in whole milliseconds, as designs give timer periods.
using Millis = std::int64_t;

// A reading of the event loop's clock, from its start. It is finer than a
// millisecond: a clock of whole ones reads 100 until 101, and a tick due at
// 100 read off it would either come early or have to wait a whole one more.
using Time = std::chrono::nanoseconds;

constexpr Time millis(Millis ms) { return std::chrono::milliseconds(ms); }

struct Color {
    std::uint8_t r = 0, g = 0, b = 0;
    friend bool operator==(Color, Color) = default;
};

inline constexpr Color clRed{255, 0, 0};
inline constexpr Color clLime{0, 255, 0};
inline constexpr Color clBlack{0, 0, 0};
inline constexpr Color clBtnFace{240, 240, 240};
inline constexpr Color clBtnShadow{105, 105, 105};

struct Rect {
    int x = 0, y = 0, w = 0, h = 0;

    bool empty() const { return w <= 0 || h <= 0; }
    int right() const { return x + w; }   // one past the last column
    int bottom() const { return y + h; }  // one past the last row
    bool contains(int px, int py) const { return px >= x && px < right() && py >= y && py < bottom(); }

    Rect intersect(const Rect& o) const {
        int l = std::max(x, o.x), t = std::max(y, o.y);
        int r = std::min(right(), o.right()), b = std::min(bottom(), o.bottom());
        return r > l && b > t ? Rect{l, t, r - l, b - t} : Rect{};
    }
    // Smallest rectangle holding both; an empty rectangle adds nothing.
    Rect unite(const Rect& o) const {
        if (empty()) return o;
        if (o.empty()) return *this;
        int l = std::min(x, o.x), t = std::min(y, o.y);
        int r = std::max(right(), o.right()), b = std::max(bottom(), o.bottom());
        return {l, t, r - l, b - t};
    }
    friend bool operator==(const Rect&, const Rect&) = default;
};

}  // namespace ui
