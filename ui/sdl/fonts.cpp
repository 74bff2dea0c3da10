#include "ui/sdl/fonts.h"

#include <SDL.h>
#include <SDL_ttf.h>
#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <set>
#include <string_view>
#include <tuple>

namespace ui {

namespace {

// What a design's font name is drawn with: families to ask for, best first,
// then any face of the generic kind.
struct Substitute {
    std::vector<std::string> families;
    const char* generic = "sans-serif";
    bool fixedPitch = false;
    // Unifont's digits are wider for their height than Terminal's: at the
    // design's height the widest, a bold italic "2", would be 199 px in a
    // 197 px reel window. Nine tenths leave it 180.
    double size = 1.0;
};

Substitute substitute(const std::string& name) {
    if (name == "Terminal") return {{"Unifont"}, "monospace", true, 0.9};  // a blocky fixed-pitch face
    if (name == "Arial") return {{"Liberation Sans", "Arimo", "Arial"}};
    // Liberation Sans before DejaVu Sans: its "balance" at 13 px is 45 px
    // against Tahoma's 44, DejaVu's 51 would run into the amount.
    if (name == "Tahoma") return {{"Tahoma", "Liberation Sans", "DejaVu Sans"}};
    if (name == "MS Sans Serif") return {{"MS Sans Serif", "Tahoma", "Liberation Sans", "DejaVu Sans"}};
    return {{name}};
}

// fonts-wine's faces with the metrics of the ones the design names.
const char* const kPrivateFaceFiles[] = {"tahoma.ttf", "tahomabd.ttf", "ms_sans_serif.ttf"};
// Its Tahoma Bold has the bold face's widths but strokes as light as the
// regular's: it is drawn again a little to the right, as Windows makes a
// bold it lacks, by a fourteenth of the height (2 px at 27).
constexpr const char* kLightBoldFile = "tahomabd.ttf";
int overstrikeFor(const std::string& path, int height) {
    std::string_view p = path, name = kLightBoldFile;
    bool light = p.size() > name.size() && p.ends_with(name) && p[p.size() - name.size() - 1] == '/';
    return light ? std::max(1, static_cast<int>(std::lround(height / 14.0))) : 0;
}

struct FontFile {
    std::string path;
    int index = 0;
    int strike = -1;  // for a face of bitmaps only: which of its sizes
};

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

// The face fontconfig gives for one family, or for the generic kind; empty
// when what it gives is not what was asked for.
FontFile match(FcConfig* config, const Font& f, const std::string& family, bool generic, bool fixedPitch) {
    FontFile found;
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
            found.path = reinterpret_cast<const char*>(file);
            FcPatternGetInteger(m, FC_INDEX, 0, &found.index);
            if (!scalable) found.strike = nearestStrike(m, f.height);
        }
        FcPatternDestroy(m);
    }
    FcPatternDestroy(pattern);
    return found;
}

// The built-in face: digits and the minus sign, 5 x 7 blocks, for a machine
// without fonts. A block is a tenth of the character height; the glyphs
// stand on rows 2 to 8 of the ten.
constexpr int kGlyphW = 5, kGlyphH = 7, kAdvance = 6, kTop = 2;
const char* builtinGlyph(char c) {
    static const char* const digits[] = {
        "01110100011001110101110011000101110", "00100011000010000100001000010001110",
        "01110100010000100010001000100011111", "11111000100010000010000011000101110",
        "00010001100101010010111110001000010", "11111100001111000001000011000101110",
        "00110010001000011110100011000101110", "11111000010001000100010000100001000",
        "01110100011000101110100011000101110", "01110100011000101111000010001001100",
    };
    if (c >= '0' && c <= '9') return digits[c - '0'];
    if (c == '-') return "00000000000000111110000000000000000";
    return nullptr;
}

int builtinBlock(int height) { return std::max(1, height / 10); }

int builtinWidth(int height, const std::string& text) {
    int n = 0;
    for (char c : text) n += builtinGlyph(c) ? 1 : 0;
    return n * kAdvance * builtinBlock(height);
}

// The whole cell's coverage of a text in the built-in face.
std::vector<std::uint8_t> builtinCoverage(int height, const std::string& text, int w) {
    const int u = builtinBlock(height);
    std::vector<std::uint8_t> cell(static_cast<std::size_t>(w) * static_cast<std::size_t>(height), 0);
    int x0 = 0;
    for (char c : text) {
        const char* g = builtinGlyph(c);
        if (!g) continue;
        for (int gy = 0; gy < kGlyphH; ++gy)
            for (int gx = 0; gx < kGlyphW; ++gx) {
                if (g[gy * kGlyphW + gx] != '1') continue;
                for (int y = (kTop + gy) * u; y < (kTop + gy + 1) * u && y < height; ++y)
                    std::fill_n(cell.begin() + y * w + x0 + gx * u, u, std::uint8_t{255});
            }
        x0 += kAdvance * u;
    }
    return cell;
}

