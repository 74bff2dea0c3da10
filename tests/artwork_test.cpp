// The pictures built into the program, and how they sit under the controls.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <regex>
#include <sstream>

#include "game/design_assets.h"
#include "game/paytable.h"
#include "support/pixels.h"
#include "support/temp_dir.h"
#include "support/virtual_platform.h"
#include "ui/sdl/sdl_picture.h"

#include <SDL_image.h>

using namespace testing_support;

namespace {

struct JpegFrame {
    int marker = 0;  // 0xC0 for a baseline frame
    int precision = 0, width = 0, height = 0;
    std::vector<int> sampling;  // one byte a component: horizontal << 4 | vertical
};

// The first frame header of a JPEG stream.
JpegFrame readFrame(std::span<const unsigned char> b) {
    JpegFrame f;
    std::size_t i = 2;  // past SOI
    while (i + 4 <= b.size() && b[i] == 0xFF) {
        int marker = b[i + 1];
        std::size_t length = std::size_t(b[i + 2]) << 8 | b[i + 3];
        if (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC) {
            f.marker = marker;
            f.precision = b[i + 4];
            f.height = b[i + 5] << 8 | b[i + 6];
            f.width = b[i + 7] << 8 | b[i + 8];
            for (int c = 0; c < b[i + 9]; ++c) f.sampling.push_back(b[i + 10 + 3 * std::size_t(c) + 1]);
            return f;
        }
        i += 2 + length;
    }
    return f;
}

TEST(Artwork, TheFaceIsABaselineJpegWithFullColourResolution) {
    auto jpeg = avt::FacePicture();
    ASSERT_GT(jpeg.size(), 4u);
    EXPECT_EQ(jpeg[0], 0xFF);
    EXPECT_EQ(jpeg[1], 0xD8);
    JpegFrame f = readFrame(jpeg);
    EXPECT_EQ(f.marker, 0xC0);  // baseline, not progressive
    EXPECT_EQ(f.precision, 8);
    EXPECT_EQ(f.width, 867);
    EXPECT_EQ(f.height, 750);
    EXPECT_EQ(f.sampling, (std::vector<int>{0x11, 0x11, 0x11}));  // no chroma subsampling
    ui::Picture decoded = ui::Picture::fromBytes(jpeg);
    SDL_Surface* s = ui::surfaceOf(decoded);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->w, 867);
    EXPECT_EQ(s->h, 750);
}

// How many pixels of two 32-bit pictures differ, and the first; a
// see-through pixel's colour is never seen, and is not held against it.
std::string differingPixels(SDL_Surface* a, SDL_Surface* b) {
    if (a->w != b->w || a->h != b->h)
        return "sizes " + std::to_string(a->w) + "x" + std::to_string(a->h) + " and " + std::to_string(b->w) + "x" +
               std::to_string(b->h);
    auto rgba = [](SDL_Surface* s, int x, int y) {
        Uint32 v = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(s->pixels) + y * s->pitch)[x];
        Uint8 r, g, bl, al;
        SDL_GetRGBA(v, s->format, &r, &g, &bl, &al);
        return al == 0 ? Uint32{0} : Uint32(r) << 24 | Uint32(g) << 16 | Uint32(bl) << 8 | al;
    };
    long n = 0;
    std::string first;
    for (int y = 0; y < a->h; ++y)
        for (int x = 0; x < a->w; ++x)
            if (rgba(a, x, y) != rgba(b, x, y) && n++ == 0) first = std::to_string(x) + "," + std::to_string(y);
    return n == 0 ? "none" : std::to_string(n) + ", the first at " + first;
}

// The pictures built into the game as the game decodes them, pixel for
// pixel as SDL_image reads their sources: the face as the JPEG it is, the
// window's icon against the PNG the desktop's menus install.
TEST(Artwork, BuiltInPicturesDecodeAsSdlImageReadsThem) {
    struct Case {
        const char* name;
        std::span<const unsigned char> builtIn;
        const char* source;  // in assets/
    };
    for (const Case& c : {Case{"face", avt::FacePicture(), "face.jpg"}, Case{"icon", avt::ProgramIcon(), "icon-32.png"}}) {
        SCOPED_TRACE(c.name);
        ui::Picture picture = ui::Picture::fromBytes(c.builtIn);
        SDL_Surface* ours = ui::surfaceOf(picture);
        Surface read(IMG_Load((std::string(BRIMVALE_SOURCE_DIR "/assets/") + c.source).c_str()));
        ASSERT_NE(ours, nullptr);
        ASSERT_TRUE(read) << IMG_GetError();
        Surface theirs(SDL_ConvertSurfaceFormat(read.get(), SDL_PIXELFORMAT_ARGB8888, 0));
        const bool alpha = ours->format->Amask != 0;
        EXPECT_EQ(alpha, c.source == std::string("icon-32.png"));
        EXPECT_EQ(differingPixels(ours, theirs.get()), "none");
    }
}

