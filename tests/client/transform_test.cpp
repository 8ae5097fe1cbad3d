/*
 * Tests drawScaledRegion16 and convertTo565 from transform.h on 16-bit surfaces. Numbered source
 * surfaces make a destination pixel show which source pixel was sampled, and destinations
 * pre-filled with a marker separate unwritten pixels from pixels that fell past the source. A
 * ScaledRegion is given as source x, y, width, height, then destination x, y, width, height. The
 * conversion tests compare convertTo565 with SDL's own blit into a surface from createSurface16.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "client/views/transform.h"

namespace {

// A w x h 16-bit surface whose pixel (x, y) holds x + 100 * y + 1 (never 0).
SDL_Surface* numberedSurface(int w, int h)
{
    // Rows are addressed through the pitch, which may be wider than two bytes per pixel; for
    // widths up to 100 the stored value identifies its position, e.g. (3, 2) holds 3 + 200 + 1 =
    // 204.
    SDL_Surface* s = createSurface16(w, h, SDL_SWSURFACE);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            reinterpret_cast<Uint16*>(static_cast<Uint8*>(s->pixels) + y * s->pitch)[x] =
                static_cast<Uint16>(x + 100 * y + 1);
    return s;
}

// Reads through the pitch like numberedSurface; there is no bounds check, so callers keep x and y
// inside the surface.
Uint16 pixelAt(SDL_Surface* s, int x, int y)
{
    return reinterpret_cast<Uint16*>(static_cast<Uint8*>(s->pixels) + y * s->pitch)[x];
}

// A null rectangle fills the whole surface within its clip rectangle, which is the full surface on
// a fresh one.
SDL_Surface* filled(int w, int h, Uint16 value)
{
    SDL_Surface* s = createSurface16(w, h, SDL_SWSURFACE);
    SDL_FillRect(s, nullptr, value);
    return s;
}

// OUTSIDE is the fill the draw is given for samples past the source; UNTOUCHED is the prior
// content, so seeing it means the draw never wrote that pixel.
const Uint16 OUTSIDE = 0xabcd;
const Uint16 UNTOUCHED = 0x1234;

TEST(ScaledRegion, ScaleOneCopiesTheCropAndFillsOutsideTheSource)
{
    SDL_Surface* src = numberedSurface(20, 20);
    SDL_Surface* dst = filled(10, 10, UNTOUCHED);
    // Source (15, 2) 10 x 10 at destination (0, 0): columns 5..9 lie past the source.
    ASSERT_TRUE(drawScaledRegion16(src, {15, 2, 10, 10, 0, 0, 10, 10}, dst, OUTSIDE));
    for (int y = 0; y < 10; ++y) {
        for (int x = 0; x < 10; ++x) {
            // E.g. (4, 0) samples source (19, 2), 19 + 200 + 1 = 220, while (5, 0) would sample
            // column 20, past the 20-wide source, and must be OUTSIDE.
            Uint16 expected = x + 15 < 20 ? static_cast<Uint16>(x + 15 + 100 * (y + 2) + 1) : OUTSIDE;
            ASSERT_EQ(pixelAt(dst, x, y), expected) << x << "," << y;
        }
    }
    SDL_FreeSurface(src);
    SDL_FreeSurface(dst);
}

TEST(ScaledRegion, EnlargesAndReducesByNearestPixelCentre)
{
    SDL_Surface* src = numberedSurface(4, 4);
    SDL_Surface* big = filled(12, 12, UNTOUCHED);
    // Three times larger, each source pixel becomes a 3 x 3 block: destination (7, 2) comes from
    // source (2, 0).
    ASSERT_TRUE(drawScaledRegion16(src, {0, 0, 4, 4, 0, 0, 12, 12}, big, OUTSIDE));
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 12; ++x)
            ASSERT_EQ(pixelAt(big, x, y), pixelAt(src, x / 3, y / 3));

    // Back down by a third: destination pixel i samples source 3i + 1 (the block centre).
    SDL_Surface* small = filled(4, 4, UNTOUCHED);
    // Pixel 3i + 1 of the enlarged surface lies inside block i, so the reduction recovers the
    // original 4 x 4 exactly.
    ASSERT_TRUE(drawScaledRegion16(big, {0, 0, 12, 12, 0, 0, 4, 4}, small, OUTSIDE));
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            ASSERT_EQ(pixelAt(small, x, y), pixelAt(src, x, y));
    SDL_FreeSurface(src);
    SDL_FreeSurface(big);
    SDL_FreeSurface(small);
}

TEST(ScaledRegion, HugeLayerIsClippedToTheDestination)
{
    // A 480-pixel crop enlarged 729 times, hundreds of thousands of pixels off the
    // destination: only the clip rectangle is written, with the pixels that land there.
    SDL_Surface* src = numberedSurface(480, 480);
    SDL_Surface* dst = filled(40, 40, UNTOUCHED);
    SDL_Rect clip = {5, 5, 20, 20};
    // Writes must stay within x and y 5..24; the border keeps UNTOUCHED.
    SDL_SetClipRect(dst, &clip);
    const double scale = 729.0;
    const double size = 480 * scale;
    // Every destination row therefore falls inside source row 200, so a single expected value
    // serves the whole clip.
    const double destY = -(200.5 * scale);  // source row 200 spans y -364.5 .. 364.5
    struct Case {
        double sourceX, destX;
        int column;  // the source column under the clip, -1 for past the source
    };
    // Column 479 starts at destX + 479 * 729 = 0, and column 3 at -2187 + 2187 = 0, so either
    // covers the clip; with source x 300, destination x 0 maps to column 300 + 200 = 500, past the
    // 480-wide source.
    const Case cases[] = {{0, -479.0 * scale, 479}, {0, -3.0 * scale, 3}, {300, -200.0 * scale, -1}};
    for (const Case& c : cases) {
        ASSERT_TRUE(drawScaledRegion16(src, {c.sourceX, 0, 480, 480, c.destX, destY, size, size}, dst, OUTSIDE));
        const Uint16 expected = c.column < 0 ? OUTSIDE : pixelAt(src, c.column, 200);
        for (int y = 0; y < 40; ++y) {
            for (int x = 0; x < 40; ++x) {
                bool inClip = x >= 5 && x < 25 && y >= 5 && y < 25;
                ASSERT_EQ(pixelAt(dst, x, y), inClip ? expected : UNTOUCHED) << c.column << ": " << x << "," << y;
            }
        }
    }
    SDL_FreeSurface(src);
    SDL_FreeSurface(dst);
}

TEST(ScaledRegion, RefusesWhatItCannotDraw)
{
    SDL_Surface* src = numberedSurface(4, 4);
    SDL_Surface* dst = filled(4, 4, UNTOUCHED);
    SDL_Surface* deep = SDL_CreateRGBSurface(SDL_SWSURFACE, 4, 4, 32, 0, 0, 0, 0);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // Refused in turn: zero source width, negative destination height, NaN source x, infinite
    // destination x, and destination rectangles lying wholly right of or above the 4 x 4
    // destination.
    const ScaledRegion bad[] = {
        {0, 0, 0, 4, 0, 0, 4, 4},   {0, 0, 4, 4, 0, 0, 4, -1},  {nan, 0, 4, 4, 0, 0, 4, 4},
        {0, 0, 4, 4, inf, 0, 4, 4}, {0, 0, 4, 4, 10, 0, 4, 4},  {0, 0, 4, 4, 0, -4, 4, 4},
    };
    for (const ScaledRegion& r : bad)
        EXPECT_FALSE(drawScaledRegion16(src, r, dst, OUTSIDE));
    const ScaledRegion good = {0, 0, 4, 4, 0, 0, 4, 4};
    EXPECT_FALSE(drawScaledRegion16(nullptr, good, dst, OUTSIDE));
    EXPECT_FALSE(drawScaledRegion16(src, good, nullptr, OUTSIDE));
    // The 32-bit surface is refused as source and as destination: only 16-bit surfaces on both
    // sides are drawn.
    EXPECT_FALSE(drawScaledRegion16(deep, good, dst, OUTSIDE));
    EXPECT_FALSE(drawScaledRegion16(src, good, deep, OUTSIDE));
    // A refused call writes nothing, so the destination still holds its fill.
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            ASSERT_EQ(pixelAt(dst, x, y), UNTOUCHED);
    SDL_FreeSurface(src);
    SDL_FreeSurface(dst);
    SDL_FreeSurface(deep);
}

TEST(ScaledRegion, ConvertedPictureIs565)
{
    SDL_Surface* rgb = SDL_CreateRGBSurface(SDL_SWSURFACE, 2, 1, 24, 0xff0000, 0x00ff00, 0x0000ff, 0);
    // Pixel 0 pure red, pixel 1 pure blue, whatever the byte order.
    SDL_Rect first = {0, 0, 1, 1}, second = {1, 0, 1, 1};
    SDL_FillRect(rgb, &first, SDL_MapRGB(rgb->format, 255, 0, 0));
    SDL_FillRect(rgb, &second, SDL_MapRGB(rgb->format, 0, 0, 255));
    SDL_Surface* converted = convertTo565(rgb);
    ASSERT_NE(converted, nullptr);
    EXPECT_EQ(converted->format->BitsPerPixel, 16);
    // In 5-6-5 layout pure red is the top five bits and pure blue the low five.
    EXPECT_EQ(pixelAt(converted, 0, 0), 0xf800);
    EXPECT_EQ(pixelAt(converted, 1, 0), 0x001f);
    // A null picture converts to null.
    EXPECT_EQ(convertTo565(nullptr), nullptr);
    SDL_FreeSurface(rgb);
    SDL_FreeSurface(converted);
}

TEST(ScaledRegion, ConversionEqualsTheLibrarysBlitForEveryPictureLayout)
{
    struct Layout {
        int bits;
        Uint32 r, g, b, a;
        Uint32 colourKeyFlag;
    };
    // Channel orders for 24 and 32 bits, alpha in the high or the low byte, a 15-bit layout and a
    // colour-keyed picture.
    const Layout layouts[] = {
        {24, 0x0000ff, 0x00ff00, 0xff0000, 0, 0},  // the image loader's JPEGs
        {24, 0xff0000, 0x00ff00, 0x0000ff, 0, 0},  // BMPs
        {32, 0x00ff0000, 0x0000ff00, 0x000000ff, 0xff000000, 0},
        {32, 0x000000ff, 0x0000ff00, 0x00ff0000, 0, 0},
        {32, 0x0000ff00, 0x00ff0000, 0xff000000, 0x000000ff, 0},
        {15, 0x7c00, 0x03e0, 0x001f, 0, 0},  // through the library
        {24, 0xff0000, 0x00ff00, 0x0000ff, 0, SDL_SRCCOLORKEY},
    };
    for (const Layout& l : layouts) {
        SCOPED_TRACE(testing::Message() << l.bits << " bits, red mask " << std::hex << l.r);
        SDL_Surface* picture = SDL_CreateRGBSurface(SDL_SWSURFACE, 67, 13, l.bits, l.r, l.g, l.b, l.a);
        ASSERT_NE(picture, nullptr);
        for (int y = 0; y < picture->h; ++y) {
            for (int x = 0; x < picture->w; ++x) {
                SDL_Rect at = {static_cast<Sint16>(x), static_cast<Sint16>(y), 1, 1};
                // The Uint8 casts wrap modulo 256, giving neighbouring pixels different values in
                // every channel, alpha included.
                const Uint32 colour = SDL_MapRGBA(picture->format, static_cast<Uint8>(x * 37 + y),
                                                  static_cast<Uint8>(y * 19 + x * 3), static_cast<Uint8>(x * y + 7),
                                                  static_cast<Uint8>(x * 11));
                SDL_FillRect(picture, &at, colour);
            }
        }
        if (l.colourKeyFlag)
            SDL_SetColorKey(picture, l.colourKeyFlag, SDL_MapRGB(picture->format, 7, 0, 7));
        SDL_Surface* expected = createSurface16(picture->w, picture->h, SDL_SWSURFACE);
        // Turning off alpha blending makes the blit copy each colour rather than blend it with the
        // uninitialised destination.
        SDL_SetAlpha(picture, 0, SDL_ALPHA_OPAQUE);
        SDL_BlitSurface(picture, nullptr, expected, nullptr);

        SDL_Surface* converted = convertTo565(picture);
        ASSERT_NE(converted, nullptr);
        // Differences are counted rather than asserted one by one, so a mismatch reports its total
        // instead of stopping at the first pixel.
        int differing = 0;
        for (int y = 0; y < picture->h; ++y)
            for (int x = 0; x < picture->w; ++x)
                differing += pixelAt(converted, x, y) != pixelAt(expected, x, y);
        EXPECT_EQ(differing, 0);
        SDL_FreeSurface(converted);
        SDL_FreeSurface(expected);
        SDL_FreeSurface(picture);
    }
}

}  // namespace