// A mask of the covered part of a cell.
std::shared_ptr<TextMask> crop(const std::vector<std::uint8_t>& cell, int w, int h) {
    auto mask = std::make_shared<TextMask>();
    mask->w = w;
    mask->h = h;
    int x0 = w, x1 = -1, y0 = h, y1 = -1;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (cell[static_cast<std::size_t>(y * w + x)]) {
                x0 = std::min(x0, x), x1 = std::max(x1, x);
                y0 = std::min(y0, y), y1 = std::max(y1, y);
            }
    if (x1 < 0) return mask;
    mask->ink = {x0, y0, x1 - x0 + 1, y1 - y0 + 1};
    mask->coverage.reserve(static_cast<std::size_t>(mask->ink.w) * static_cast<std::size_t>(mask->ink.h));
    for (int y = y0; y <= y1; ++y)
        mask->coverage.insert(mask->coverage.end(), cell.begin() + y * w + x0, cell.begin() + y * w + x1 + 1);
    return mask;
}

// The alpha channel of a rendered text, which holds its coverage, with
// `extra` empty columns on the right.
std::vector<std::uint8_t> alphaOf(SDL_Surface* s, int extra) {
    const int w = s->w + extra;
    std::vector<std::uint8_t> cell(static_cast<std::size_t>(w) * static_cast<std::size_t>(s->h));
    if (SDL_LockSurface(s) != 0) return cell;
    for (int y = 0; y < s->h; ++y) {
        const auto* line = static_cast<const std::uint8_t*>(s->pixels) + y * s->pitch;
        const auto* row = reinterpret_cast<const std::uint32_t*>(line);
        for (int x = 0; x < s->w; ++x)
            cell[static_cast<std::size_t>(y * w + x)] =
                static_cast<std::uint8_t>((row[x] & s->format->Amask) >> s->format->Ashift);
    }
    SDL_UnlockSurface(s);
    return cell;
}

// The cell drawn `k` more times, each a pixel further right.
std::vector<std::uint8_t> overstruck(std::vector<std::uint8_t> cell, int w, int h, int k) {
    if (k <= 0) return cell;
    std::vector<std::uint8_t> out(cell.size());
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            std::uint8_t most = 0;
            for (int j = 0; j <= k && j <= x; ++j) most = std::max(most, cell[static_cast<std::size_t>(y * w + x - j)]);
            out[static_cast<std::size_t>(y * w + x)] = most;
        }
    return out;
}

}  // namespace

struct FontCache::Impl {
    using Key = std::tuple<std::string, int, bool, bool>;
    using TextKey = std::tuple<std::string, int, bool, bool, std::string>;
    struct CloseFont {
        void operator()(TTF_Font* f) const { TTF_CloseFont(f); }
    };
    struct Face {
        std::unique_ptr<TTF_Font, CloseFont> font;  // nullptr: the built-in digits
        std::string path;
        int overstrike = 0;  // px
    };
    struct Text {
        std::shared_ptr<const TextMask> mask;
        std::uint64_t lastUse = 0;
    };

    std::string privateFaces;
    FcConfig* config = nullptr;
    bool configRead = false;
    bool ttf = false;
    std::map<Key, Face> faces;
    std::map<TextKey, Text> texts;
    std::uint64_t uses = 0;
    std::set<std::string> told;  // design fonts already reported missing

    FcConfig* configuration();
    const Face& open(const Font& f);
    void tellMissing(const std::string& name, const Substitute& sub);
    void forgetOldTexts();
};

void FontCache::Impl::tellMissing(const std::string& name, const Substitute& sub) {
    if (!told.insert(ttf ? name : std::string()).second) return;
    std::string looked;
    for (const std::string& family : sub.families) looked += family + ", ";
    looked += std::string("any ") + (sub.fixedPitch ? "fixed-pitch " : "") + sub.generic + " face";
    if (!ttf)
        std::fprintf(stderr, "brimvale: the font library cannot start (%s); digits are drawn in a built-in face\n",
                     TTF_GetError());
    else
        std::fprintf(stderr,
                     "brimvale: no font found for \"%s\" (looked for %s); only its digits are drawn, in a built-in "
                     "face\n",
                     name.c_str(), looked.c_str());
}

