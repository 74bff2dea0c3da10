// What the game takes from Windows itself: the default alert sound, the
// monitor's scale, and the error box.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string_view>
#include <vector>

namespace ui::windows {

// The file the user's sound scheme names for the default beep, read as any
// other sound file (readRegularFile, at most maxBytes); nullopt when the
// scheme names none or it cannot be read.
std::optional<std::filesystem::path> defaultAlertPath();
std::optional<std::vector<std::uint8_t>> defaultAlertSound(std::uintmax_t maxBytes);
// Whether the scheme names no file for the default beep at all (the "No
// Sounds" scheme): Windows then plays nothing.
bool defaultAlertOff();

// Whole-number scale for a density, as on Linux: dpi / 96 rounded, 1 to 4.
int scaleForDpi(unsigned dpi);

// The scale of the monitor a window (an HWND) is on, or of the primary
// monitor for nullptr. Windows tells a program that has not declared itself
// DPI aware (the game's manifest does) 96 dpi everywhere.
int windowScale(void* hwnd);

// A modal error box with the application's title over `owner` (an HWND, or
// nullptr for none).
void showErrorBox(std::string_view titleUtf8, std::string_view messageUtf8, void* owner = nullptr);

}  // namespace ui::windows
