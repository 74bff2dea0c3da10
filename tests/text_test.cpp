// Where the labels' text lands, with the faces the game finds: on Linux
// fonts-wine's Tahoma as installed, the fallback without it, and no font at
// all; on Windows the system's faces, with the reels' face beside the
// program and without it. Each label is painted alone on black, so every
// lit pixel is its ink.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>

#include "game/paytable.h"
#include "support/pixels.h"
#include "support/virtual_platform.h"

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
                                "the program); only its digits are drawn, in a built-in face\n";

struct NoFonts {};
#else
const std::string kWineFonts = ui::os::FaceFinder::defaultFolder().string();

const Faces kFaces[] = {
    {"Installed", kWineFonts, true, true, 0},
    {"WithoutFontsWine", "/nonexistent", true, false, 0},
    {"OnlyFontsWine", kWineFonts, false, true, 1},  // no fixed-pitch face for the reels
    {"NoFontAtAll", "/nonexistent", false, false, 2},
};
const char* const kNoReelFace = "brimvale: no font found for \"Terminal\" (looked for Unifont, any fixed-pitch "
                                "monospace face); only its digits are drawn, in a built-in face\n";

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

struct Text : ::testing::TestWithParam<Faces> {
    std::optional<NoFonts> noFonts;
    std::string stderrAtStart;
    std::unique_ptr<Game> g;
    std::unique_ptr<ui::Painter> painter;
    Surface screen = makeSurface(867, 681);

    void SetUp() override {
        if (!GetParam().fonts) noFonts.emplace();
        ::testing::internal::CaptureStderr();
        g = std::make_unique<Game>(GetParam().privateFaces);
        g->runUntil(0);
        g->fonts.prerender(*g->form);
        stderrAtStart = ::testing::internal::GetCapturedStderr();
        painter = std::make_unique<ui::Painter>(g->fonts);
        g->form->Image1.setVisible(false);
        g->form->BitBtn1.setVisible(false);
        g->form->color = ui::clBlack;
    }

    // The box of the lit pixels when only `label` is shown; empty for none.
    Rect inkOf(ui::Label& label) {
        ui::Label* all[] = {&g->form->Label1, &g->form->Label2, &g->form->Label3,
                            &g->form->Label4, &g->form->Label5, &g->form->Label6};
        std::vector<bool> was;
        for (ui::Label* l : all) was.push_back(l->visible()), l->setVisible(l == &label);
        painter->paint(*g->form, screen.get(), {0, 0, 867, 681});
        for (std::size_t i = 0; i < 6; ++i) all[i]->setVisible(was[i]);
        int x0 = 867, y0 = 681, x1 = -1, y1 = -1;
        for (int y = 0; y < 681; ++y)
            for (int x = 0; x < 867; ++x)
                if (pixel(screen.get(), x, y) != ui::clBlack)
                    x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
        return x1 < 0 ? Rect{} : Rect{x0, y0, x1 - x0 + 1, y1 - y0 + 1};
    }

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
    if (GetParam().fonts || GetParam().designMetrics) {
        ASSERT_FALSE(words.empty());
        if (GetParam().designMetrics) {
            EXPECT_GE(words.x, 445);
        }
        EXPECT_LE(words.right(), 489);
    } else {
        EXPECT_TRUE(words.empty());  // the built-in face has digits only
    }
    for (const std::string& a : amounts) {
        amount.setCaption(a);
        Rect digits = inkOf(amount);
        ASSERT_FALSE(digits.empty()) << a;
        EXPECT_EQ(digits.intersect(amount.bounds()), digits) << a;
        if (!words.empty()) {
            EXPECT_GE(words.x - digits.right(), 2) << a << ": ink ends at " << digits.right();
        }
    }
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

auto fileOf(ui::FontCache& fonts, const ui::Label& l) {
    return std::filesystem::path(fonts.faceFile(l.font())).filename().string();
}

#ifdef _WIN32
// The reels' face beside the program, the others the system's, by name.
TEST(FaceFiles, TheReelFaceBesideTheProgramTahomaFromTheSystem) {
    Game g;
    EXPECT_EQ(fileOf(g.fonts, g.form->Label1), "DotGothic16-Regular.ttf");
    EXPECT_EQ(g.fonts.faceFile(g.form->Label4.font()), "Tahoma");
    EXPECT_EQ(g.fonts.faceFile(g.form->Label5.font()), "Tahoma");
    EXPECT_NE(g.fonts.faceFile(g.form->Label6.font()), "");
}
#else
// The faces behind the design's names, with fonts-wine installed and without.
TEST(FaceFiles, TahomaFromFontsWineOtherwiseLiberationSans) {
    Game g;
    EXPECT_EQ(fileOf(g.fonts, g.form->Label4), "tahomabd.ttf");
    EXPECT_EQ(fileOf(g.fonts, g.form->Label5), "tahoma.ttf");
    EXPECT_EQ(fileOf(g.fonts, g.form->Label6), "LiberationSans-Regular.ttf");
    EXPECT_EQ(fileOf(g.fonts, g.form->Label1), "unifont.otf");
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
        auto a = named.find(f), b = whole.find(f);
        ASSERT_EQ(a.has_value(), b.has_value());
        if (a && b) {
            EXPECT_EQ(a->file, b->file);
            EXPECT_EQ(a->index, b->index);
        }
    }
    if (before) ::setenv("FONTCONFIG_FILE", before->c_str(), 1);
    else ::unsetenv("FONTCONFIG_FILE");
}
#endif

}  // namespace
