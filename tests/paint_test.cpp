// What the painter puts on the screen: the pixels a player sees.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>

#include "support/pixels.h"
#include "support/virtual_platform.h"

using namespace testing_support;
using ui::Color;
using ui::Rect;

namespace {

// Each rectangle is x, y, width, height, with the right edge exclusive: the first covers columns
// 60 to 256, so 257 is already outside it.
const Rect kReels[] = {{60, 232, 197, 281}, {268, 232, 197, 281}, {476, 232, 197, 281}};  // over the black window
const Rect kBalance{336, 640, 105, 28};
const Rect kBannerAboveReels{88, 8, 577, 184};
const Rect kStart{472, 552, 79, 79};

struct Painted : ::testing::Test {
    Game g;
    ui::Painter painter{g.fonts};
    Surface screen = makeSurface(867, 681);

    Painted() { g.runUntil(0); }  // the window becomes active

    // Every call draws into the one surface the fixture owns and returns a pointer to it. A second
    // call overwrites the pixels of the first, so a test that compares two states must copy out
    // its counts or colours before painting again.
    SDL_Surface* paint() {
        painter.paint(*g.form, screen.get(), g.form->clientRect());
        return screen.get();
    }
};

TEST_F(Painted, RedReelDigitsStandOnTheBlackDisplayWindow) {
    SDL_Surface* s = paint();
    for (const Rect& r : kReels) {
        EXPECT_GT(countPixels(s, r, ui::clRed), 3000) << r.x;
        EXPECT_GT(countPixels(s, r, ui::clBlack), 10000) << r.x;
    }
}

TEST_F(Painted, TextIsDrawnOnASurfaceOfSixteenBitsToo) {
    Surface deep(SDL_CreateRGBSurfaceWithFormat(0, 867, 681, 16, SDL_PIXELFORMAT_RGB565));
    ASSERT_TRUE(deep);
    painter.paint(*g.form, deep.get(), g.form->clientRect());
    // Compares raw 16-bit values. In the 5-6-5 layout full red is 31 << 11 = 0xF800 and full green
    // is 63 << 5 = 0x07E0.
    auto count = [&](const Rect& r, std::uint16_t want) {
        int n = 0;
        for (int y = r.y; y < r.bottom(); ++y) {
            // The pitch is in bytes and may include padding, so the row is found through a byte
            // pointer and only then read as 16-bit pixels.
            const auto* row = static_cast<const std::uint8_t*>(deep->pixels) + y * deep->pitch;
            for (int x = r.x; x < r.right(); ++x) n += reinterpret_cast<const std::uint16_t*>(row)[x] == want;
        }
        return n;
    };
    for (const Rect& r : kReels) EXPECT_GT(count(r, 0xF800), 3000) << r.x;  // pure red
    EXPECT_GT(count(kBalance, 0x07E0), 30);                                 // lime
}

TEST_F(Painted, TheBalanceIsLimeGreenAndTheCaptionEndsAt489) {
    SDL_Surface* s = paint();
    EXPECT_GT(countPixels(s, kBalance, ui::clLime), 30);
    const Rect& caption = g.form->Label5.bounds();
    EXPECT_EQ(caption.right(), 489);
    EXPECT_GT(countPixels(s, caption, ui::clLime), 10);
    // Nothing of the caption spills right of its edge.
    EXPECT_EQ(countPixels(s, {489, caption.y, 30, caption.h}, ui::clLime), 0);
}

TEST_F(Painted, TheBannerShowsOnlyWhenVisible) {
    // The count is taken before Show() because both paints share the surface. Comparing with it
    // discounts red already in that area.
    int hidden = countPixels(paint(), kBannerAboveReels, ui::clRed);
    g.form->Label6.Show();
    int shown = countPixels(paint(), kBannerAboveReels, ui::clRed);
    EXPECT_GT(shown, hidden + 5000);
}

TEST_F(Painted, TheFocusedStartShowsADottedRectangleFourPixelsInside) {
    SDL_Surface* s = paint();
    std::vector<Color> focused;
    // Samples 16 pixels, x = 476 to 491 at y = 556, and keeps copies, since the next paint
    // replaces them.
    for (int x = kStart.x + 4; x < kStart.x + 20; ++x) focused.push_back(pixel(s, x, kStart.y + 4));
    // The button painted disabled gives the reference pixels, so the strip sampled must look the
    // same in both of its pictures.
    g.form->BitBtn1.setEnabled(false);
    s = paint();
    int inverted = 0;
    for (int i = 0; i < 16; ++i) {
        Color plain = pixel(s, kStart.x + 4 + i, kStart.y + 4);
        Color f = focused[static_cast<std::size_t>(i)];
        // No colour can pass as both inverted and plain: 255 - c equals c for no whole number c.
        if (f == Color{std::uint8_t(255 - plain.r), std::uint8_t(255 - plain.g), std::uint8_t(255 - plain.b)}) ++inverted;
        else EXPECT_EQ(f, plain);
    }
    EXPECT_EQ(inverted, 8);  // every other pixel
}

// The numbers the build wrote for the page (packaging/web/page_design.cmake),
// by name: design.css's custom properties, and what START's picture is
// painted with.
std::map<std::string, int> pageDesign() {
    std::ifstream in(BRIMVALE_PAGE_DESIGN);
    std::stringstream text;
    text << in.rdbuf();
    const std::string css = text.str();
    std::map<std::string, int> out;
    const std::regex property("--([a-z-]+):[ ]*([0-9]+);");
    for (auto m = std::sregex_iterator(css.begin(), css.end(), property); m != std::sregex_iterator(); ++m)
        out[(*m)[1]] = std::stoi((*m)[2]);
    int r = -1, g = -1, b = -1;
    if (std::sscanf(BRIMVALE_PAGE_BUTTON_FACE, "%d,%d,%d", &r, &g, &b) == 3) {
        out["button-face-r"] = r;
        out["button-face-g"] = g;
        out["button-face-b"] = b;
    }
    out["focus-inset"] = BRIMVALE_PAGE_FOCUS_INSET;
    return out;
}

// The page lays out its first paint by these, so they are the game's own:
// the window the form sizes itself to, START's place, the face showing
// through START's picture, and where its focus is drawn.
TEST_F(Painted, ThePageIsGivenTheDesignAsTheGameHasIt) {
    std::map<std::string, int> page = pageDesign();
    const Rect window = g.form->clientRect(), start = g.form->BitBtn1.bounds();
    // The inset of the focus: the first point along START's diagonal that
    // differs between START focused and START not.
    Surface focused = makeSurface(867, 681);
    painter.paint(*g.form, focused.get(), window);
    g.form->handleInput(ui::InputEvent::of(ui::InputEvent::Type::FocusLost));
    SDL_Surface* plain = paint();
    int inset = 0;
    while (inset < start.w / 2 && pixel(focused.get(), start.x + inset, start.y + inset) ==
                                      pixel(plain, start.x + inset, start.y + inset))
        ++inset;
    const std::map<std::string, int> game = {
        {"design-width", window.w},   {"design-height", window.h}, {"start-left", start.x},
        {"start-top", start.y},       {"start-width", start.w},    {"start-height", start.h},
        {"button-face-r", ui::clBtnFace.r}, {"button-face-g", ui::clBtnFace.g}, {"button-face-b", ui::clBtnFace.b},
        {"focus-inset", inset}};
    EXPECT_EQ(page, game);
}

TEST_F(Painted, OnlyTheAreaAskedForIsTouched) {
    SDL_Surface* s = paint();
    // A marker colour laid over the finished picture shows which pixels the next paint reaches.
    fillRect(s, {0, 0, 867, 681}, Color{1, 2, 3});
    painter.paint(*g.form, s, g.form->Label1.bounds());
    EXPECT_EQ(pixel(s, 59, 300), (Color{1, 2, 3}));
    EXPECT_EQ(pixel(s, 257, 300), (Color{1, 2, 3}));
    EXPECT_NE(pixel(s, 100, 300), (Color{1, 2, 3}));
}

// A button whose two pictures differ, to tell them apart.
struct Button : ::testing::Test, testing_support::VirtualApp {
    // Members are built in the order declared, after the bases that supply app and fonts, so the
    // form must stay ahead of the button that takes it.
    ui::Form form{app};
    ui::BitBtn button{form};
    ui::Painter painter{fonts};
    Surface screen = makeSurface(100, 100);

