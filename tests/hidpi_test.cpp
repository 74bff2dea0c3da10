// A desktop of high pixel density: the scale read from its X resources, the
// scale the window opens at on each screen, and the painter drawing the form
// that many times larger.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <map>
#include <string>

#include "support/pixels.h"
#include "support/virtual_platform.h"
#include "ui/sdl/sdl_platform.h"
#ifndef _WIN32
#include "ui/linux/x11.h"
#endif

using namespace testing_support;
using ui::Color;
using ui::Rect;

namespace {

#ifndef _WIN32
struct XftCase {
    const char* resources;
    double scale;
};

TEST(DesktopScale, FromXftDpi) {
    const XftCase cases[] = {
        {"", 1},
        {"Xft.dpi:\t96", 1},
        {"Xft.dpi:\t192", 2},
        {"Xft.antialias:\t1\nXft.dpi:\t192\nXft.hinting:\t1\n", 2},  // among others, as xrdb leaves it
        {"Xft.dpi: 288", 3},
        {"Xft.dpi:\t120", 1.25},
        {"Xft.dpi:\t144", 1.5},
        {"Xft.dpi:\t48", 0.5},  // the window's scale is never below 1 (scaleFor)
        {"Xft.dpi:\t-192", 1},
        {"Xft.dpi:\t0", 1},
        {"Xft.dpi:\tnan", 1},
        {"Xft.dpi:\tinf", 1},
        {"Xft.dpi:\tlarge", 1},
        {"Xft.dpi:", 1},
        {"Xft.dpiX:\t192", 1},     // another resource
        {"Emacs.Xft.dpi:\t192", 1},
        {"Xft.dpi\t192", 1},       // no colon: not a resource line
    };
    for (const XftCase& c : cases)
        EXPECT_EQ(ui::os::scaleForXftDpi(c.resources), c.scale) << '"' << c.resources << '"';
}
#endif

// The common densities on the common screens: the window opens at the
// largest quarter step at most the desktop's that lets it fit the screen
// whole, not below 1 but on a screen smaller than the design, where it is
// as large as fits; it is the design's size times that, lies on the
// screen, shows START at its scaled place, and a press anywhere on that
// place is a press on START.
TEST(WindowScale, TheLargestQuarterStepThatFitsTheScreen) {
    struct Case {
        int dpi, screenW, screenH;
        double scale;
    } cases[] = {
        {96, 1366, 768, 1},     {96, 1920, 1080, 1},    {96, 2560, 1440, 1},    {96, 3840, 2160, 1},
        {120, 1366, 768, 1},    {120, 1920, 1080, 1.25}, {120, 2560, 1440, 1.25}, {120, 3840, 2160, 1.25},
        {144, 1366, 768, 1},    {144, 1920, 1080, 1.5}, {144, 2560, 1440, 1.5}, {144, 3840, 2160, 1.5},
        {168, 1366, 768, 1},    {168, 1920, 1080, 1.5}, {168, 2560, 1440, 1.75}, {168, 3840, 2160, 1.75},
        {192, 1366, 768, 1},    {192, 1920, 1080, 1.5}, {192, 2560, 1440, 2},   {192, 3840, 2160, 2},
        {288, 1366, 768, 1},    {288, 1920, 1080, 1.5}, {288, 2560, 1440, 2},   {288, 3840, 2160, 3},
        // Smaller than the design: as high as the screen, or as wide.
        {96, 640, 480, 480.0 / 681}, {96, 800, 600, 600.0 / 681}, {96, 1024, 600, 600.0 / 681},
        {144, 800, 600, 600.0 / 681}, {96, 600, 800, 600.0 / 867}, {96, 867, 680, 680.0 / 681},
    };
    Game g;
    g.runUntil(0);
    const Rect start = g.form->BitBtn1.bounds();
    // A pixel of START's picture away from its lettering, as scale 1 shows it.
    const int px = 40, py = 15;
    Surface one = makeSurface(867, 681);
    ui::Painter painter{g.fonts};
    painter.paint(*g.form, one.get(), g.form->clientRect());
    const Color want = pixel(one.get(), start.x + px, start.y + py);
    std::map<double, Surface> shown;
    for (const Case& c : cases) {
        const std::string row = std::to_string(c.dpi) + " dpi on " + std::to_string(c.screenW) + "x" +
                                std::to_string(c.screenH);
        const Rect screen{0, 0, c.screenW, c.screenH};
        const double s = ui::SdlPlatform::scaleFor(c.dpi / 96.0, screen, 867, 681);
        EXPECT_EQ(s, c.scale) << row;
        const Rect window = ui::SdlPlatform::centredOn(screen, ui::toTarget(867, s), ui::toTarget(681, s));
        EXPECT_EQ(window.w, static_cast<int>(867 * c.scale)) << row;
        EXPECT_EQ(window.h, static_cast<int>(681 * c.scale)) << row;
        EXPECT_EQ(window.intersect(screen), window) << row;

        Surface& big = shown[s];
        if (!big) {
            big = makeSurface(window.w, window.h);
            ui::Painter scaled{g.fonts};
            scaled.scale = s;
            scaled.paint(*g.form, big.get(), g.form->clientRect());
        }
        const Rect place = ui::toTarget(start, s);
        const Color got = pixel(big.get(), ui::toTarget(start.x + px, s), ui::toTarget(start.y + py, s));
        EXPECT_LE(std::abs(got.r - want.r) + std::abs(got.g - want.g) + std::abs(got.b - want.b), 30) << row;
        // START's place and the pixels around it, as the window maps them back.
        auto design = [&](int x, int y) { return std::pair{ui::toDesign(x, s), ui::toDesign(y, s)}; };
        for (int x = place.x - 1; x <= place.right(); ++x)
            for (int y : {place.y - 1, place.y, place.bottom() - 1, place.bottom()}) {
                auto [dx, dy] = design(x, y);
                const bool on = place.contains(x, y);
                ASSERT_EQ(start.contains(dx, dy), on) << row << ": window pixel " << x << "," << y;
            }
        for (int y = place.y; y < place.bottom(); ++y)
            for (int x : {place.x - 1, place.x, place.right() - 1, place.right()}) {
                auto [dx, dy] = design(x, y);
                ASSERT_EQ(start.contains(dx, dy), place.contains(x, y)) << row << ": window pixel " << x << "," << y;
            }
    }
}

// Averages each 2 x 2 block of `big` over `r` (in design pixels) and gives
// the mean difference per channel from `small`.
double meanDifferenceHalved(SDL_Surface* big, SDL_Surface* small, const Rect& r) {
    long total = 0, n = 0;
    for (int y = r.y; y < r.bottom(); ++y)
        for (int x = r.x; x < r.right(); ++x) {
            int sum[3] = {0, 0, 0};
            for (int dy = 0; dy < 2; ++dy)
                for (int dx = 0; dx < 2; ++dx) {
                    Color c = pixel(big, 2 * x + dx, 2 * y + dy);
                    sum[0] += c.r, sum[1] += c.g, sum[2] += c.b;
                }
            Color c = pixel(small, x, y);
            total += std::abs(sum[0] / 4 - c.r) + std::abs(sum[1] / 4 - c.g) + std::abs(sum[2] / 4 - c.b);
            n += 3;
        }
    return n ? static_cast<double>(total) / static_cast<double>(n) : 0;
}

// The mean difference per channel of two surfaces of one size over `r`.
double meanDifference(SDL_Surface* a, SDL_Surface* b, const Rect& r) {
    long total = 0, n = 0;
    for (int y = r.y; y < r.bottom(); ++y)
        for (int x = r.x; x < r.right(); ++x) {
            Color p = pixel(a, x, y), q = pixel(b, x, y);
            total += std::abs(p.r - q.r) + std::abs(p.g - q.g) + std::abs(p.b - q.b);
            n += 3;
        }
    return n ? static_cast<double>(total) / static_cast<double>(n) : 0;
}

// On a screen smaller than the design the whole form is drawn smaller: the
// picture at scale 1, shrunk to the window, looks as the window does all
// over, and each control lies where it shrank to.
TEST(WindowScale, ASmallScreenShowsTheWholeFormSmaller) {
    Game g;
    g.runUntil(0);
    g.form->Label6.Show();  // the banner too
    Surface one = makeSurface(867, 681);
    ui::Painter painter{g.fonts};
    painter.paint(*g.form, one.get(), g.form->clientRect());
    for (const Rect screen : {Rect{0, 0, 640, 480}, Rect{0, 0, 1024, 600}, Rect{0, 0, 600, 800}}) {
        const std::string row = std::to_string(screen.w) + "x" + std::to_string(screen.h);
        const double s = ui::SdlPlatform::scaleFor(1, screen, 867, 681);
        const Rect window = ui::SdlPlatform::centredOn(screen, ui::toTarget(867, s), ui::toTarget(681, s));
        ASSERT_EQ(window.intersect(screen), window) << row;
        Surface small = makeSurface(window.w, window.h);
        ui::Painter scaled{g.fonts};
        scaled.scale = s;
        scaled.paint(*g.form, small.get(), g.form->clientRect());
        Surface shrunk = makeSurface(window.w, window.h);
        ASSERT_EQ(SDL_SoftStretchLinear(one.get(), nullptr, shrunk.get(), nullptr), 0);
        // Text drawn from a smaller font differs at its edges; a control
        // moved by a few pixels, or a part not drawn, by far more.
        EXPECT_LT(meanDifference(small.get(), shrunk.get(), {0, 0, window.w, window.h}), 6.0) << row;
        for (const ui::Control* c : g.form->controls()) {
            const Rect b = ui::toTarget(c->bounds().intersect(g.form->clientRect()), s);
            if (b.empty()) continue;
            auto* label = dynamic_cast<const ui::Label*>(c);
            const double most = label && label->font().height < 20 ? 50.0 : 25.0;  // "balance", at 13 px
            EXPECT_LT(meanDifference(small.get(), shrunk.get(), b), most) << row << ": " << b.x << "," << b.y;
        }
    }
}

struct TwiceAsLarge : ::testing::Test {
    Game g;
    ui::Painter painter{g.fonts};
    ui::Painter painter2{g.fonts};
    Surface small = makeSurface(867, 681);
    Surface big = makeSurface(2 * 867, 2 * 681);