// The face decoded while SDL starts is handed to the game's form, not
// decoded again, and shows the same pixels as one decoded with the form.
TEST(Artwork, TheFaceDecodedAheadIsTheOneTheFormShows) {
    ui::PicturesAhead ahead;
    ahead.decode(avt::FacePicture());
    VirtualApp v;
    avt::TForm1 form(v.app);
    ui::decodePictures(form, &ahead);
    EXPECT_FALSE(ahead.take(avt::FacePicture())) << "decoded ahead, and again with the form";
    SDL_Surface* shown = ui::surfaceOf(form.Image1.picture());
    ui::Picture alone = ui::Picture::fromBytes(avt::FacePicture());
    SDL_Surface* direct = ui::surfaceOf(alone);
    ASSERT_NE(shown, nullptr);
    ASSERT_NE(direct, nullptr);
    EXPECT_EQ(differingPixels(shown, direct), "none");
}

TEST(Artwork, TheStartPairIsTwoPicturesOfEightyWithAKeyColourOnlyInTheCorners) {
    ui::Picture pair = ui::Picture::fromBytes(avt::StartGlyph());
    SDL_Surface* s = ui::surfaceOf(pair);
    ASSERT_NE(s, nullptr);
    ASSERT_EQ(s->w, 160);
    ASSERT_EQ(s->h, 80);
    ui::Color key = pixel(s, 0, 79);
    for (int y = 0; y < 80; ++y)
        for (int x = 0; x < 160; ++x) {
            int cx = x % 80, cy = y;
            bool corner = (cx < 12 || cx >= 68) && (cy < 12 || cy >= 68);
            if (!corner) {
                ASSERT_NE(pixel(s, x, y), key) << x << "," << y;
            }
        }
}

// The printed rows of the face's source drawing, by their ids.
std::vector<std::string> printedRows() {
    std::ifstream in(BRIMVALE_SOURCE_DIR "/assets/face.svg");
    std::stringstream text;
    text << in.rdbuf();
    std::string svg = text.str();
    auto textOf = [&](const std::string& id) {
        std::smatch m;
        std::regex element("id=\"" + id + "\"[^>]*>(.*?)</text>");
        if (!std::regex_search(svg, m, element)) return std::string("(missing)");
        return std::regex_replace(m[1].str(), std::regex("<[^>]*>"), "");
    };
    std::vector<std::string> rows;
    for (std::size_t n = 1; n <= avt::PayTable.size() + 1; ++n) {
        std::string combo = textOf("pay-combo-" + std::to_string(n));
        if (combo == "(missing)" && n > avt::PayTable.size()) break;
        rows.push_back(combo + " " + textOf("pay-mult-" + std::to_string(n)));
    }
    return rows;
}

TEST(Artwork, ThePrintedPayTableIsTheGamesOwn) {
    std::vector<std::string> game;
    for (const avt::PayRule& r : avt::PayTable) game.push_back(r.printedCombination() + " " + r.printedMultiplier());
    EXPECT_EQ(printedRows(), game);
}

// The face as it is drawn now: its source rendered afresh, on black, as
// tools/render-art renders it before it is stored as a JPEG.
Surface freshFace() {
    const testing_support::TempDir folder;
    const std::string png = (folder.path / "face.png").string();
    const std::string command = "rsvg-convert -w 867 -h 750 -b black -f png -o '" + png + "' '" BRIMVALE_SOURCE_DIR
                                "/assets/face.svg'";
    if (std::system(command.c_str()) != 0) {
        ADD_FAILURE() << "could not run: " << command << " (rsvg-convert is in librsvg2-bin: tools/install-deps)";
        return nullptr;
    }
    Surface decoded(IMG_Load(png.c_str()));
    if (!decoded) return nullptr;
    return Surface(SDL_ConvertSurfaceFormat(decoded.get(), SDL_PIXELFORMAT_XRGB8888, 0));
}

