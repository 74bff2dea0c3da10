// Where the labels' text lands, with the faces the game finds: on Linux
// fonts-wine's Tahoma as installed, the fallback without it, and no font at
// all; on Windows the system's faces, with the reels' face beside the
// program and without it; in the page the faces beside it, and none. Each label is painted alone on black, so every
// lit pixel is its ink.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>

#include <SDL_ttf.h>

#include "game/paytable.h"
#include "support/pixels.h"
#include "support/temp_dir.h"
#include "support/virtual_platform.h"
#include "ui/sdl/face_table.h"

using namespace testing_support;
using ui::Rect;

namespace {

struct Faces {
    const char* name;
    std::string privateFaces;
    bool fonts;  // false: no face for the reels (on Linux: fontconfig's only font folder is empty)
    bool designMetrics;  // the caption's face sets "balance" at the design's 44 px
    int missing;  // design fonts without a face, each told of on stderr
};

#ifdef _WIN32
// Faces from GDI, the reels' beside the program; without it the reels take
// the built-in digits.
const Faces kFaces[] = {
    {"Installed", ui::os::FaceFinder::defaultFolder().string(), true, true, 0},
    {"WithoutTheReelFace", "C:\\nonexistent", false, true, 1},
};
const char* const kNoReelFace = "brimvale: no font found for \"Terminal\" (looked for DotGothic16-Regular.ttf beside "
                                "the program); only its digits, the minus sign and the letters of \"WIN\" and "
                                "\"balance\" are drawn, in a built-in face\n";

struct NoFonts {};
#elif defined(__EMSCRIPTEN__)
// The faces beside the page (Liberation Sans for Tahoma and Arial, as on
// Linux without fonts-wine); without them the reels and the balance take
// the built-in digits.
const Faces kFaces[] = {
    {"BesideThePage", ui::os::FaceFinder::defaultFolder().string(), true, false, 0},
    {"NoFaceBesideThePage", "/nonexistent", false, false, 2},
};
const char* const kNoReelFace = "brimvale: no font found for \"Terminal\" (looked for DotGothic16-Regular.ttf beside "
                                "the page); only its digits, the minus sign and the letters of \"WIN\" and "
                                "\"balance\" are drawn, in a built-in face\n";

struct NoFonts {};
#else
const std::string kWineFonts = ui::os::FaceFinder::defaultFolder().string();

const Faces kFaces[] = {
    {"Installed", kWineFonts, true, true, 0},
    {"WithoutFontsWine", "/nonexistent", true, false, 0},
    {"OnlyFontsWine", kWineFonts, false, true, 1},  // no fixed-pitch face for the reels
    {"NoFontAtAll", "/nonexistent", false, false, 2},
};
const char* const kNoReelFace = "brimvale: no font found for \"Terminal\" (looked for DotGothic16, Unifont, any "
                                "fixed-pitch monospace face); only its digits, the minus sign and the letters of "
                                "\"WIN\" and \"balance\" are drawn, in a built-in face\n";

// A fontconfig setup whose only font folder is empty, for as long as it lives.
struct NoFonts {
    std::filesystem::path dir = std::filesystem::temp_directory_path() / ("brimvale-nofonts-" + std::to_string(getpid()));
    std::optional<std::string> before;
    NoFonts() {
        if (const char* v = std::getenv("FONTCONFIG_FILE")) before = v;
        std::filesystem::create_directories(dir / "fonts");
        std::ofstream(dir / "fonts.conf") << "<?xml version=\"1.0\"?>\n<fontconfig><dir>" << (dir / "fonts").string()
                                          << "</dir></fontconfig>\n";
        setenv("FONTCONFIG_FILE", (dir / "fonts.conf").c_str(), 1);
    }
    ~NoFonts() {
        if (before) setenv("FONTCONFIG_FILE", before->c_str(), 1);
        else unsetenv("FONTCONFIG_FILE");
        std::filesystem::remove_all(dir);
    }
};
#endif

// The box of the lit pixels, in window pixels at `scale`, when only `label`
// of the game's labels is shown, on black; empty for none.
Rect inkAlone(Game& g, ui::Label& label, double scale = 1) {
    ui::Painter painter(g.fonts);
    painter.scale = scale;
    const int w = static_cast<int>(867 * scale), h = static_cast<int>(681 * scale);
    Surface screen = makeSurface(w, h);
    ui::Label* all[] = {&g.form->Label1, &g.form->Label2, &g.form->Label3,
                        &g.form->Label4, &g.form->Label5, &g.form->Label6};
    std::vector<bool> was;
    for (ui::Label* l : all) was.push_back(l->visible()), l->setVisible(l == &label);
    const bool image = g.form->Image1.visible(), button = g.form->BitBtn1.visible();
    const ui::Color color = g.form->color;
    g.form->Image1.setVisible(false);
    g.form->BitBtn1.setVisible(false);
    g.form->color = ui::clBlack;
    painter.paint(*g.form, screen.get(), {0, 0, 867, 681});
    for (std::size_t i = 0; i < 6; ++i) all[i]->setVisible(was[i]);
    g.form->Image1.setVisible(image);
    g.form->BitBtn1.setVisible(button);
    g.form->color = color;
    int x0 = w, y0 = h, x1 = -1, y1 = -1;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (pixel(screen.get(), x, y) != ui::clBlack)
                x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
    return x1 < 0 ? Rect{} : Rect{x0, y0, x1 - x0 + 1, y1 - y0 + 1};
}

struct Text : ::testing::TestWithParam<Faces> {
    std::optional<NoFonts> noFonts;
    std::string stderrAtStart;
    std::unique_ptr<Game> g;