    TwiceAsLarge() {
        g.runUntil(0);  // the window becomes active
        painter2.scale = 2;
    }
};

TEST_F(TwiceAsLarge, EveryControlLooksAsAtScaleOneAtTwiceItsPosition) {
    g.form->Label6.Show();  // the banner too
    painter.paint(*g.form, small.get(), g.form->clientRect());
    painter2.paint(*g.form, big.get(), g.form->clientRect());
    EXPECT_LT(meanDifferenceHalved(big.get(), small.get(), g.form->clientRect()), 4.0);
    for (const ui::Control* c : g.form->controls()) {
        Rect b = c->bounds().intersect(g.form->clientRect());
        if (b.empty()) continue;
        // Small text drawn from a font twice as high differs at every edge,
        // hinted Tahoma at 13 px most; moved by 4 pixels, a control differs
        // by 15 and more.
        auto* label = dynamic_cast<const ui::Label*>(c);
        double most = label && label->font().height < 20 ? 30.0 : 8.0;
        EXPECT_LT(meanDifferenceHalved(big.get(), small.get(), b), most) << b.x << "," << b.y << " " << b.w << "x" << b.h;
    }
}

TEST_F(TwiceAsLarge, TheReelDigitsAreDrawnFromAFontTwiceAsHigh) {
    const ui::Font& f = g.form->Label1.font();
    auto one = g.fonts.render(f, "7");
    auto two = g.fonts.render(f, "7", 2);
    ASSERT_TRUE(one && two);
    EXPECT_NEAR(two->h, 2 * one->h, 2);
    EXPECT_NEAR(two->w, 2 * one->w, 2);
    EXPECT_NEAR(two->ink.w, 2 * one->ink.w, 6);  // synthesised bold does not grow quite as much
}

TEST_F(TwiceAsLarge, OnlyTheAreaAskedForIsTouched) {
    fillRect(big.get(), {0, 0, big->w, big->h}, Color{1, 2, 3});
    const Rect& r = g.form->Label1.bounds();
    painter2.paint(*g.form, big.get(), r);
    EXPECT_EQ(pixel(big.get(), 2 * r.x - 1, 2 * r.y + 50), (Color{1, 2, 3}));
    EXPECT_EQ(pixel(big.get(), 2 * r.right(), 2 * r.y + 50), (Color{1, 2, 3}));
    EXPECT_EQ(pixel(big.get(), 2 * r.x + 20, 2 * r.y - 1), (Color{1, 2, 3}));
    EXPECT_EQ(pixel(big.get(), 2 * r.x + 20, 2 * r.bottom()), (Color{1, 2, 3}));
    EXPECT_NE(pixel(big.get(), 2 * r.x, 2 * r.y), (Color{1, 2, 3}));
    EXPECT_NE(pixel(big.get(), 2 * r.right() - 1, 2 * r.bottom() - 1), (Color{1, 2, 3}));
}

// The first paint after prepare() finds the pictures stretched and the texts
// rendered on other threads: the window it paints is the same, pixel for
// pixel, and nothing outside the area asked for is touched.
TEST_F(TwiceAsLarge, APaintPreparedAheadIsTheSame) {
    const Rect r = g.form->Label1.bounds();
    fillRect(big.get(), {0, 0, big->w, big->h}, Color{1, 2, 3});
    painter2.paint(*g.form, big.get(), r);
    Surface want = makeSurface(big->w, big->h);
    SDL_BlitSurface(big.get(), nullptr, want.get(), nullptr);

    ui::Painter prepared{g.fonts};
    prepared.scale = 2;
    prepared.prepare(*g.form);
    fillRect(big.get(), {0, 0, big->w, big->h}, Color{1, 2, 3});
    prepared.paint(*g.form, big.get(), r);
    int differing = 0;
    for (int y = 0; y < big->h; ++y)
        differing += std::memcmp(static_cast<const char*>(big->pixels) + y * big->pitch,
                                 static_cast<const char*>(want->pixels) + y * want->pitch,
                                 static_cast<std::size_t>(big->w) * 4) != 0;
    EXPECT_EQ(differing, 0) << "rows";
}

// A form of flat colours, to see each control's edges to the pixel.
struct FlatForm : ::testing::Test, VirtualApp {
    ui::Form form{app};
    ui::Image image{form};
    ui::BitBtn button{form};
    ui::Painter painter{fonts};
    Surface screen = makeSurface(200, 200);

