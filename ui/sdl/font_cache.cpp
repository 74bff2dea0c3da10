#include "ui/sdl/font_cache.h"

#include "ui/sdl/face_table.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <mutex>
#include <set>
#include <string_view>
#include <tuple>
#include <utility>

namespace ui {

namespace {

std::string utf8(const std::filesystem::path& p) {
    std::u8string s = p.u8string();
    return {s.begin(), s.end()};
}

// The built-in face, for a machine without fonts: digits, the minus sign
// and the letters of the game's own words ("WIN", "balance"), 5 x 7 blocks.
// A block is a tenth of the character height; the glyphs stand on rows 2
// to 8 of the ten.
constexpr int kGlyphW = 5, kGlyphH = 7, kAdvance = 6, kTop = 2;
const char* builtinGlyph(char c) {
    static const char* const digits[] = {
        "01110100011001110101110011000101110", "00100011000010000100001000010001110",
        "01110100010000100010001000100011111", "11111000100010000010000011000101110",
        "00010001100101010010111110001000010", "11111100001111000001000011000101110",
        "00110010001000011110100011000101110", "11111000010001000100010000100001000",
        "01110100011000101110100011000101110", "01110100011000101111000010001001100",
    };
    static const std::pair<char, const char*> others[] = {
        {'-', "00000000000000111110000000000000000"},
        {'W', "10001100011000110101101011101110001"},
        {'I', "01110001000010000100001000010001110"},
        {'N', "10001110011010110011100011000110001"},
        {'a', "00000000000111000001011111000101111"},
        {'b', "10000100001011011001100011000111110"},
        {'c', "00000000000111010000100001000101110"},
        {'e', "00000000000111010001111111000001110"},
        {'l', "01100001000010000100001000010001110"},
        {'n', "00000000001011011001100011000110001"},
    };
    if (c >= '0' && c <= '9') return digits[c - '0'];
    for (const auto& [letter, glyph] : others)
        if (letter == c) return glyph;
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

// The coverage of a text rendered shaded, white on black: its 8-bit
// pixels, each the index of its grey (the alpha a blended rendering would
// give, in a quarter of the memory), with `extra` empty columns on the right.
std::vector<std::uint8_t> coverageOf(SDL_Surface* s, int extra) {
    const int w = s->w + extra;
    std::vector<std::uint8_t> cell(static_cast<std::size_t>(w) * static_cast<std::size_t>(s->h));
    if (SDL_LockSurface(s) != 0) return cell;
    for (int y = 0; y < s->h; ++y) {
        const auto* row = static_cast<const std::uint8_t*>(s->pixels) + y * s->pitch;
        std::copy_n(row, s->w, cell.begin() + static_cast<std::ptrdiff_t>(y) * w);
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

// SDL_ttf's synthesised bold, made here in one pass: SDL_ttf adds each row
// of the rendered text to itself a pixel further right, `k` times over,
// clamped at full coverage, and k grows with the size (99 passes over a
// reel digit's 1.3 million pixels at scale 3, 27 ms). A clamp at every pass
// gives what one clamp of the sum gives, and the sum weighs the pixel j to
// the left by C(k, j); any weight of 255 or more only saturates.
class Emboldener {
public:
    explicit Emboldener(int k) : k_(k) {
        // C(k, j) up to the first that reaches 255; the weights mirror at k / 2.
        std::vector<std::uint64_t> low{1};
        while (static_cast<int>(low.size()) <= k) {
            const std::uint64_t j = low.size();
            const std::uint64_t next = low.back() * (static_cast<std::uint64_t>(k) - j + 1) / j;
            if (next >= 255) break;
            low.push_back(next);
        }
        m_ = static_cast<int>(low.size());
        for (int j = 0; j <= k; ++j) {
            if (j < m_) exact_.emplace_back(j, static_cast<std::uint32_t>(low[static_cast<std::size_t>(j)]));
            else if (k - j < m_) exact_.emplace_back(j, static_cast<std::uint32_t>(low[static_cast<std::size_t>(k - j)]));
        }
    }

    // Columns `from` to `from + count` of the emboldened row `in` (`w` wide,
    // nothing beyond), into `out`.
    void row(const std::uint8_t* in, int w, std::uint8_t* out, int from, int count) {
        inked_.assign(static_cast<std::size_t>(w) + 1, 0);  // nonzero pixels before x
        for (int x = 0; x < w; ++x) inked_[static_cast<std::size_t>(x) + 1] = inked_[static_cast<std::size_t>(x)] + (in[x] != 0);
        auto inkedIn = [&](int a, int b) {  // any in [a, b]
            a = std::max(a, 0), b = std::min(b, w - 1);
            return b >= a && inked_[static_cast<std::size_t>(b) + 1] > inked_[static_cast<std::size_t>(a)];
        };
        for (int i = 0; i < count; ++i) {
            const int x = from + i;
            if (m_ <= k_ - m_ && inkedIn(x - (k_ - m_), x - m_)) {  // a saturating weight
                out[i] = 255;
                continue;
            }
            std::uint32_t sum = 0;
            for (const auto& [j, weight] : exact_)
                if (x - j >= 0 && x - j < w) sum += weight * in[x - j];
            out[i] = static_cast<std::uint8_t>(std::min<std::uint32_t>(sum, 255));
        }
    }

private:
    int k_;
    int m_ = 0;  // the weights from m to k - m saturate
    std::vector<std::pair<int, std::uint32_t>> exact_;
    std::vector<int> inked_;
};

// The ink of a text rendered shaded (see coverageOf), made `bold` columns
// bolder, cut to its box straight from the surface: no cell of the whole
// line is made on the way, which at a reel digit's size left holes of its
// size between the digits' masks in the heap.
std::shared_ptr<TextMask> inkOf(SDL_Surface* s, int bold) {
    auto mask = std::make_shared<TextMask>();
    mask->w = s->w + bold;
    mask->h = s->h;
    if (SDL_LockSurface(s) != 0) return mask;
    auto rowOf = [&](int y) { return static_cast<const std::uint8_t*>(s->pixels) + y * s->pitch; };
    int x0 = s->w, x1 = -1, y0 = s->h, y1 = -1;
    for (int y = 0; y < s->h; ++y)
        for (int x = 0; x < s->w; ++x)
            if (rowOf(y)[x]) {
                x0 = std::min(x0, x), x1 = std::max(x1, x);
                y0 = std::min(y0, y), y1 = std::max(y1, y);
            }
    if (x1 >= 0) {
        mask->ink = {x0, y0, x1 + bold - x0 + 1, y1 - y0 + 1};
        mask->coverage.resize(static_cast<std::size_t>(mask->ink.w) * static_cast<std::size_t>(mask->ink.h));
        Emboldener emboldener(bold);
        for (int y = y0; y <= y1; ++y) {
            std::uint8_t* out = mask->coverage.data() + static_cast<std::ptrdiff_t>(y - y0) * mask->ink.w;
            if (bold) emboldener.row(rowOf(y), s->w, out, x0, mask->ink.w);
            else std::copy_n(rowOf(y) + x0, mask->ink.w, out);
        }
    }
    SDL_UnlockSurface(s);
    return mask;
}

}  // namespace

void embolden(std::vector<std::uint8_t>& cell, int w, int stride, int h, int k) {
    if (k <= 0 || w <= 0) return;
    Emboldener emboldener(k);
    std::vector<std::uint8_t> in(static_cast<std::size_t>(w));
    for (int y = 0; y < h; ++y) {
        std::uint8_t* row = cell.data() + static_cast<std::ptrdiff_t>(y) * stride;
        std::copy_n(row, w, in.begin());
        emboldener.row(in.data(), w, row, 0, w);
    }
}

namespace {

// The columns SDL_ttf's synthesised bold adds to a text in this font, which
// has the style `style`; 0 where the face has a bold of its own.
int synthesisedBold(TTF_Font* font, int style) {
    int bold = 0, plain = 0, h = 0;
    TTF_SizeUTF8(font, "0", &bold, &h);
    TTF_SetFontStyle(font, style & ~TTF_STYLE_BOLD);
    TTF_SizeUTF8(font, "0", &plain, &h);
    TTF_SetFontStyle(font, style);
    return std::max(0, bold - plain);
}

// One character: SDL_ttf makes a text's bold glyph by glyph, and only a
// glyph alone is the same emboldened as a whole.
bool oneCharacter(const std::string& text) {
    return !text.empty() && std::count_if(text.begin(), text.end(), [](char c) { return (c & 0xC0) != 0x80; }) == 1;
}

std::uint32_t be(const std::uint8_t* p, int n) {
    std::uint32_t v = 0;
    for (int i = 0; i < n; ++i) v = v << 8 | p[i];
    return v;
}

// A bold face with the bold face's widths but strokes as light as the
// regular's (os::boldDrawnLight) is drawn again a little to the right, as
// Windows makes a bold it lacks, by a fourteenth of the height (2 px at 27).
int overstrikeFor(const FaceTables& face, const Font& f) {
    const bool lightBold = f.bold && face.hasOs2 && face.boldFlag && os::boldDrawnLight(face.vendor);
    return lightBold ? std::max(1, static_cast<int>(std::lround(f.height / 14.0))) : 0;
}

std::optional<FaceTables> tablesOf(const os::Face& face) {
    if (!face.bytes.empty()) {
        const std::vector<std::uint8_t>& b = face.bytes;
        return readFaceTables(
            [&](std::uint64_t at, std::size_t n, std::uint8_t* out) {
                if (at > b.size() || n > b.size() - at) return false;
                std::memcpy(out, b.data() + at, n);
                return true;
            },
            face.index);
    }
    std::ifstream file(face.file, std::ios::binary);
    if (!file) return std::nullopt;
    return readFaceTables(
        [&](std::uint64_t at, std::size_t n, std::uint8_t* out) {
            file.clear();
            file.seekg(static_cast<std::streamoff>(at));
            file.read(reinterpret_cast<char*>(out), static_cast<std::streamsize>(n));
            return file && static_cast<std::size_t>(file.gcount()) == n;
        },
        face.index);
}

}  // namespace

std::optional<FaceTables> readFaceTables(const FaceBytes& read, int index) {
    std::uint8_t head[12];
    if (index < 0 || !read(0, sizeof head, head)) return std::nullopt;
    std::uint64_t directory = 0;
    if (std::memcmp(head, "ttcf", 4) == 0) {
        if (static_cast<std::uint32_t>(index) >= be(head + 8, 4)) return std::nullopt;
        std::uint8_t at[4];
        if (!read(12 + 4 * static_cast<std::uint64_t>(index), 4, at)) return std::nullopt;
        directory = be(at, 4);
        if (!read(directory, sizeof head, head)) return std::nullopt;
    } else if (index != 0) {
        return std::nullopt;
    }
    const std::size_t tables = be(head + 4, 2);
    std::vector<std::uint8_t> entries(16 * tables);
    if (!read(directory + 12, entries.size(), entries.data())) return std::nullopt;
    // A table's bytes from `from` to `to`, where the table is that long.
    auto field = [&](const char* tag, std::size_t from, std::size_t to, std::uint8_t* out) {
        for (std::size_t i = 0; i < tables; ++i) {
            const std::uint8_t* e = entries.data() + 16 * i;
            if (std::memcmp(e, tag, 4) != 0) continue;
            return be(e + 12, 4) >= to && read(std::uint64_t{be(e + 8, 4)} + from, to - from, out);
        }
        return false;
    };
    FaceTables t;
    std::uint8_t units[2];
    if (!field("head", 18, 20, units)) return std::nullopt;
    t.unitsPerEm = static_cast<int>(be(units, 2));
    if (t.unitsPerEm < 16 || t.unitsPerEm > 16384) return std::nullopt;  // the range the format allows
    std::uint8_t os2[20];  // achVendID to usWinAscent
    if (field("OS/2", 58, 78, os2)) {
        t.hasOs2 = true;
        t.vendor.assign(reinterpret_cast<const char*>(os2), 4);
        t.boldFlag = (be(os2 + 4, 2) & 0x20) != 0;
        t.winAscent = static_cast<int>(be(os2 + 16, 2));
    } else {
        std::uint8_t ascender[2];
        if (!field("hhea", 4, 6, ascender)) return std::nullopt;
        t.winAscent = static_cast<std::int16_t>(be(ascender, 2));
    }
    if (t.winAscent <= 0) return std::nullopt;
    return t;
}

struct FontCache::Impl {
    using Key = std::tuple<std::string, int, bool, bool>;
    using TextKey = std::tuple<std::string, int, bool, bool, std::string>;
    struct CloseFont {
        void operator()(TTF_Font* f) const { TTF_CloseFont(f); }
    };
    struct Face {
        std::unique_ptr<TTF_Font, CloseFont> font;  // nullptr: the built-in face
        os::Face source;     // its bytes, where it was given as bytes, last as long as the font
        int overstrike = 0;  // px
        int embolden = 0;    // px: SDL_ttf's synthesised bold, where it makes one
        int style = 0;
        int size = 0;        // as opened: points, or a face of bitmaps' strike
        // How far the text's cell is drawn below the label's top: the
        // baseline lies the face's Windows ascent below it, as the design's
        // toolkit lays text out, where SDL puts it the face's ascender down.
        int drop = 0;
    };
    struct Text {
        std::shared_ptr<const TextMask> mask;
        std::uint64_t lastUse = 0;
    };

    explicit Impl(const std::filesystem::path& privateFaces) : finder(privateFaces) {}
    os::FaceFinder finder;
    bool ttf = false;
    std::map<Key, Face> faces;
    std::map<TextKey, Text> texts;
    std::uint64_t uses = 0;
    // The painter renders a window's first texts on a thread of its own
    // while the game may measure one.
    std::mutex lock;
    std::set<std::string> told;  // design fonts already reported missing

    const Face& open(const Font& f);
    void tellMissing(const std::string& name);
    void tellUnopened(const std::string& name, const std::vector<std::filesystem::path>& files,
                      const std::string& why, const std::string& instead);
    void forgetOldTexts();
};

void FontCache::Impl::tellMissing(const std::string& name) {
    if (!told.insert(ttf ? name : std::string()).second) return;
    const std::string looked = lookedFor(finder, name);
    if (!ttf)
        std::fprintf(stderr,
                     "brimvale: the font library cannot start (%s); only digits, the minus sign and the letters of "
                     "\"WIN\" and \"balance\" are drawn, in a built-in face\n",
                     TTF_GetError());
    else
        std::fprintf(stderr,
                     "brimvale: no font found for \"%s\" (looked for %s); only its digits, the minus sign and the "
                     "letters of \"WIN\" and \"balance\" are drawn, in a built-in face\n",
                     name.c_str(), looked.c_str());
}

// Once per design font, as a missing one is told of.
void FontCache::Impl::tellUnopened(const std::string& name, const std::vector<std::filesystem::path>& files,
                                   const std::string& why, const std::string& instead) {
    if (!told.insert(name).second) return;
    std::string list;
    for (const auto& file : files) list += (list.empty() ? "" : ", ") + utf8(file);
    std::fprintf(stderr, "brimvale: cannot open the face %s for \"%s\" (%s); %s\n", list.c_str(), name.c_str(),
                 why.c_str(),
                 instead.empty() ? "only its digits are drawn, in a built-in face"
                                 : ("it is drawn in " + instead + " instead").c_str());
}

const FontCache::Impl::Face& FontCache::Impl::open(const Font& f) {
    Key key{f.name, f.height, f.bold, f.italic};
    if (auto it = faces.find(key); it != faces.end()) return it->second;
    Face& face = faces[key];
    if (f.height <= 0) return face;
    std::optional<os::Face> found = ttf ? findFace(finder, f) : std::nullopt;
    int size = 0;
    // A face found that will not open (damaged since the system listed it)
    // gives way to the next one the finder has.
    std::vector<std::filesystem::path> refused;
    std::string why;
    while (found) {
        // At 72 dots per inch a point is a pixel, so the size is the em
        // height; a face of bitmaps takes the index of one of its sizes.
        size = std::max(1, found->strike >= 0 ? found->strike
                                                        : static_cast<int>(std::lround(f.height * found->size)));
        face.source = std::move(*found);
        const os::Face& from = face.source;
        if (!from.bytes.empty()) {
            SDL_RWops* rw = SDL_RWFromConstMem(from.bytes.data(), static_cast<int>(from.bytes.size()));
            face.font.reset(rw ? TTF_OpenFontIndexRW(rw, 1, size, from.index) : nullptr);
        } else {
            // SDL takes file names in UTF-8 on every system.
            face.font.reset(TTF_OpenFontIndex(utf8(from.file).c_str(), size, from.index));
        }
        if (face.font || from.file.empty() ||
            std::find(refused.begin(), refused.end(), from.file) != refused.end())
            break;
        if (why.empty()) why = TTF_GetError();
        refused.push_back(from.file);
        found = findFace(finder, f, refused);
    }
    if (!refused.empty()) tellUnopened(f.name, refused, why, face.font ? utf8(face.source.file) : "");
    face.size = size;
    if (face.font) {
        if (auto tables = tablesOf(face.source)) {
            face.overstrike = overstrikeFor(*tables, f);
            if (face.source.strike < 0) {
                const int ascent = static_cast<int>(std::lround(static_cast<double>(tables->winAscent) * size /
                                                                tables->unitsPerEm));
                face.drop = ascent - TTF_FontAscent(face.font.get());
            }
        }
        // SDL_ttf synthesises a style only where the face itself lacks it.
        const int style = (f.bold ? TTF_STYLE_BOLD : 0) | (f.italic ? TTF_STYLE_ITALIC : 0);
        TTF_SetFontStyle(face.font.get(), style);
        face.style = style;
        if (f.bold) face.embolden = synthesisedBold(face.font.get(), style);
    } else {
        face.source = {};
        if (refused.empty()) tellMissing(f.name);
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

FontCache::FontCache(const std::filesystem::path& privateFaces) : impl_(std::make_unique<Impl>(privateFaces)) {
    impl_->ttf = TTF_WasInit() || TTF_Init() == 0;
}

void FontCache::readConfiguration() { impl_->finder.prepare(); }

FontCache::~FontCache() {
    impl_->texts.clear();
    impl_->faces.clear();
}

std::shared_ptr<const TextMask> FontCache::render(const Font& f, const std::string& text, double scale) {
    if (text.empty()) return nullptr;
    const std::lock_guard<std::mutex> hold(impl_->lock);
    Font big = f;
    big.height = static_cast<int>(std::floor(f.height * scale));
    Impl::TextKey key{big.name, big.height, big.bold, big.italic, text};
    if (auto it = impl_->texts.find(key); it != impl_->texts.end()) {
        it->second.lastUse = ++impl_->uses;
        return it->second.mask;
    }
    std::shared_ptr<TextMask> mask;
    const Impl::Face& face = impl_->open(big);
    if (TTF_Font* font = face.font.get()) {
        // SDL_ttf's bold at a reel's size takes 27 ms at scale 3 (it passes
        // over the glyph once for each of its 99 columns): a glyph alone is
        // rendered without it and made bold here.
        const int bold = oneCharacter(text) ? face.embolden : 0;
        if (bold) TTF_SetFontStyle(font, face.style & ~TTF_STYLE_BOLD);
        SDL_Surface* s = TTF_RenderUTF8_Shaded(font, text.c_str(), SDL_Color{255, 255, 255, 255}, SDL_Color{0, 0, 0, 0});
        if (bold) TTF_SetFontStyle(font, face.style);
        if (!s) return nullptr;
        const int k = face.overstrike, w = s->w + bold;
        if (k == 0) {
            mask = inkOf(s, bold);
        } else {
            std::vector<std::uint8_t> cell = coverageOf(s, bold + k);
            embolden(cell, w, w + k, s->h, bold);
            mask = crop(overstruck(std::move(cell), w + k, s->h, k), w + k, s->h);
            mask->w = w;  // the advance stays the face's
        }
        mask->ink.y += face.drop;
        SDL_FreeSurface(s);
        // The mask is what is kept; SDL_ttf would keep each glyph's pixels
        // as well (a reel digit's some 40 kB), and setting the size it has
        // drops them.
        TTF_SetFontSize(font, face.size);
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
    const std::lock_guard<std::mutex> hold(impl_->lock);
    TTF_Font* font = impl_->open(f).font.get();
    if (!font) return {0, 0, builtinWidth(f.height, text), std::max(0, f.height)};
    int w = 0, h = 0;
    if (!text.empty()) TTF_SizeUTF8(font, text.c_str(), &w, &h);
    return {0, 0, w, TTF_FontHeight(font)};
}

std::string FontCache::faceFile(const Font& f) {
    const std::lock_guard<std::mutex> hold(impl_->lock);
    const Impl::Face& face = impl_->open(f);
    if (!face.font) return "";
    if (!face.source.bytes.empty()) return TTF_FontFaceFamilyName(face.font.get());
    return utf8(face.source.file);
}

}  // namespace ui
