// Files the game reads on Windows: its own folder, and sound files that
// anyone could have put beside it, by their bare names.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string_view>
#include <vector>

namespace ui::windows {

// The folder of the running program; empty if Windows cannot say.
std::filesystem::path programFolder();

// The bytes of a regular file of at most maxBytes, checked on the opened
// handle; nullopt for anything else. `present` tells whether anything of
// that name exists at all, even what could not be read (a folder, a file
// too large or locked).
std::optional<std::vector<std::uint8_t>> readRegularFile(const std::filesystem::path& path, std::uintmax_t maxBytes,
                                                         bool& present);

// A bare file name, given in UTF-8, as a path; empty for text that is no
// name of a file in a folder: one with a folder, a drive or a stream in it,
// "." or "..", or text that is not UTF-8.
std::filesystem::path bareName(std::string_view utf8);

}  // namespace ui::windows