    static constexpr Color kForm{10, 20, 30}, kPicture{200, 100, 0}, kKey{32, 32, 0}, kEnabled{200, 0, 0},
        kDisabled{0, 0, 200};

    FlatForm() {
        form.color = kForm;
        Surface pic = makeSurface(30, 20);
        fillRect(pic.get(), {0, 0, 30, 20}, kPicture);
        image.setBounds({5, 7, 30, 20});
        image.setPicture(ui::Picture::fromBytes(bmpBytes(pic.get())));
        // Left half enabled, right half disabled, each with keyed corners.
        Surface pair = makeSurface(80, 40);
        fillRect(pair.get(), {0, 0, 40, 40}, kEnabled);
        fillRect(pair.get(), {40, 0, 40, 40}, kDisabled);
        for (int x0 : {0, 40}) fillRect(pair.get(), {x0, 36, 4, 4}, kKey);
        button.setBounds({50, 40, 40, 40});
        button.setGlyph(ui::Picture::fromBytes(bmpBytes(pair.get())));
        app.show(form);
        form.handleInput(ui::InputEvent::of(ui::InputEvent::Type::FocusLost));  // no focus rectangle
        painter.scale = 2;
    }
    SDL_Surface* paint() {
        painter.paint(form, screen.get(), {0, 0, 100, 100});
        return screen.get();
    }
};

TEST_F(FlatForm, APictureCoversTwiceItsBounds) {
    SDL_Surface* s = paint();
    EXPECT_EQ(countPixels(s, {10, 14, 60, 40}, kPicture), 60 * 40);
    EXPECT_EQ(countPixels(s, {9, 14, 1, 40}, kForm), 40);   // left of it
    EXPECT_EQ(countPixels(s, {70, 14, 1, 40}, kForm), 40);  // right of it
    EXPECT_EQ(countPixels(s, {10, 13, 60, 1}, kForm), 60);  // above
    EXPECT_EQ(countPixels(s, {10, 54, 60, 1}, kForm), 60);  // below
}

TEST_F(FlatForm, AButtonShowsItsOwnHalfTwiceAsLargeWithSmoothTransparentCorners) {
    SDL_Surface* s = paint();
    const Rect b{100, 80, 80, 80};
    EXPECT_EQ(pixel(s, b.x + 4, b.y + 4), kEnabled);
    EXPECT_EQ(pixel(s, b.right() - 1, b.y), kEnabled);
    EXPECT_EQ(pixel(s, b.x, b.bottom() - 1), ui::clBtnFace);  // keyed corner: the button face shows
    EXPECT_EQ(pixel(s, b.x - 1, b.y + 40), kForm);
    EXPECT_EQ(pixel(s, b.right(), b.y + 40), kForm);
    // Nothing of the key colour survives the smoothing, nor of the other half.
    EXPECT_EQ(countPixels(s, b, kKey), 0);
    EXPECT_EQ(countPixels(s, b, kDisabled), 0);
    button.setEnabled(false);
    s = paint();
    EXPECT_EQ(pixel(s, b.x + 40, b.y + 40), kDisabled);
    EXPECT_EQ(countPixels(s, b, kEnabled), 0);
}

TEST_F(FlatForm, APushedButtonsShadowIsTwoPixelsWide) {
    auto press = ui::InputEvent::mouse(ui::InputEvent::Type::MouseDown, 70, 60);
    press.leftButton = true;
    form.handleInput(press);
    ASSERT_TRUE(button.down());
    SDL_Surface* s = paint();
    const Rect b{100, 80, 80, 80};
    EXPECT_EQ(countPixels(s, {b.x, b.y, b.w, 2}, ui::clBtnShadow), b.w * 2);
    EXPECT_EQ(countPixels(s, {b.x, b.y, 2, b.h}, ui::clBtnShadow), b.h * 2);
    EXPECT_EQ(pixel(s, b.x + 2, b.y + 2), kEnabled);  // the picture moved one design pixel
}

}  // namespace
