// What the game takes from Windows itself: the default alert sound, the
// monitor's scale, and the error box.
#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

namespace ui::windows {

// The file the user's sound scheme names for the default beep; nullopt when
// it names none. It is read as any other sound file (readRegularFile).
std::optional<std::filesystem::path> defaultAlertPath();
// Whether the scheme names no file for the default beep at all (the "No
// Sounds" scheme): Windows then plays nothing.
bool defaultAlertOff();

// The scale of a density, as on Linux: dpi over 96; 1 for none.
double scaleForDpi(unsigned dpi);

// The scale of the monitor a window (an HWND) is on, or of the primary
// monitor for nullptr. Windows tells a program that has not declared itself
// DPI aware (the game's manifest does) 96 dpi everywhere.
double windowScale(void* hwnd);

// A modal error box with the application's title over `owner` (an HWND, or
// nullptr for none).
void showErrorBox(std::string_view titleUtf8, std::string_view messageUtf8, void* owner = nullptr);

}  // namespace ui::windows