// The face built into the program is the render of its source: a row of
// the printed table, or any other part, drawn anew but not rendered again
// shows as a block of pixels far from the fresh render. The JPEG's own loss
// stays well below that.
TEST(Artwork, TheShippedFaceIsTheRenderOfItsSource) {
#ifdef _WIN32
    GTEST_SKIP() << "rendered with rsvg-convert, on Linux";
#endif
    ui::Picture shippedPicture = ui::Picture::fromBytes(avt::FacePicture());
    Surface freshPicture = freshFace();
    SDL_Surface* shipped = ui::surfaceOf(shippedPicture);
    SDL_Surface* fresh = freshPicture.get();
    ASSERT_NE(shipped, nullptr);
    ASSERT_NE(fresh, nullptr);
    ASSERT_EQ(fresh->w, shipped->w);
    ASSERT_EQ(fresh->h, shipped->h);
    constexpr int block = 12;
    double worst = 0;
    int worstX = 0, worstY = 0;
    for (int by = 0; by < shipped->h; by += block)
        for (int bx = 0; bx < shipped->w; bx += block) {
            long sum = 0, n = 0;
            for (int y = by; y < std::min(by + block, shipped->h); ++y)
                for (int x = bx; x < std::min(bx + block, shipped->w); ++x) {
                    ui::Color a = pixel(shipped, x, y), b = pixel(fresh, x, y);
                    sum += std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b);
                    n += 3;
                }
            double mean = double(sum) / double(n);
            if (mean > worst) std::tie(worst, worstX, worstY) = std::tuple(mean, bx, by);
        }
    std::printf("worst block at %d,%d: mean difference %.2f\n", worstX, worstY, worst);
    EXPECT_LT(worst, 15.0) << "the block at " << worstX << "," << worstY
                           << " differs: render assets/face.jpg again with tools/render-art";
}

struct Frame : ::testing::Test {
    Game g;
    ui::Painter painter{g.fonts};
    Surface screen = makeSurface(867, 681);
    Frame() {
        g.runUntil(0);
        painter.paint(*g.form, screen.get(), g.form->clientRect());
    }
};

TEST_F(Frame, EveryReelStandsOnBlack) {
    for (ui::Label* reel : {&g.form->Label1, &g.form->Label2, &g.form->Label3}) reel->setCaption("");
    painter.paint(*g.form, screen.get(), g.form->clientRect());
    for (const ui::Label* reel : {&g.form->Label1, &g.form->Label2, &g.form->Label3}) {
        // The reel's box from the top of the black interior down, clear of its rounded corners.
        ui::Rect r = reel->bounds().intersect({62 + 8, 232 + 8, 622 - 16, 284 - 16});
        int notBlack = 0;
        for (int y = r.y; y < r.bottom(); ++y)
            for (int x = r.x; x < r.right(); ++x) {
                ui::Color c = pixel(screen.get(), x, y);
                if (c.r > 16 || c.g > 16 || c.b > 16) ++notBlack;
            }
        EXPECT_EQ(notBlack, 0) << reel->bounds().x;
    }
}

TEST_F(Frame, TheBalanceLiesOnTheBrightCoin) {
    const ui::Rect& b = g.form->Label4.bounds();
    int gold = 0, other = 0;
    for (int y = b.y; y < b.bottom(); ++y)
        for (int x = b.x; x < b.right(); ++x) {
            ui::Color c = pixel(screen.get(), x, y);
            if (c == ui::clLime) continue;
            (c.r > 180 && c.g > 130 && c.b < c.g) ? ++gold : ++other;
        }
    EXPECT_GT(gold, 20 * other);
}

TEST_F(Frame, StartsCornersShowTheButtonFace) {
    const ui::Rect& b = g.form->BitBtn1.bounds();
    for (auto [x, y] : {std::pair{b.x, b.y}, {b.right() - 1, b.y}, {b.x, b.bottom() - 1}})
        EXPECT_EQ(pixel(screen.get(), x, y), ui::clBtnFace) << x << "," << y;
    EXPECT_NE(pixel(screen.get(), b.x + 40, b.y + 20), ui::clBtnFace);
}

}  // namespace
