// Files the game reads on Windows: its own folder, and sound files that
// anyone could have put beside it.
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

// The file `bareName` from the first of `folders` that holds anything of that
// name (an empty folder, as programFolder gives when it fails, is skipped): a
// folder that has something unreadable there ends the search, so the
// player hears that it is wrong. nullopt for a name with a folder or stream
// part in it.
std::optional<std::vector<std::uint8_t>> readFromFirstFolder(const std::vector<std::filesystem::path>& folders,
                                                             std::string_view bareName, std::uintmax_t maxBytes);

}  // namespace ui::windows
