/*
 * Turns a design font into an open SDL_ttf font and text into surfaces, keeping both. A font is
 * looked up by name, height and style, and on a miss fontconfig is asked for a file; rendering and
 * measuring both go through that lookup. The caches own what they hand out, so callers must not
 * free the results.
 */
#include "fonts.h"

#include <SDL.h>
#include <SDL_ttf.h>
#include <fontconfig/fontconfig.h>

#include <vector>

namespace ui {

namespace {

// Families to ask for, best first. Fontconfig falls back on its own beyond them.
std::vector<std::string> familiesFor(const std::string& name) {
    if (name == "Terminal") return {"Unifont", "monospace"};  // a blocky fixed-pitch face
    if (name == "Arial") return {"Liberation Sans", "Arimo", "Arial", "sans-serif"};
    if (name == "Tahoma" || name == "MS Sans Serif") return {"DejaVu Sans", name, "sans-serif"};
    return {name, "sans-serif"};
}

struct FontFile {
    std::string path;
    int index = 0;
};

// An empty path means nothing was found; open then has no file to load.
FontFile findFont(const Font& f) {
    FontFile found;
    FcPattern* pattern = FcPatternCreate();
    if (!pattern) return found;
    for (const std::string& family : familiesFor(f.name))
        FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    FcPatternAddInteger(pattern, FC_WEIGHT, f.bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pattern, FC_SLANT, f.italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
    // Both substitutions must run before FcFontMatch, which expects a pattern completed with the
    // configuration's rules and the defaults.
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    if (FcPattern* match = FcFontMatch(nullptr, pattern, &result)) {
        FcChar8* file = nullptr;
        // The file name belongs to match, so it is copied before that pattern is destroyed.
        if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch && file)
            found.path = reinterpret_cast<const char*>(file);
        FcPatternGetInteger(match, FC_INDEX, 0, &found.index);
        FcPatternDestroy(match);
    }
    FcPatternDestroy(pattern);
    return found;
}

// Puts red, green and blue in one number for the cache key: 1, 2, 3 give 0x010203.
std::uint32_t packed(Color c) { return (std::uint32_t{c.r} << 16) | (std::uint32_t{c.g} << 8) | c.b; }

}  // namespace

void FontCache::CloseFont::operator()(TTF_Font* f) const { TTF_CloseFont(f); }
void FontCache::FreeSurface::operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }

FontCache::FontCache() {
    if (!TTF_WasInit()) TTF_Init();
}

FontCache::~FontCache() {
    texts_.clear();
    fonts_.clear();
}

std::string FontCache::substituteFor(const std::string& name) { return familiesFor(name).front(); }

TTF_Font* FontCache::open(const Font& f) {
    // Colour is left out, as it applies on rendering, so one open font serves texts of different
    // colours.
    Key key{f.name, f.height, f.bold, f.italic};
    if (auto it = fonts_.find(key); it != fonts_.end()) return it->second.get();
    TTF_Font* font = nullptr;
    if (f.height > 0) {
        FontFile file = findFont(f);
        // At 72 dots per inch a point is a pixel, so the size is the em height.
        if (!file.path.empty()) font = TTF_OpenFontIndex(file.path.c_str(), f.height, file.index);
    }
    if (font) {
        // SDL_ttf synthesises a style only where the face itself lacks it.
        TTF_SetFontStyle(font, (f.bold ? TTF_STYLE_BOLD : 0) | (f.italic ? TTF_STYLE_ITALIC : 0));
    }
    // A failure is stored as well, so a missing font is searched for once.
    fonts_[key].reset(font);
    return font;
}

// The surface returned stays in the cache; a later call that finds 64 entries frees them, so the
// pointer must not be held across renders.
SDL_Surface* FontCache::render(const Font& f, const std::string& text, int scale) {
    // Height 11 at scale 2 becomes a font of height 22, cached under its own key.
    if (scale != 1) {
        Font big = f;
        big.height = f.height * scale;
        return render(big, text);
    }
    if (text.empty()) return nullptr;
    TextKey key{f.name, f.height, f.bold, f.italic, packed(f.color), text};
    if (auto it = texts_.find(key); it != texts_.end()) return it->second.get();
    TTF_Font* font = open(f);
    if (!font) return nullptr;
    // The balance shows ever new numbers; keep the cache from growing with them.
    if (texts_.size() >= 64) texts_.clear();
    SDL_Surface* s = TTF_RenderUTF8_Blended(font, text.c_str(), SDL_Color{f.color.r, f.color.g, f.color.b, 255});
    texts_[key].reset(s);
    return s;
}

void FontCache::prerender(const Form& form) {
    for (const Control* c : form.controls())
        if (auto* label = dynamic_cast<const Label*>(c); label && label->visible())
            render(label->font(), label->caption());
}

Rect FontCache::measure(const Font& f, const std::string& text) {
    TTF_Font* font = open(f);
    if (!font) return {};
    int w = 0, h = 0;
    // Empty text has no width but still gets the line height.
    if (!text.empty()) TTF_SizeUTF8(font, text.c_str(), &w, &h);
    return {0, 0, w, TTF_FontHeight(font)};
}

}  // namespace ui
