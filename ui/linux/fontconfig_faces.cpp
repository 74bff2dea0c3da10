// Faces through fontconfig. The faces a Windows machine would have are
// mapped to free ones of the same kind and metrics.
#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <initializer_list>

#include "ui/sdl/system_seam.h"

namespace ui::os {

namespace {

// A family to ask for, and the em height to open it at over the character
// height.
struct Family {
    Family(std::string n, double s = 1.0) : name(std::move(n)), size(s) {}
    Family(const char* n, double s = 1.0) : name(n), size(s) {}
    std::string name;
    double size;
};

// What a design's font name is drawn with: families to ask for, best first,
// then any face of the generic kind.
struct Substitute {
    std::vector<Family> families;
    const char* generic = "sans-serif";
    bool fixedPitch = false;
    double size = 1.0;  // of a face of the generic kind
};

Substitute substitute(const std::string& name) {
    // The reels' face of every system; where it is not installed, Unifont,
    // whose digits are wider for their height than Terminal's: at the
    // design's height the widest, a bold italic "2", would be 199 px in a
    // 197 px reel window. Nine tenths leave it 180.
    if (name == "Terminal") return {{{kReelFaceFamily, kReelFaceSize}, {"Unifont", 0.9}}, "monospace", true, 0.9};
    if (name == "Arial") return {{"Liberation Sans", "Arimo", "Arial"}};
    // Liberation Sans before DejaVu Sans: its "balance" at 13 px is 45 px
    // against Tahoma's 44, DejaVu's 51 would run into the amount.
    if (name == "Tahoma") return {{"Tahoma", "Liberation Sans", "DejaVu Sans"}};
    if (name == "MS Sans Serif") return {{"MS Sans Serif", "Tahoma", "Liberation Sans", "DejaVu Sans"}};
    return {{name}};
}

// fonts-wine's faces with the metrics of the ones the design names.
const char* const kPrivateFaceFiles[] = {"tahoma.ttf", "tahomabd.ttf", "ms_sans_serif.ttf"};

bool hasFamily(FcPattern* match, const std::string& family) {
    FcChar8* name = nullptr;
    for (int i = 0; FcPatternGetString(match, FC_FAMILY, i, &name) == FcResultMatch; ++i)
        if (FcStrCmpIgnoreCase(name, reinterpret_cast<const FcChar8*>(family.c_str())) == 0) return true;
    return false;
}

// The bitmap size nearest to the character height.
int nearestStrike(FcPattern* match, int height) {
    int best = 0;
    double bestDistance = 1e9, size = 0;
    for (int i = 0; FcPatternGetDouble(match, FC_PIXEL_SIZE, i, &size) == FcResultMatch; ++i)
        if (std::abs(size - height) < bestDistance) bestDistance = std::abs(size - height), best = i;
    return best;
}

// The face fontconfig gives for one family, or for the generic kind;
// nothing when what it gives is not what was asked for.
std::optional<Face> match(FcConfig* config, const Font& f, const std::string& family, bool generic, bool fixedPitch) {
    std::optional<Face> found;
    FcPattern* pattern = FcPatternCreate();
    if (!pattern) return found;
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    FcPatternAddInteger(pattern, FC_WEIGHT, f.bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pattern, FC_SLANT, f.italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    // A named family may be a face of bitmaps; of the generic kind, any
    // outline face is better than one.
    // (The spacing is checked, not asked for: a match takes whatever the
    // pattern says and the face leaves unsaid.)
    if (generic) FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
    FcConfigSubstitute(config, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    if (FcPattern* m = FcFontMatch(config, pattern, &result)) {
        int spacing = FC_PROPORTIONAL;
        FcPatternGetInteger(m, FC_SPACING, 0, &spacing);
        FcBool scalable = FcTrue;
        FcPatternGetBool(m, FC_SCALABLE, 0, &scalable);
        FcChar8* file = nullptr;
        bool wanted = generic ? (!fixedPitch || spacing >= FC_MONO) : hasFamily(m, family);
        if (wanted && FcPatternGetString(m, FC_FILE, 0, &file) == FcResultMatch && file) {
            Face face;
            face.file = reinterpret_cast<const char*>(file);
            FcPatternGetInteger(m, FC_INDEX, 0, &face.index);
            if (!scalable) face.strike = nearestStrike(m, f.height);
            found = std::move(face);
        }
        FcPatternDestroy(m);
    }
    FcPatternDestroy(pattern);
    return found;
}

}  // namespace

// The part of the system's configuration a named family's match depends
// on: the font folders and their caches as Debian's fonts.conf names them,
// the system's choice of bitmap faces, and the administrator's and the
// player's own settings. Read from memory, it takes a fortieth of the
// instructions of the whole (whose thirty to fifty files chiefly say which
// family stands for a generic kind). It writes nothing: fontconfig writes a
// folder's new cache into the first cache folder it may write to, and only
// there; /dev/null, first, is one it may write to and holds nothing, so a
// folder whose cache is stale or missing is read in memory alone, and the
// caches that are there are read from the folders after it.
constexpr const char* kNamedConfiguration = R"(<?xml version="1.0"?>
<fontconfig>
  <dir>/usr/share/fonts</dir>
  <dir>/usr/local/share/fonts</dir>
  <dir prefix="xdg">fonts</dir>
  <dir>~/.fonts</dir>
  <include ignore_missing="yes">/etc/fonts/conf.d/70-no-bitmaps.conf</include>
  <include ignore_missing="yes">/etc/fonts/conf.d/70-no-bitmaps-except-emoji.conf</include>
  <include ignore_missing="yes">/etc/fonts/conf.d/70-yes-bitmaps.conf</include>
  <include ignore_missing="yes">/etc/fonts/conf.d/70-force-bitmaps.conf</include>
  <include ignore_missing="yes">/etc/fonts/conf.d/50-user.conf</include>
  <include ignore_missing="yes">/etc/fonts/conf.d/51-local.conf</include>
  <cachedir>/dev/null</cachedir>
  <cachedir>/var/cache/fontconfig</cachedir>
  <cachedir prefix="xdg">fontconfig</cachedir>
  <cachedir>~/.fontconfig</cachedir>
</fontconfig>
)";

struct FaceFinder::Impl {
    std::filesystem::path privateFaces;
    // Named families are looked for in `named`; a family it lacks, and any
    // generic kind, in `system`, the whole configuration, read only then.
    FcConfig* named = nullptr;
    FcConfig* system = nullptr;
    bool namedRead = false, systemRead = false;
    FcConfig* namedConfiguration();
    FcConfig* systemConfiguration();
    void addPrivateFaces(FcConfig* config) const;
};

// A configuration of our own, so that the private faces are known to this
// program only; they are added file by file, which writes no cache, where
// adding the folder would write one into the player's home.
void FaceFinder::Impl::addPrivateFaces(FcConfig* config) const {
    for (const char* name : kPrivateFaceFiles) {
        std::string path = (privateFaces / name).string();
        FcConfigAppFontAddFile(config, reinterpret_cast<const FcChar8*>(path.c_str()));
    }
}

// Read at the first font asked for, or beforehand while SDL connects to the
// display. Where the player points fontconfig at a configuration of their
// own, only the whole one is read.
FcConfig* FaceFinder::Impl::namedConfiguration() {
    if (namedRead) return named;
    namedRead = true;
    for (const char* own : {"FONTCONFIG_FILE", "FONTCONFIG_PATH", "FONTCONFIG_SYSROOT"})
        if (std::getenv(own)) return named;
    named = FcConfigCreate();
    if (!named) return named;
    if (!FcConfigParseAndLoadFromMemory(named, reinterpret_cast<const FcChar8*>(kNamedConfiguration), FcFalse) ||
        !FcConfigBuildFonts(named)) {
        FcConfigDestroy(named);
        return named = nullptr;
    }
    addPrivateFaces(named);
    return named;
}

FcConfig* FaceFinder::Impl::systemConfiguration() {
    if (systemRead) return system;
    systemRead = true;
    system = FcInitLoadConfigAndFonts();
    if (system) addPrivateFaces(system);
    return system;
}

FaceFinder::FaceFinder(std::filesystem::path privateFaces) : impl_(std::make_unique<Impl>()) {
    impl_->privateFaces = std::move(privateFaces);
}

void FaceFinder::prepare() { impl_->namedConfiguration(); }

FaceFinder::~FaceFinder() {
    if (impl_->named) FcConfigDestroy(impl_->named);
    if (impl_->system) FcConfigDestroy(impl_->system);
}

// Debian's fonts-wine puts faces with the metrics of Tahoma there, in a
// folder fontconfig does not index.
// fonts-wine's Tahoma Bold.
bool boldDrawnLight(std::string_view maker) { return maker == "Wine"; }

std::filesystem::path FaceFinder::defaultFolder() { return "/usr/share/wine/fonts"; }

std::optional<Face> FaceFinder::find(const Font& f, const std::vector<std::filesystem::path>& refused) {
    Substitute sub = substitute(f.name);
    std::optional<Face> face;
    auto usable = [&](std::optional<Face> found) {
        if (found && std::find(refused.begin(), refused.end(), found->file) != refused.end()) found.reset();
        return found;
    };
    auto byName = [&](FcConfig* config) {
        if (config)
            for (const Family& family : sub.families)
                if (!face && (face = usable(match(config, f, family.name, false, sub.fixedPitch)))) face->size = family.size;
    };
    byName(impl_->namedConfiguration());
    if (!face) byName(impl_->systemConfiguration());
    if (FcConfig* system = face ? nullptr : impl_->systemConfiguration())
        if ((face = usable(match(system, f, sub.generic, true, sub.fixedPitch)))) face->size = sub.size;
    return face;
}

std::string FaceFinder::lookedFor(const std::string& name) const {
    Substitute sub = substitute(name);
    std::string looked;
    for (const Family& family : sub.families) looked += family.name + ", ";
    return looked + "any " + (sub.fixedPitch ? "fixed-pitch " : "") + sub.generic + " face";
}

}  // namespace ui::os
