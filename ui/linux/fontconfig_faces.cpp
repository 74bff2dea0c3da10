// Faces through fontconfig: a family by its own name, else fontconfig's
// choice for a generic kind.
#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <initializer_list>

#include "ui/sdl/system_seam.h"

namespace ui::os {

namespace {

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

namespace {

bool isRefused(const std::optional<Face>& face, const std::vector<std::filesystem::path>& refused) {
    return face && std::find(refused.begin(), refused.end(), face->file) != refused.end();
}

const char* genericName(GenericKind kind) { return kind == GenericKind::Monospace ? "monospace" : "sans-serif"; }

}  // namespace

// Each family in the named configuration first, and only where it has none
// of them in the whole one.
std::optional<FamilyFace> FaceFinder::findFamily(const std::vector<std::string>& families, const Font& f,
                                                 bool fixedPitch, const std::vector<std::filesystem::path>& refused) {
    auto in = [&](FcConfig* config) -> std::optional<FamilyFace> {
        if (config)
            for (std::size_t i = 0; i < families.size(); ++i)
                if (std::optional<Face> face = match(config, f, families[i], false, fixedPitch); face && !isRefused(face, refused))
                    return FamilyFace{i, std::move(*face)};
        return std::nullopt;
    };
    if (std::optional<FamilyFace> found = in(impl_->namedConfiguration())) return found;
    return in(impl_->systemConfiguration());
}

std::optional<Face> FaceFinder::findAny(const Font& f, GenericKind kind, bool fixedPitch,
                                        const std::vector<std::filesystem::path>& refused) {
    FcConfig* system = impl_->systemConfiguration();
    std::optional<Face> face = system ? match(system, f, genericName(kind), true, fixedPitch) : std::nullopt;
    return isRefused(face, refused) ? std::nullopt : face;
}

std::string FaceFinder::lookedForFamily(const std::string& family) const { return family; }

std::string FaceFinder::lookedForAny(const std::string&, GenericKind kind, bool fixedPitch) const {
    return std::string("any ") + (fixedPitch ? "fixed-pitch " : "") + genericName(kind) + " face";
}

}  // namespace ui::os