    static constexpr Color kKey{32, 32, 0}, kEnabled{200, 0, 0}, kDisabled{0, 0, 200};

    Button() {
        // The left 80 columns hold the enabled picture and the right 80 the disabled one. Each
        // half gets 3 by 3 corners in kKey, which the tests expect to see replaced by the button
        // face.
        Surface pair = makeSurface(160, 80);
        fillRect(pair.get(), {0, 0, 80, 80}, kEnabled);
        fillRect(pair.get(), {80, 0, 80, 80}, kDisabled);
        for (int x0 : {0, 80})
            for (Rect corner : {Rect{0, 0, 3, 3}, Rect{77, 0, 3, 3}, Rect{0, 77, 3, 3}, Rect{77, 77, 3, 3}})
                fillRect(pair.get(), {x0 + corner.x, corner.y, corner.w, corner.h}, kKey);
        auto bytes = bmpBytes(pair.get());
        button.setBounds({10, 10, 79, 79});
        button.setGlyph(ui::Picture::fromBytes(bytes));
        app.show(form);
        form.handleInput(ui::InputEvent::of(ui::InputEvent::Type::FocusLost));  // no focus rectangle
    }
    SDL_Surface* paint() {
        painter.paint(form, screen.get(), {0, 0, 100, 100});
        return screen.get();
    }
};

TEST_F(Button, EnabledAndDisabledShowTheirOwnPictureWithTransparentCorners) {
    SDL_Surface* s = paint();
    EXPECT_EQ(pixel(s, 50, 50), kEnabled);
    EXPECT_EQ(pixel(s, 10, 10), ui::clBtnFace);  // a corner shows the button face
    // The button covers 10 to 88 (10 + 79 - 1), so this is its last pixel. It shows picture pixel
    // 78, inside the corner that starts at 77.
    EXPECT_EQ(pixel(s, 88, 88), ui::clBtnFace);
    EXPECT_EQ(pixel(s, 89, 89), ui::clBtnFace);  // outside the button: the form
    button.setEnabled(false);
    s = paint();
    EXPECT_EQ(pixel(s, 50, 50), kDisabled);
    EXPECT_EQ(pixel(s, 10, 10), ui::clBtnFace);
}

TEST_F(Button, HeldDownThePictureMovesOnePixelAndADarkLineShowsTopAndLeft) {
    // No release follows, so the button is still down when painted.
    form.handleInput(ui::InputEvent::mouse(ui::InputEvent::Type::MouseDown, 50, 50));
    SDL_Surface* s = paint();
    EXPECT_EQ(pixel(s, 10, 50), ui::clBtnShadow);
    EXPECT_EQ(pixel(s, 50, 10), ui::clBtnShadow);
    EXPECT_EQ(pixel(s, 11, 50), kEnabled);
    EXPECT_EQ(pixel(s, 11, 11), ui::clBtnFace);  // the corner, moved with the picture
    EXPECT_EQ(pixel(s, 13, 13), ui::clBtnFace);
    // The picture now starts at 11 and its corner takes 11 to 13, which makes 14 the first pixel
    // of its own colour.
    EXPECT_EQ(pixel(s, 14, 14), kEnabled);
}

}  // namespace
