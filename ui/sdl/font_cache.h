// Fonts by name, found through the system (ui/sdl/system_seam.h), where the faces a
// Windows machine would have are mapped to ones of the same kind and
// metrics (ui/sdl/face_table.h); bold and italic are synthesised where the face found has neither.
// Each label's text stands on the baseline the design's toolkit gives it, the
// face's Windows ascent below the label's top. Where no face of the kind is
// installed at all, a small built-in blocky face draws the digits and the
// game's own words, so that the reels, the balance and a win can be seen.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ui/controls.h"
#include "ui/form.h"
#include "ui/sdl/system_seam.h"

namespace ui {

// A line of text as 8-bit coverage (0 none, 255 full), drawn in the font's
// colour by the painter. Only the pixels inside `ink` are kept.
struct TextMask {
    int w = 0, h = 0;  // the line's cell: its advance and the font's height
    Rect ink;          // the covered pixels' box, from the cell's top at the label's; empty if none
    std::vector<std::uint8_t> coverage;  // ink.w * ink.h, row by row
    std::uint8_t at(int x, int y) const {  // cell coordinates
        return ink.contains(x, y) ? coverage[static_cast<std::size_t>((y - ink.y) * ink.w + x - ink.x)] : 0;
    }
};

// What a face's own tables say of its vertical metrics and its maker.
struct FaceTables {
    int unitsPerEm = 0;
    int winAscent = 0;       // OS/2 usWinAscent, or hhea's ascender where the face has no OS/2 table
    bool hasOs2 = false;
    std::string vendor;      // OS/2 achVendID, four characters; empty without OS/2
    bool boldFlag = false;   // OS/2 fsSelection's bold bit
};

// Reads `n` bytes at `offset` of a face's file into `out`; false where the
// file is shorter.
using FaceBytes = std::function<bool(std::uint64_t offset, std::size_t n, std::uint8_t* out)>;

// The tables of face `index` of a TrueType or OpenType file or collection;
// nothing where the file is not one, or a table it needs is missing or runs
// past its end. Fonts come from the system, so every offset is checked.
std::optional<FaceTables> readFaceTables(const FaceBytes& read, int index);

// SDL_ttf's synthesised bold of `k` pixels, made in one pass over rows `w`
// wide of an 8-bit coverage cell `stride` wide: each pixel as SDL_ttf's k
// passes of adding its left neighbour, clamped at 255, leave it.
void embolden(std::vector<std::uint8_t>& cell, int w, int stride, int h, int k);

class FontCache : public TextMeasurer {
public:
    // `privateFaces`: a folder of faces made known to this cache only (on
    // Linux fonts-wine's, on Windows the program's own); a missing folder or
    // file is skipped.
    explicit FontCache(const std::filesystem::path& privateFaces = os::FaceFinder::defaultFolder());
    ~FontCache() override;
    FontCache(const FontCache&) = delete;
    FontCache& operator=(const FontCache&) = delete;

    // Reads the system's font configuration (fontconfig's, on Linux) and
    // our private faces now rather than at the first font: plain files into
    // plain memory, no SDL, so it may run on another thread while nothing
    // else uses the cache.
    void readConfiguration();

    // The text's coverage, cached; at a scale, from the font opened that
    // many times as high, rounded down to a whole pixel as the boxes are.
    // The mask is shared: it stays valid as long as the caller holds it,
    // whatever the cache drops. nullptr for empty text.
    std::shared_ptr<const TextMask> render(const Font& f, const std::string& text, double scale = 1);

    Rect measure(const Font& font, const std::string& text) override;

    // Renders the texts the form's visible labels show, at scale 1, so that
    // painting it first only copies them.
    void prerender(const Form& form);

    // The file of the face drawn for a font, or its family where the system
    // gave the face as bytes; empty for the built-in face.
    std::string faceFile(const Font& f);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace ui
