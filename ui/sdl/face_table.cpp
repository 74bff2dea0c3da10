#include "ui/sdl/face_table.h"

namespace ui {

namespace {

using os::GenericKind;

struct NamedRule {
    const char* designName;
    FaceRule rule;
};

// The design's names, each with the free faces of the same kind and
// metrics that stand for it where the system lacks the face itself.
const NamedRule kRules[] = {
    // The reels' face of every system (system_seam.h); where it is not
    // installed, Unifont, whose digits are wider for their height than
    // Terminal's: at the design's height the widest, a bold italic "2",
    // would be 199 px in a 197 px reel window. Nine tenths leave it 180.
    {"Terminal", {{{os::kReelFaceFamily, os::kReelFaceSize}, {"Unifont", 0.9}}, GenericKind::Monospace, true, 0.9}},
    {"Arial", {{{"Liberation Sans"}, {"Arimo"}, {"Arial"}}}},
    // Liberation Sans before DejaVu Sans: its "balance" at 13 px is 45 px
    // against Tahoma's 44, DejaVu's 51 would run into the amount.
    {"Tahoma", {{{"Tahoma"}, {"Liberation Sans"}, {"DejaVu Sans"}}}},
    {"MS Sans Serif", {{{"MS Sans Serif"}, {"Tahoma"}, {"Liberation Sans"}, {"DejaVu Sans"}}}},
};

}  // namespace

FaceRule faceRule(const std::string& designName) {
    for (const NamedRule& named : kRules)
        if (designName == named.designName) return named.rule;
    return {{{designName}}};
}

}  // namespace ui
