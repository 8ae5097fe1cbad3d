// The pictures the game loads, read with the same loaders: sizes and layouts, and
// whether the galaxy pictures show the galaxy where the game draws its stars.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "SDL.h"
#include "SDL_image.h"
#include "world/galaxy.h"

namespace {

struct Picture {
    SDL_Surface* surface;
    explicit Picture(SDL_Surface* s) : surface(s) {}
    ~Picture()
    {
        if (surface)
            SDL_FreeSurface(surface);
    }
    // Red, green and blue of a pixel, 0..255 each.
    void rgb(int x, int y, Uint8& r, Uint8& g, Uint8& b) const
    {
        const Uint8* p = static_cast<const Uint8*>(surface->pixels) + y * surface->pitch +
                         x * surface->format->BytesPerPixel;
        Uint32 value = 0;
        for (int i = 0; i < surface->format->BytesPerPixel; ++i)
            value |= static_cast<Uint32>(p[i]) << (8 * i);
        SDL_GetRGB(value, surface->format, &r, &g, &b);
    }
    double brightness(int x, int y) const
    {
        Uint8 r, g, b;
        rgb(x, y, r, g, b);
        return (r + g + b) / 3.0;
    }
};

Picture loadBmp(const std::string& path) { return Picture(SDL_LoadBMP_RW(SDL_RWFromFile(path.c_str(), "rb"), 1)); }

struct GalaxyImage {
    const char* path;
    int across;  // pixels across the whole galaxy
    int size;    // pixels across the file
    int offset;  // full-picture pixel of the file's top-left corner
};

const GalaxyImage GALAXY_IMAGES[] = {
    {"./Sheets/Galaxy160.jpg", 160, 160, 0},     {"./Sheets/Galaxy480.jpg", 480, 480, 0},
    {"./Sheets/Galaxy1440.jpg", 1440, 1440, 0},  {"./Sheets/Galaxy4320.jpg", 4320, 4320, 0},
    {"./Sheets/Galaxy12960s.jpg", 12960, 1440, 5670},
};

TEST(GalaxyImages, HaveTheirSizesAndShowTheStarsWhereTheGameDrawsThem)
{
    if (Galaxy::stars()->empty())
        Galaxy::generate();
    const std::vector<Star>& stars = *Galaxy::stars();
    for (const GalaxyImage& image : GALAXY_IMAGES) {
        SCOPED_TRACE(image.path);
        Picture picture(IMG_Load(image.path));
        ASSERT_NE(picture.surface, nullptr) << IMG_GetError();
        EXPECT_EQ(picture.surface->w, image.size);
        EXPECT_EQ(picture.surface->h, image.size);

        // Light under the level-0 stars, against the light at the same places mirrored
        // top to bottom and left to right: a picture that is flipped, shifted or scaled
        // wrongly loses the difference.
        double onStars = 0.0, mirrored = 0.0, flipped = 0.0;
        int count = 0;
        for (int n = 0; n < LEVEL0_STAR_COUNT; ++n) {
            const Vec2 p = stars[static_cast<size_t>(n)].position();
            const int x = static_cast<int>(std::trunc((p.getX() + 50000.0) * image.across / 100000.0)) - image.offset;
            const int y = static_cast<int>(std::trunc((p.getY() + 50000.0) * image.across / 100000.0)) - image.offset;
            if (x < 0 || y < 0 || x >= image.size || y >= image.size)
                continue;
            onStars += picture.brightness(x, y);
            mirrored += picture.brightness(image.size - 1 - x, y);
            flipped += picture.brightness(x, image.size - 1 - y);
            ++count;
        }
        ASSERT_GT(count, 50);
        EXPECT_GT(onStars, 1.15 * mirrored);
        EXPECT_GT(onStars, 1.15 * flipped);
    }
}

TEST(GalaxyImages, GlowAtTheCoreAndFadeToBlackAtTheCorners)
{
    for (const GalaxyImage& image : GALAXY_IMAGES) {
        if (image.offset != 0)
            continue;
        SCOPED_TRACE(image.path);
        Picture picture(IMG_Load(image.path));
        ASSERT_NE(picture.surface, nullptr);
        const int last = image.size - 1;
        EXPECT_GT(picture.brightness(image.size / 2, image.size / 2), 120.0);
        for (int corner : {0, 1, 2, 3})
            EXPECT_LT(picture.brightness(corner % 2 ? last : 0, corner / 2 ? last : 0), 30.0);
    }
}

struct BitmapSize {
    const char* path;
    int w;
    int h;
};

TEST(Bitmaps, LoadWithTheirSizes)
{
    const BitmapSize sizes[] = {
        {"Sheets/CargoIcons.bmp", 270, 30},       {"Sheets/CargoHold.bmp", 320, 34},
        {"Sheets/Industrialist.bmp", 160, 160},   {"Sheets/Industrialist_Face.bmp", 4 * 39, 53},
        {"Sheets/Futurist.bmp", 160, 160},        {"Sheets/Futurist_Jaw.bmp", 3 * 33, 25},
    };
    for (const BitmapSize& s : sizes) {
        SCOPED_TRACE(s.path);
        Picture picture = loadBmp(s.path);
        ASSERT_NE(picture.surface, nullptr) << SDL_GetError();
        EXPECT_EQ(picture.surface->w, s.w);
        EXPECT_EQ(picture.surface->h, s.h);
    }
}

// Frame 0 of a strip must be exactly the portrait under it (the game blits frame 0
// over the portrait at rest, so any difference shows as a seam), and every other frame
// must differ from it.
void expectStripFitsPortrait(const char* portraitPath, const char* stripPath, int px, int py, int w, int h,
                             int frames)
{
    Picture portrait = loadBmp(portraitPath);
    Picture strip = loadBmp(stripPath);
    ASSERT_NE(portrait.surface, nullptr);
    ASSERT_NE(strip.surface, nullptr);
    for (int f = 0; f < frames; ++f) {
        int differing = 0;
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                Uint8 r1, g1, b1, r2, g2, b2;
                portrait.rgb(px + x, py + y, r1, g1, b1);
                strip.rgb(w * f + x, y, r2, g2, b2);
                if (r1 != r2 || g1 != g2 || b1 != b2)
                    ++differing;
            }
        }
        if (f == 0)
            EXPECT_EQ(differing, 0) << "frame 0";
        else
            EXPECT_GT(differing, 20) << "frame " << f;
    }
}

