// The bytes of an installed face, found by name through the system's font
// mapper, which also follows its font substitutes.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ui::windows {

struct FaceData {
    std::vector<std::uint8_t> bytes;  // a whole font file; a collection when index > 0 may matter
    int index = 0;                    // the face's number inside a collection
    std::string family;               // the family of the face the system chose, in UTF-8
    bool bold = false;                // what the file itself holds: where the
    bool italic = false;              // request asks for more, draw it emboldened or slanted
};

// nullopt when no outline face can be had or its data cannot be read. The
// mapper picks some face for any name: compare `family` to know.
std::optional<FaceData> faceData(std::string_view familyUtf8, bool bold, bool italic);

}  // namespace ui::windows
