// Text between the game's UTF-8 and the UTF-16 that Windows' wide calls take.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace ui::windows {

// nullopt for bytes that are not UTF-8 (or wide text with a lone surrogate):
// a name that cannot be written exactly is not guessed at.
std::optional<std::wstring> widen(std::string_view utf8);
std::optional<std::string> narrow(std::wstring_view wide);

// A path from UTF-8; an empty path for text that is not UTF-8.
std::filesystem::path pathFromUtf8(std::string_view utf8);

}  // namespace ui::windows