TEST(Bitmaps, AnimationFramesLineUpWithTheirPortraits)
{
    // Screen rectangles (549, 38) and (542, 71) less the panel's corner (480, 0).
    expectStripFitsPortrait("Sheets/Industrialist.bmp", "Sheets/Industrialist_Face.bmp", 69, 38, 39, 53, 4);
    expectStripFitsPortrait("Sheets/Futurist.bmp", "Sheets/Futurist_Jaw.bmp", 62, 71, 33, 25, 3);
}

TEST(Bitmaps, CargoIconsAreDistinctAndTintedByRace)
{
    Picture icons = loadBmp("Sheets/CargoIcons.bmp");
    ASSERT_NE(icons.surface, nullptr);
    double sums[9][3] = {};
    std::vector<std::vector<Uint8>> pixels(9);
    for (int i = 0; i < 9; ++i) {
        for (int y = 0; y < 30; ++y) {
            for (int x = 0; x < 30; ++x) {
                Uint8 r, g, b;
                icons.rgb(30 * i + x, y, r, g, b);
                sums[i][0] += r;
                sums[i][1] += g;
                sums[i][2] += b;
                pixels[static_cast<size_t>(i)].insert(pixels[static_cast<size_t>(i)].end(), {r, g, b});
            }
        }
    }
    for (int i = 0; i < 9; ++i)
        for (int j = i + 1; j < 9; ++j)
            EXPECT_NE(pixels[static_cast<size_t>(i)], pixels[static_cast<size_t>(j)]) << i << " and " << j;
    // Race colours: Ancient red-violet, Industrialist blue, Futurist yellow-green.
    for (int q = 0; q < 3; ++q) {
        EXPECT_GT(sums[q][0], sums[q][1]) << "Ancient rarity " << q;
        EXPECT_GT(sums[3 + q][2], sums[3 + q][0]) << "Industrialist rarity " << q;
        EXPECT_GT(sums[6 + q][1], sums[6 + q][2]) << "Futurist rarity " << q;
    }
}

}  // namespace