    void SetUp() override {
        if (!GetParam().fonts) noFonts.emplace();
        ::testing::internal::CaptureStderr();
        g = std::make_unique<Game>(GetParam().privateFaces);
        g->runUntil(0);
        g->fonts.prerender(*g->form);
        stderrAtStart = ::testing::internal::GetCapturedStderr();
    }

    Rect inkOf(ui::Label& label) { return inkAlone(*g, label); }

    // The ink of `text` in a reel window: inside it, and as far from its
    // left edge as from its right, give or take 3 px.
    void expectCentredInside(ui::Label& reel, const std::string& text) {
        reel.setCaption(text);
        Rect ink = inkOf(reel);
        const Rect& w = reel.bounds();
        if (text.empty()) {
            EXPECT_TRUE(ink.empty()) << w.x;
            return;
        }
        ASSERT_FALSE(ink.empty()) << "\"" << text << "\" at " << w.x;
        EXPECT_EQ(ink.intersect(w), ink) << "\"" << text << "\" at " << w.x << ": ink " << ink.x << "," << ink.y
                                         << " " << ink.w << "x" << ink.h;
        // Nothing cut at the window's edges: all the text's own ink shows.
        auto own = g->fonts.render(reel.font(), text);
        EXPECT_EQ(ink.w, own->ink.w) << "\"" << text << "\" at " << w.x;
        EXPECT_EQ(ink.h, own->ink.h) << "\"" << text << "\" at " << w.x;
        int left = ink.x - w.x, right = w.right() - ink.right();
        EXPECT_LE(std::abs(left - right), 3) << "\"" << text << "\" at " << w.x << ": margins " << left << ", " << right;
    }
};

TEST_P(Text, EachDigitStandsInsideEachReelWindowCentredOnItsInk) {
    for (ui::Label* reel : {&g->form->Label1, &g->form->Label2, &g->form->Label3})
        for (char d = '0'; d <= '9'; ++d) expectCentredInside(*reel, std::string(1, d));
}

TEST_P(Text, TheMultipliersOfEveryWinDoTheSame) {
    ui::Label* reels[] = {&g->form->Label1, &g->form->Label2, &g->form->Label3};
    for (const avt::PayRule& rule : avt::PayTable) {
        auto texts = avt::ReelWindowTexts(rule.multiplier);
        for (std::size_t i = 0; i < 3; ++i) expectCentredInside(*reels[i], texts[i]);
    }
}

TEST_P(Text, TheCaptionKeepsClearOfTheWidestAmounts) {
    ui::Label& amount = g->form->Label4;
    ui::Label& caption = g->form->Label5;
    // The longest runs of the widest digit that fit the amount's box.
    std::vector<std::string> amounts = {"0", "-5", "-10", "-1000"};
    for (const char* sign : {"", "-"}) {
        std::string widest;
        for (char d = '0'; d <= '9'; ++d) {
            std::string s = sign;
            while (g->fonts.measure(amount.font(), s + d).w <= amount.bounds().w) s += d;
            if (g->fonts.measure(amount.font(), s).w > g->fonts.measure(amount.font(), widest).w) widest = s;
        }
        amounts.push_back(widest);
    }
    Rect words = inkOf(caption);
    ASSERT_FALSE(words.empty());
    if (GetParam().designMetrics) {
        EXPECT_GE(words.x, 445);
    }
    EXPECT_LE(words.right(), 489);
    for (const std::string& a : amounts) {
        amount.setCaption(a);
        Rect digits = inkOf(amount);
        ASSERT_FALSE(digits.empty()) << a;
        EXPECT_EQ(digits.intersect(amount.bounds()), digits) << a;
        EXPECT_GE(words.x - digits.right(), 2) << a << ": ink ends at " << digits.right();
    }
}

// With any face, the built-in one too, a win can be seen: the banner stands
// inside its box, its ink centred in it.
TEST_P(Text, TheWinBannerShowsInsideItsBox) {
    ui::Label& banner = g->form->Label6;
    Rect ink = inkOf(banner);
    ASSERT_FALSE(ink.empty());
    const Rect& box = banner.bounds();
    EXPECT_EQ(ink.intersect(box), ink) << ink.x << "," << ink.y << " " << ink.w << "x" << ink.h;
    EXPECT_LE(std::abs((ink.x - box.x) - (box.right() - ink.right())), 1);
    EXPECT_GT(ink.w, box.w / 3);  // three letters, not a dot
}

TEST_P(Text, AnAmountWiderThanItsBoxStaysRightAlignedAndLosesItsLeftPart) {
    ui::Label& amount = g->form->Label4;
    amount.setCaption("-8");
    Rect short8 = inkOf(amount);
    amount.setCaption("-2147483648");
    Rect wide = inkOf(amount);
    ASSERT_GT(g->fonts.measure(amount.font(), "-2147483648").w, amount.bounds().w);
    EXPECT_EQ(wide.right(), short8.right());
    // Cut at the box's left edge: the ink runs up to it, or to within the
    // gap between two digits.
    EXPECT_GE(wide.x, amount.bounds().x);
    EXPECT_LE(wide.x, amount.bounds().x + 4);
}

TEST_P(Text, OnlyAMissingFontIsToldOfOnStderr) {
#ifdef __EMSCRIPTEN__
    GTEST_SKIP() << "GoogleTest cannot capture stderr under Node";
#endif
    // One line per design font without a face: of those shown at start,
    // the reels' and the balance's (the banner's is opened when it shows).
    EXPECT_EQ(std::count(stderrAtStart.begin(), stderrAtStart.end(), '\n'), GetParam().missing) << stderrAtStart;
    if (GetParam().fonts) {
        EXPECT_NE(g->fonts.faceFile(g->form->Label1.font()), "");
    } else {
        EXPECT_NE(stderrAtStart.find(kNoReelFace), std::string::npos) << stderrAtStart;
        EXPECT_EQ(g->fonts.faceFile(g->form->Label1.font()), "");
    }
}

TEST_P(Text, TheBoldAmountIsDrawnHeavierThanRegularText) {
    if (!GetParam().fonts && !GetParam().designMetrics) GTEST_SKIP() << "the built-in face has one weight";
    auto lit = [&](const ui::Font& f) {
        auto mask = g->fonts.render(f, "-1000");
        long sum = 0;
        for (std::uint8_t c : mask->coverage) sum += c;
        return sum;
    };
    ui::Font bold = g->form->Label4.font(), regular = bold;
    regular.bold = false;
    EXPECT_GT(lit(bold), lit(regular) * 13 / 10);
}

INSTANTIATE_TEST_SUITE_P(Faces, Text, ::testing::ValuesIn(kFaces),
                         [](const auto& test) { return std::string(test.param.name); });

// The balance shows ever new amounts; the digits a spin draws every tick
// stay cached through them, since rendering one costs more than a tick.
TEST(TextCache, KeepsTheReelDigitsThroughManyAmounts) {
    Game g;
    const ui::Font& reel = g.form->Label1.font();
    auto seven = g.fonts.render(reel, "7");
    for (int i = 0; i < 500; ++i) {
        g.fonts.render(g.form->Label4.font(), std::to_string(i * 5));
        if (i % 10 == 0) g.fonts.render(reel, "7");
    }
    EXPECT_EQ(g.fonts.render(reel, "7").get(), seven.get());
}

// The amount and its caption stand on the baselines the design's toolkit
// gives them: the box's top plus the face's Windows ascent, 27 px for the
// amount and 13 for the caption, at scale 1 (y 667 and 666), and twice that
// below twice the box's top at scale 2. The lowest ink row is the one above
// the baseline.
TEST(Baselines, OfTheAmountAndItsCaptionAreTheFacesWindowsAscentBelowTheBoxTop) {
#ifdef __EMSCRIPTEN__
    // The page draws them in Liberation Sans, made to Arial's widths: its
    // Windows ascent is smaller than Tahoma's, and so its baselines higher.
    GTEST_SKIP() << "these are Tahoma's baselines";
#endif
    Game g;
    g.runUntil(0);
    struct Case {
        ui::Label* label;
        const char* text;
        double scale;
        int baseline;
    } cases[] = {
        {&g.form->Label4, "0", 1, 667},        {&g.form->Label4, "-1000", 1, 667},
        {&g.form->Label5, "balance", 1, 666},  {&g.form->Label4, "0", 2, 2 * 640 + 2 * 27},
        {&g.form->Label4, "-1000", 2, 2 * 640 + 2 * 27}, {&g.form->Label5, "balance", 2, 2 * 653 + 2 * 13},
    };
    for (const Case& c : cases) {
        c.label->setCaption(c.text);
        Rect ink = inkAlone(g, *c.label, c.scale);
        ASSERT_FALSE(ink.empty()) << c.text;
        EXPECT_NEAR(ink.bottom(), c.baseline, 1) << "\"" << c.text << "\" at scale " << c.scale << ": ink " << ink.y
                                                 << " to " << ink.bottom() - 1;
    }
}

// The reels' digits as every system draws them, in the same face at the
// same size: the ink box of each in the first reel window, on Linux and on
// Windows alike, to a pixel.
TEST(ReelDigits, AreInkedAlikeOnEverySystem) {
    Game g;
    g.runUntil(0);
    ui::Label& reel = g.form->Label1;
    ASSERT_EQ(std::filesystem::path(g.fonts.faceFile(reel.font())).filename(), ui::os::kReelFaceFile);
    // x, y, width, height: each digit stands on the window's lowest row.
    const Rect want[10] = {
        {68, 292, 180, 221}, {111, 292, 95, 221}, {64, 292, 188, 221}, {68, 292, 180, 221}, {66, 292, 185, 221},
        {73, 292, 170, 221}, {68, 292, 180, 221}, {78, 292, 161, 221}, {68, 292, 180, 221}, {68, 292, 180, 221},
    };
    for (int d = 0; d <= 9; ++d) {
        reel.setCaption(std::to_string(d));
        const Rect ink = inkAlone(g, reel), w = want[d];
        EXPECT_TRUE(std::abs(ink.x - w.x) <= 1 && std::abs(ink.y - w.y) <= 1 && std::abs(ink.w - w.w) <= 1 &&
                    std::abs(ink.h - w.h) <= 1)
            << d << ": ink " << ink.x << "," << ink.y << " " << ink.w << "x" << ink.h << ", want " << w.x << "," << w.y
            << " " << w.w << "x" << w.h;
    }
}

// At each scale a window opens at, every digit still stands whole inside
// its reel window: the text's height is rounded down with the boxes.
TEST(ReelDigits, StandWholeInsideTheirWindowsAtEveryScale) {
    Game g;
    g.runUntil(0);
    ui::Label& reel = g.form->Label1;
    for (double s : {1.25, 1.5, 1.75, 2.0, 2.25, 2.5, 3.0})
        for (int d = 0; d <= 9; ++d) {
            reel.setCaption(std::to_string(d));
            const Rect ink = inkAlone(g, reel, s), box = ui::toTarget(reel.bounds(), s);
            auto own = g.fonts.render(reel.font(), std::to_string(d), s);
            EXPECT_EQ(ink.intersect(box), ink) << d << " at scale " << s;
            EXPECT_EQ(ink.h, own->ink.h) << d << " at scale " << s << ": its foot is cut off";
            EXPECT_EQ(ink.w, own->ink.w) << d << " at scale " << s;
        }
}

// The reels' face has no bold of its own, and the game makes it as SDL_ttf
// would, to the pixel: against SDL_ttf's own bold at the reel's sizes from
// scale 1 to scale 3, and at a small one.
TEST(ReelDigits, AreMadeBoldAsSdlTtfMakesThem) {
    Game g;
    const std::filesystem::path file = g.fonts.faceFile(g.form->Label1.font());
    if (!std::filesystem::is_regular_file(file)) GTEST_SKIP() << "the reels' face is no file here";
    for (int size : {27, 333, 999}) {
        std::unique_ptr<TTF_Font, void (*)(TTF_Font*)> font(TTF_OpenFont(file.string().c_str(), size), TTF_CloseFont);
        ASSERT_TRUE(font) << TTF_GetError();
        for (const char* text : {"7", "4"}) {
            auto render = [&](int style) {
                TTF_SetFontStyle(font.get(), style);
                return Surface(TTF_RenderUTF8_Shaded(font.get(), text, {255, 255, 255, 255}, {0, 0, 0, 0}));
            };
            Surface bold = render(TTF_STYLE_BOLD | TTF_STYLE_ITALIC), plain = render(TTF_STYLE_ITALIC);
            ASSERT_TRUE(bold && plain);
            const int k = bold->w - plain->w;
            ASSERT_GT(k, 0) << size;
            std::vector<std::uint8_t> cell(static_cast<std::size_t>(bold->w * bold->h));
            for (int y = 0; y < plain->h; ++y)
                std::copy_n(static_cast<const std::uint8_t*>(plain->pixels) + y * plain->pitch, plain->w,
                            cell.begin() + y * bold->w);
            ui::embolden(cell, bold->w, bold->w, bold->h, k);
            int differing = 0;
            for (int y = 0; y < bold->h; ++y)
                for (int x = 0; x < bold->w; ++x)
                    differing += cell[static_cast<std::size_t>(y * bold->w + x)] !=
                                 static_cast<const std::uint8_t*>(bold->pixels)[y * bold->pitch + x];
            EXPECT_EQ(differing, 0) << "\"" << text << "\" at " << size << " px";
        }
    }
    // And the reel's own text, as the cache keeps it: SDL_ttf's bold, cut
    // to its ink, to the pixel.
    for (double scale : {1.0, 3.0}) {
        auto mask = g.fonts.render(g.form->Label1.font(), "7", scale);
        ASSERT_TRUE(mask && !mask->ink.empty());
        int size = 1;
        std::unique_ptr<TTF_Font, void (*)(TTF_Font*)> font(nullptr, TTF_CloseFont);
        for (; size < 2000 && !font; size += std::max(1, size / 64)) {  // the size whose cell is the mask's
            font.reset(TTF_OpenFont(file.string().c_str(), size));
            if (font && TTF_FontHeight(font.get()) < mask->h) font.reset();
        }
        ASSERT_TRUE(font) << scale;
        for (int less = size; less > 1 && TTF_FontHeight(font.get()) > mask->h; --less)
            font.reset(TTF_OpenFont(file.string().c_str(), less - 1));
        ASSERT_EQ(TTF_FontHeight(font.get()), mask->h) << scale;
        TTF_SetFontStyle(font.get(), TTF_STYLE_BOLD | TTF_STYLE_ITALIC);
        Surface bold(TTF_RenderUTF8_Shaded(font.get(), "7", {255, 255, 255, 255}, {0, 0, 0, 0}));
        ASSERT_TRUE(bold);
        ASSERT_EQ(bold->w, mask->w) << scale;
        auto at = [&](int x, int y) { return static_cast<const std::uint8_t*>(bold->pixels)[y * bold->pitch + x]; };
        Rect ink{bold->w, bold->h, 0, 0};  // SDL_ttf's, as x0, y0, x1, y1 first
        for (int y = 0; y < bold->h; ++y)
            for (int x = 0; x < bold->w; ++x)
                if (at(x, y)) ink = {std::min(ink.x, x), std::min(ink.y, y), std::max(ink.w, x), std::max(ink.h, y)};
        ink = {ink.x, ink.y, ink.w - ink.x + 1, ink.h - ink.y + 1};
        // The mask stands lower by the face's drop to its Windows ascent.
        ASSERT_EQ(mask->ink.x, ink.x) << scale;
        ASSERT_EQ(mask->ink.w, ink.w) << scale;
        ASSERT_EQ(mask->ink.h, ink.h) << scale;
        int differing = 0;
        for (int y = 0; y < ink.h; ++y)
            for (int x = 0; x < ink.w; ++x)
                differing += mask->coverage[static_cast<std::size_t>(y * ink.w + x)] != at(ink.x + x, ink.y + y);
        EXPECT_EQ(differing, 0) << "the reel's 7 at scale " << scale;
    }
}

// A face's file as the reader of its tables meets it: a table directory of
// `tables`, each table's bytes after it, in the order given.
struct SfntTable {
    const char* tag;
    std::vector<std::uint8_t> bytes;
    std::uint32_t claimedLength = 0;  // when not 0, what the directory says in place of the real length
    std::uint32_t offsetPastEnd = 0;  // when not 0, added to the table's offset
};
void put(std::vector<std::uint8_t>& b, std::size_t at, std::uint32_t v, int n) {
    for (int i = 0; i < n; ++i) b[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(v >> (8 * (n - 1 - i)));
}
std::vector<std::uint8_t> sfnt(const std::vector<SfntTable>& tables) {
    std::vector<std::uint8_t> b(12 + 16 * tables.size());
    put(b, 0, 0x00010000, 4);
    put(b, 4, static_cast<std::uint32_t>(tables.size()), 2);
    for (std::size_t i = 0; i < tables.size(); ++i) {
        const std::size_t e = 12 + 16 * i;
        std::copy_n(tables[i].tag, 4, b.begin() + static_cast<std::ptrdiff_t>(e));
        put(b, e + 8, static_cast<std::uint32_t>(b.size()) + tables[i].offsetPastEnd, 4);
        put(b, e + 12, tables[i].claimedLength ? tables[i].claimedLength : static_cast<std::uint32_t>(tables[i].bytes.size()), 4);
        b.insert(b.end(), tables[i].bytes.begin(), tables[i].bytes.end());
    }
    return b;
}
std::vector<std::uint8_t> headTable(int unitsPerEm) {
    std::vector<std::uint8_t> t(54);
    put(t, 18, static_cast<std::uint32_t>(unitsPerEm), 2);
    return t;
}
std::vector<std::uint8_t> os2Table(const char* vendor, int fsSelection, int winAscent, std::size_t length = 96) {
    std::vector<std::uint8_t> t(length);
    if (length >= 78) {
        std::copy_n(vendor, 4, t.begin() + 58);
        put(t, 62, static_cast<std::uint32_t>(fsSelection), 2);
        put(t, 74, static_cast<std::uint32_t>(winAscent), 2);
    }
    return t;
}
std::vector<std::uint8_t> hheaTable(int ascender) {
    std::vector<std::uint8_t> t(36);
    put(t, 4, static_cast<std::uint32_t>(ascender) & 0xffff, 2);
    return t;
}
// Two faces in one collection.
std::vector<std::uint8_t> collection(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b) {
    std::vector<std::uint8_t> c(20);
    std::copy_n("ttcf", 4, c.begin());
    put(c, 4, 0x00010000, 4);
    put(c, 8, 2, 4);
    // Each face's offsets are from the file's start: move them along.
    auto placed = [&](std::vector<std::uint8_t> face, std::uint32_t at) {
        const std::uint32_t tables = static_cast<std::uint32_t>(face[4]) << 8 | face[5];
        for (std::uint32_t i = 0; i < tables; ++i) {
            const std::size_t e = 12 + 16 * i + 8;
            put(face, e, (static_cast<std::uint32_t>(face[e]) << 24 | static_cast<std::uint32_t>(face[e + 1]) << 16 |
                          static_cast<std::uint32_t>(face[e + 2]) << 8 | face[e + 3]) + at, 4);
        }
        return face;
    };
    put(c, 12, 20, 4);
    put(c, 16, static_cast<std::uint32_t>(20 + a.size()), 4);
    auto first = placed(a, 20), second = placed(b, static_cast<std::uint32_t>(20 + a.size()));
    c.insert(c.end(), first.begin(), first.end());
    c.insert(c.end(), second.begin(), second.end());
    return c;
}

std::optional<ui::FaceTables> tablesOfBytes(const std::vector<std::uint8_t>& b, int index = 0) {
    return ui::readFaceTables(
        [&](std::uint64_t at, std::size_t n, std::uint8_t* out) {
            if (at > b.size() || n > b.size() - at) return false;
            std::copy_n(b.begin() + static_cast<std::ptrdiff_t>(at), n, out);
            return true;
        },
        index);
}

// The face's own tables, read from a file the system handed over: what
// they say where they say it, nothing where they run short or past the end.
TEST(FaceTables, AreReadWhereTheFileHoldsThemAndNowhereElse) {
    const auto wine = sfnt({{"head", headTable(2048)}, {"OS/2", os2Table("Wine", 0xa0, 2049)}, {"hhea", hheaTable(1566)}});
    const auto noOs2 = sfnt({{"hhea", hheaTable(1160)}, {"head", headTable(1000)}});
    struct Case {
        const char* what;
        std::vector<std::uint8_t> bytes;
        int index;
        std::optional<int> winAscent;  // nothing: no tables
        const char* vendor = "";
        bool bold = false;
    } cases[] = {
        {"a bold face of Wine's", wine, 0, 2049, "Wine", true},
        {"no OS/2 table: hhea's ascender", noOs2, 0, 1160},
        {"an OS/2 table too short for the Windows ascent", sfnt({{"head", headTable(2048)}, {"OS/2", os2Table("", 0, 0, 70)}, {"hhea", hheaTable(1500)}}), 0, 1500},
        {"the second face of a collection", collection(noOs2, wine), 1, 2049, "Wine", true},
        {"the first face of a collection", collection(noOs2, wine), 0, 1160},
        {"a face past the collection's count", collection(noOs2, wine), 2, std::nullopt},
        {"a face number of a single face's file", wine, 1, std::nullopt},
        {"a negative face number", wine, -1, std::nullopt},
        {"an OS/2 table cut off by the file's end", sfnt({{"head", headTable(2048)}, {"hhea", hheaTable(1500)}, {"OS/2", os2Table("", 0, 0, 70), 96}}), 0, 1500},
        {"a table that starts past the file's end", sfnt({{"head", headTable(2048)}, {"OS/2", os2Table("Wine", 0, 2049), 0, 1u << 31}, {"hhea", hheaTable(900)}}), 0, 900},
        {"no head table", sfnt({{"OS/2", os2Table("Wine", 0, 2049)}}), 0, std::nullopt},
        {"no em size", sfnt({{"head", headTable(0)}, {"OS/2", os2Table("Wine", 0, 2049)}}), 0, std::nullopt},
        {"no ascent at all", sfnt({{"head", headTable(2048)}, {"hhea", hheaTable(-5)}}), 0, std::nullopt},
        {"a directory cut short", std::vector<std::uint8_t>(wine.begin(), wine.begin() + 30), 0, std::nullopt},
        {"an empty file", {}, 0, std::nullopt},
    };
    for (const Case& c : cases) {
        auto t = tablesOfBytes(c.bytes, c.index);
        ASSERT_EQ(t.has_value(), c.winAscent.has_value()) << c.what;
        if (!t) continue;
        EXPECT_EQ(t->winAscent, *c.winAscent) << c.what;
        EXPECT_EQ(t->vendor, c.vendor) << c.what;
        EXPECT_EQ(t->boldFlag, c.bold) << c.what;
    }
}

// A system that has only the families it is given, each a file of the
// family's name, and where it has none of them a face of whatever kind it
// is asked for.
struct FamiliesOnly {
    static ui::os::Face fileNamed(const std::string& name) {
        ui::os::Face face;
        face.file = name;
        return face;
    }
    std::vector<std::string> has;
    bool hasAny = true;
    std::optional<ui::os::FamilyFace> findFamily(const std::vector<std::string>& families, const ui::Font&, bool,
                                                 const std::vector<std::filesystem::path>& refused) {
        for (std::size_t i = 0; i < families.size(); ++i)
            if (std::find(has.begin(), has.end(), families[i]) != has.end() &&
                std::find(refused.begin(), refused.end(), families[i]) == refused.end())
                return ui::os::FamilyFace{i, fileNamed(families[i])};
        return std::nullopt;
    }
    std::optional<ui::os::Face> findAny(const ui::Font&, ui::os::GenericKind kind, bool fixedPitch,
                                        const std::vector<std::filesystem::path>&) {
        if (!hasAny) return std::nullopt;
        return fileNamed(lookedForAny("", kind, fixedPitch));
    }
    std::string lookedForFamily(const std::string& family) const { return family; }
    std::string lookedForAny(const std::string&, ui::os::GenericKind kind, bool fixedPitch) const {
        return std::string("any ") + (fixedPitch ? "fixed-pitch " : "") +
               (kind == ui::os::GenericKind::Monospace ? "monospace" : "sans-serif");
    }
};

// Each design name's families in their order, each at its size, then a
// face of its kind: whichever of them a system has.
TEST(FaceTable, EachNameTakesTheBestFamilyTheSystemHasAtItsSize) {
    struct Case {
        const char* name;
        std::vector<std::string> has;
        std::vector<std::filesystem::path> refused;
        std::string face;
        double size;
    } cases[] = {
        {"Terminal", {"Unifont", "DotGothic16"}, {}, "DotGothic16", 0.81},
        {"Terminal", {"Unifont"}, {}, "Unifont", 0.9},
        {"Terminal", {"DotGothic16", "Unifont"}, {"DotGothic16"}, "Unifont", 0.9},
        {"Terminal", {"Liberation Sans"}, {}, "any fixed-pitch monospace", 0.9},
        {"Tahoma", {"DejaVu Sans", "Liberation Sans"}, {}, "Liberation Sans", 1},
        {"Tahoma", {"Tahoma", "Liberation Sans"}, {}, "Tahoma", 1},
        {"MS Sans Serif", {"DejaVu Sans", "Tahoma"}, {}, "Tahoma", 1},
        {"MS Sans Serif", {}, {}, "any sans-serif", 1},
        // Liberation Sans even where Arial itself is there, as always.
        {"Arial", {"Arial", "Liberation Sans"}, {}, "Liberation Sans", 1},
        {"Arial", {"Arial", "Arimo"}, {}, "Arimo", 1},
        {"Courier New", {"Courier New"}, {}, "Courier New", 1},
        {"Courier New", {"Liberation Mono"}, {}, "any sans-serif", 1},
    };
    for (const Case& c : cases) {
        FamiliesOnly system{c.has};
        auto face = ui::findFace(system, {c.name, 27, true, false, {}}, c.refused);
        ASSERT_TRUE(face) << c.name;
        EXPECT_EQ(face->file, c.face) << c.name;
        EXPECT_EQ(face->size, c.size) << c.name << " in " << c.face;
    }
    FamiliesOnly nothing{{}, false};
    EXPECT_FALSE(ui::findFace(nothing, {"Terminal", 27, true, false, {}}));
}

// The message names each place looked in, once, in order.
TEST(FaceTable, WhatWasLookedForIsNamedInOrder) {
    FamiliesOnly system;
    EXPECT_EQ(ui::lookedFor(system, "Terminal"), "DotGothic16, Unifont, any fixed-pitch monospace");
    EXPECT_EQ(ui::lookedFor(system, "Tahoma"), "Tahoma, Liberation Sans, DejaVu Sans, any sans-serif");
    struct OnePlace : FamiliesOnly {
        std::string lookedForFamily(const std::string&) const { return "the one file"; }
        std::string lookedForAny(const std::string&, ui::os::GenericKind, bool) const { return "the one file"; }
    } onePlace;
    EXPECT_EQ(ui::lookedFor(onePlace, "MS Sans Serif"), "the one file");
}

auto fileOf(ui::FontCache& fonts, const ui::Label& l) {
    return std::filesystem::path(fonts.faceFile(l.font())).filename().string();
}

#ifdef _WIN32
// The reels' face beside the program, the others the system's, by name.
TEST(FaceFiles, TheReelFaceBesideTheProgramTahomaFromTheSystem) {
    Game g;
    EXPECT_EQ(fileOf(g.fonts, g.form->Label1), ui::os::kReelFaceFile);
    EXPECT_EQ(g.fonts.faceFile(g.form->Label4.font()), "Tahoma");
    EXPECT_EQ(g.fonts.faceFile(g.form->Label5.font()), "Tahoma");
    EXPECT_NE(g.fonts.faceFile(g.form->Label6.font()), "");
}

// A reel face beside the program that will not open: the built-in digits,
// and one line naming the file.
TEST(FaceFiles, AReelFaceThatWillNotOpenIsNamed) {
    namespace fs = std::filesystem;
    const testing_support::TempDir folder;
    const fs::path dir = folder.path;
    const fs::path reel = dir / ui::os::kReelFaceFile;
    std::ofstream(reel, std::ios::binary) << std::string(100, '\0');
    {
        ui::FontCache fonts(dir);
        ::testing::internal::CaptureStderr();
        EXPECT_EQ(fonts.faceFile({"Terminal", 333, true, true, ui::clRed}), "");
        const std::string said = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
        EXPECT_NE(said.find("cannot open the face " + reel.string() + " for \"Terminal\""), std::string::npos) << said;
        EXPECT_NE(said.find("in a built-in face"), std::string::npos) << said;
    }
}
#elif defined(__EMSCRIPTEN__)
TEST(FaceFiles, TheFacesBesideThePage) {
    Game g;
    EXPECT_EQ(fileOf(g.fonts, g.form->Label1), "DotGothic16-Regular.ttf");
    EXPECT_EQ(fileOf(g.fonts, g.form->Label4), "BrimvaleSans-Bold.ttf");
    EXPECT_EQ(fileOf(g.fonts, g.form->Label5), "BrimvaleSans-Regular.ttf");
    EXPECT_EQ(fileOf(g.fonts, g.form->Label6), "BrimvaleSans-Regular.ttf");
}
#else
// The faces behind the design's names, with fonts-wine installed and without.
TEST(FaceFiles, TahomaFromFontsWineOtherwiseLiberationSansTheReelFace) {
    Game g;
    EXPECT_EQ(fileOf(g.fonts, g.form->Label4), "tahomabd.ttf");
    EXPECT_EQ(fileOf(g.fonts, g.form->Label5), "tahoma.ttf");
    EXPECT_EQ(fileOf(g.fonts, g.form->Label6), "LiberationSans-Regular.ttf");
    EXPECT_EQ(fileOf(g.fonts, g.form->Label1), ui::os::kReelFaceFile);
    Game without("/nonexistent");
    EXPECT_EQ(fileOf(without.fonts, without.form->Label4), "LiberationSans-Bold.ttf");
    EXPECT_EQ(fileOf(without.fonts, without.form->Label5), "LiberationSans-Regular.ttf");
}

// Named families are looked for in a configuration read in a fraction of
// the time of the system's whole one (which it reads when
// FONTCONFIG_FILE names one): each font, the design's and others, gets the
// face the whole configuration gives, a family that is not there too.
TEST(FaceFiles, EachFaceIsTheOneTheWholeConfigurationGives) {
    const ui::Font fonts[] = {
        {"Terminal", 333, true, true, ui::clRed},   {"Tahoma", 27, true, false, ui::clLime},
        {"Tahoma", 13, false, false, ui::clLime},   {"Arial", 160, false, false, ui::clRed},
        {"MS Sans Serif", 13, false, false, {}},    {"DejaVu Sans Mono", 20, true, false, {}},
        {"Liberation Serif", 20, false, true, {}},  {"No Such Family", 20, false, false, {}},
    };
    ui::os::FaceFinder named(kWineFonts);
    named.prepare();  // before FONTCONFIG_FILE is set, for the other
    std::optional<std::string> before;
    if (const char* v = std::getenv("FONTCONFIG_FILE")) before = v;
    ::setenv("FONTCONFIG_FILE", "/etc/fonts/fonts.conf", 1);
    ui::os::FaceFinder whole(kWineFonts);
    for (const ui::Font& f : fonts) {
        SCOPED_TRACE(f.name + (f.bold ? " bold" : "") + (f.italic ? " italic" : ""));
        auto a = ui::findFace(named, f), b = ui::findFace(whole, f);
        ASSERT_EQ(a.has_value(), b.has_value());
        if (a && b) {
            EXPECT_EQ(a->file, b->file);
            EXPECT_EQ(a->index, b->index);
        }
    }
    if (before) ::setenv("FONTCONFIG_FILE", before->c_str(), 1);
    else ::unsetenv("FONTCONFIG_FILE");
}

// The reels' face damaged after fontconfig listed it: the reels take the
// next face of their rule, Unifont, and the one line on stderr names the
// file that would not open.
TEST(FaceFiles, AReelFaceThatWillNotOpenGivesWayToTheNext) {
    namespace fs = std::filesystem;
    const fs::path dir = fs::temp_directory_path() / ("brimvale-damaged-" + std::to_string(getpid()));
    fs::create_directories(dir / "fonts");
    const fs::path reel = dir / "fonts" / ui::os::kReelFaceFile, unifont = dir / "fonts" / "unifont.otf";
    fs::copy_file("/usr/share/fonts/truetype/dotgothic16/DotGothic16-Regular.ttf", reel);
    fs::copy_file("/usr/share/fonts/opentype/unifont/unifont.otf", unifont);
    std::ofstream(dir / "fonts.conf") << "<?xml version=\"1.0\"?>\n<fontconfig><dir>" << (dir / "fonts").string()
                                      << "</dir><cachedir>" << (dir / "cache").string() << "</cachedir></fontconfig>\n";
    std::optional<std::string> before;
    if (const char* v = std::getenv("FONTCONFIG_FILE")) before = v;
    ::setenv("FONTCONFIG_FILE", (dir / "fonts.conf").c_str(), 1);
    {
        ui::FontCache fonts("/nonexistent");
        ASSERT_EQ(fonts.faceFile({"Terminal", 100, true, true, ui::clRed}), reel.string());  // listed, and opened
        fs::resize_file(reel, 100);  // its header and table directory cut off
        ::testing::internal::CaptureStderr();
        const ui::Font f{"Terminal", 333, true, true, ui::clRed};
        EXPECT_EQ(fonts.faceFile(f), unifont.string());
        EXPECT_TRUE(fonts.render(f, "7"));
        const std::string said = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
        EXPECT_NE(said.find("cannot open the face " + reel.string() + " for \"Terminal\""), std::string::npos) << said;
        EXPECT_NE(said.find("drawn in " + unifont.string()), std::string::npos) << said;
    }
    if (before) ::setenv("FONTCONFIG_FILE", before->c_str(), 1);
    else ::unsetenv("FONTCONFIG_FILE");
    fs::remove_all(dir);
}
#endif

}  // namespace
