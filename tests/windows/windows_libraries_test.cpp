// The Windows builds of SDL_image and SDL_ttf, run under Wine: the game's
// pictures decode as the reference decoder has them, and faces from the
// system and the reel font beside the program render.
#define SDL_MAIN_HANDLED
#include "ui/windows/gdi_faces.h"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>

namespace {

const std::string kAssets = BRIMVALE_ASSETS;        // the source's assets/
const std::string kReference = BRIMVALE_REFERENCE;  // the same pictures decoded by ImageMagick

struct SurfaceFree {
    void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};
using Surface = std::unique_ptr<SDL_Surface, SurfaceFree>;

// A picture as 8-bit RGBA, row after row.
Surface rgba(SDL_Surface* s) {
    Surface owned(s);
    return Surface(s ? SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ABGR8888, 0) : nullptr);
}

// ImageMagick's RGBA bytes of the same picture, made at build time.
std::string reference(const std::string& name) {
    std::ifstream in(kReference + "/" + name + ".rgba", std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The largest difference of one channel, and how many channels differ.
std::pair<int, long> difference(const Surface& s, const std::string& ref) {
    int worst = 0;
    long differing = 0;
    for (int y = 0; y < s->h; ++y) {
        const auto* row = static_cast<const unsigned char*>(s->pixels) + y * s->pitch;
        for (int x = 0; x < s->w * 4; ++x) {
            const char expected = ref[std::size_t(y) * std::size_t(s->w) * 4 + std::size_t(x)];
            int d = std::abs(int(row[x]) - int(static_cast<unsigned char>(expected)));
            worst = std::max(worst, d);
            differing += d != 0;
        }
    }
    return {worst, differing};
}

class Libraries : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        SDL_SetMainReady();
        ASSERT_EQ(SDL_Init(0), 0);
        ASSERT_EQ(IMG_Init(IMG_INIT_JPG | IMG_INIT_PNG) & (IMG_INIT_JPG | IMG_INIT_PNG), IMG_INIT_JPG | IMG_INIT_PNG);
        ASSERT_EQ(TTF_Init(), 0);
    }
    static void TearDownTestSuite() {
        TTF_Quit();
        IMG_Quit();
        SDL_Quit();
    }
};

}  // namespace

TEST_F(Libraries, PicturesDecodeAsTheReferenceHasThem) {
    // The face is a baseline JPEG, whose decoders may round differently by a
    // step or two; the PNG icon is lossless and must match exactly.
    struct Case {
        const char* file;
        int w, h, tolerance;
    } cases[] = {{"face.jpg", 867, 750, 3}, {"icon-32.png", 32, 32, 0}, {"start.bmp", 160, 80, 0}};
    for (const Case& c : cases) {
        Surface s = rgba(IMG_Load((kAssets + "/" + c.file).c_str()));
        ASSERT_TRUE(s) << c.file << ": " << IMG_GetError();
        ASSERT_EQ(s->w, c.w) << c.file;
        ASSERT_EQ(s->h, c.h) << c.file;
        std::string ref = reference(c.file);
        ASSERT_EQ(ref.size(), std::size_t(c.w) * std::size_t(c.h) * 4) << c.file;
        auto [worst, differing] = difference(s, ref);
        EXPECT_LE(worst, c.tolerance) << c.file << ": " << differing << " channels differ";
    }
}

TEST_F(Libraries, FacesRender) {
    SDL_Color red{255, 0, 0, 255};
    // The reel font, as shipped beside the program, at the reels' size.
    TTF_Font* reels = TTF_OpenFont("Z:/usr/share/fonts/truetype/dotgothic16/DotGothic16-Regular.ttf", 250);
    ASSERT_TRUE(reels) << TTF_GetError();
    TTF_SetFontStyle(reels, TTF_STYLE_BOLD | TTF_STYLE_ITALIC);
    Surface seven(TTF_RenderUTF8_Solid(reels, "7", red));
    ASSERT_TRUE(seven);
    EXPECT_GT(seven->w, 100);
    EXPECT_GT(seven->h, 321);
    TTF_CloseFont(reels);

    // A system face from its bytes, as the toolkit will open it.
    auto face = ui::windows::faceData("Tahoma", true, false);
    ASSERT_TRUE(face);
    TTF_Font* font = TTF_OpenFontIndexRW(SDL_RWFromConstMem(face->bytes.data(), int(face->bytes.size())), 1, 27,
                                         face->index);
    ASSERT_TRUE(font) << TTF_GetError();
    Surface text(TTF_RenderUTF8_Blended(font, "balance", red));
    ASSERT_TRUE(text);
    EXPECT_GT(text->w, 60);
    TTF_CloseFont(font);
}