const FontCache::Impl::Face& FontCache::Impl::open(const Font& f) {
    Key key{f.name, f.height, f.bold, f.italic};
    if (auto it = faces.find(key); it != faces.end()) return it->second;
    Face& face = faces[key];
    if (f.height <= 0) return face;
    Substitute sub = substitute(f.name);
    FontFile file;
    FcConfig* config = configuration();
    for (const std::string& family : sub.families)
        if (file.path.empty()) file = match(config, f, family, false, sub.fixedPitch);
    if (file.path.empty()) file = match(config, f, sub.generic, true, sub.fixedPitch);
    if (ttf && !file.path.empty()) {
        // At 72 dots per inch a point is a pixel, so the size is the em
        // height; a face of bitmaps takes the index of one of its sizes.
        int size = file.strike >= 0 ? file.strike : static_cast<int>(std::lround(f.height * sub.size));
        face.font.reset(TTF_OpenFontIndex(file.path.c_str(), std::max(1, size), file.index));
    }
    if (face.font) {
        face.path = file.path;
        face.overstrike = overstrikeFor(file.path, f.height);
        // SDL_ttf synthesises a style only where the face itself lacks it.
        TTF_SetFontStyle(face.font.get(), (f.bold ? TTF_STYLE_BOLD : 0) | (f.italic ? TTF_STYLE_ITALIC : 0));
    } else {
        tellMissing(f.name, sub);
    }
    return face;
}

// The balance shows ever new numbers; the cache keeps the texts used last,
// and so the reel digits a spin draws every tick.
void FontCache::Impl::forgetOldTexts() {
    if (texts.size() < 64) return;
    std::vector<std::uint64_t> ages;
    for (const auto& [key, text] : texts) ages.push_back(text.lastUse);
    auto middle = ages.begin() + static_cast<std::ptrdiff_t>(ages.size() / 2);
    std::nth_element(ages.begin(), middle, ages.end());
    std::erase_if(texts, [&](const auto& entry) { return entry.second.lastUse < *middle; });
}

FontCache::FontCache(const std::string& privateFaces) : impl_(std::make_unique<Impl>()) {
    impl_->privateFaces = privateFaces;
    impl_->ttf = TTF_WasInit() || TTF_Init() == 0;
}

// Read at the first font asked for, which the game does while SDL connects
// to the display. A configuration of our own, so that the private faces are
// known to this program only; they are added file by file, which writes no
// cache, where adding the folder would write one into the player's home.
FcConfig* FontCache::Impl::configuration() {
    if (configRead) return config;
    configRead = true;
    config = FcInitLoadConfigAndFonts();
    if (!config) return config;
    for (const char* name : kPrivateFaceFiles) {
        std::string path = privateFaces + "/" + name;
        FcConfigAppFontAddFile(config, reinterpret_cast<const FcChar8*>(path.c_str()));
    }
    return config;
}

FontCache::~FontCache() {
    impl_->texts.clear();
    impl_->faces.clear();
    if (impl_->config) FcConfigDestroy(impl_->config);
}

std::shared_ptr<const TextMask> FontCache::render(const Font& f, const std::string& text, int scale) {
    if (text.empty()) return nullptr;
    Font big = f;
    big.height = f.height * scale;
    Impl::TextKey key{big.name, big.height, big.bold, big.italic, text};
    if (auto it = impl_->texts.find(key); it != impl_->texts.end()) {
        it->second.lastUse = ++impl_->uses;
        return it->second.mask;
    }
    std::shared_ptr<TextMask> mask;
    const Impl::Face& face = impl_->open(big);
    if (TTF_Font* font = face.font.get()) {
        SDL_Surface* s = TTF_RenderUTF8_Blended(font, text.c_str(), SDL_Color{255, 255, 255, 255});
        if (!s) return nullptr;
        const int k = face.overstrike;
        mask = crop(overstruck(alphaOf(s, k), s->w + k, s->h, k), s->w + k, s->h);
        mask->w = s->w;  // the advance stays the face's
        SDL_FreeSurface(s);
    } else {
        int w = builtinWidth(big.height, text);
        mask = crop(builtinCoverage(big.height, text, w), w, big.height);
    }
    impl_->forgetOldTexts();
    impl_->texts[key] = {mask, ++impl_->uses};
    return mask;
}

void FontCache::prerender(const Form& form) {
    for (const Control* c : form.controls())
        if (auto* label = dynamic_cast<const Label*>(c); label && label->visible())
            render(label->font(), label->caption());
}

Rect FontCache::measure(const Font& f, const std::string& text) {
    TTF_Font* font = impl_->open(f).font.get();
    if (!font) return {0, 0, builtinWidth(f.height, text), std::max(0, f.height)};
    int w = 0, h = 0;
    if (!text.empty()) TTF_SizeUTF8(font, text.c_str(), &w, &h);
    return {0, 0, w, TTF_FontHeight(font)};
}

std::string FontCache::faceFile(const Font& f) { return impl_->open(f).path; }

}  // namespace ui
