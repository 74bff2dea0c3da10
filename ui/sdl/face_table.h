// What each of the design's font names is drawn with, on every system: the
// families to try, best first, each at its size, then whatever face of the
// generic kind the system gives. The system (ui/sdl/system_seam.h) only
// says where a family is, and what it gives when none is there.
#pragma once

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "ui/controls.h"
#include "ui/sdl/system_seam.h"

namespace ui {

struct FaceFamily {
    std::string name;
    double size = 1.0;  // the em height to open it at, over the character height
};

struct FaceRule {
    std::vector<FaceFamily> families;  // best first
    os::GenericKind kind = os::GenericKind::SansSerif;
    bool fixedPitch = false;
    double size = 1.0;  // of a face of the generic kind
};

// The rule for a design's font name; a name the design does not use is
// looked for as itself, then as any sans-serif face.
FaceRule faceRule(const std::string& designName);

// The face a font is drawn with, from `finder` (an os::FaceFinder, or
// anything that answers as one), at the size the rule gives it.
template <class Finder>
std::optional<os::Face> findFace(Finder& finder, const Font& font,
                                 const std::vector<std::filesystem::path>& refused = {}) {
    const FaceRule rule = faceRule(font.name);
    std::vector<std::string> names;
    for (const FaceFamily& family : rule.families) names.push_back(family.name);
    if (std::optional<os::FamilyFace> found = finder.findFamily(names, font, rule.fixedPitch, refused);
        found && found->family < rule.families.size()) {
        found->face.size = rule.families[found->family].size;
        return std::move(found->face);
    }
    std::optional<os::Face> any = finder.findAny(font, rule.kind, rule.fixedPitch, refused);
    if (any) any->size = rule.size;
    return any;
}

// What findFace() looks for, for a message when it finds nothing: each
// place the system looks in, once, in the order it looks.
template <class Finder>
std::string lookedFor(const Finder& finder, const std::string& designName) {
    const FaceRule rule = faceRule(designName);
    std::vector<std::string> places;
    auto add = [&](std::string place) {
        if (!place.empty() && std::find(places.begin(), places.end(), place) == places.end())
            places.push_back(std::move(place));
    };
    for (const FaceFamily& family : rule.families) add(finder.lookedForFamily(family.name));
    add(finder.lookedForAny(designName, rule.kind, rule.fixedPitch));
    std::string looked;
    for (const std::string& place : places) looked += (looked.empty() ? "" : ", ") + place;
    return looked.empty() ? "nothing: this system has no face for it" : looked;
}

}  // namespace ui
