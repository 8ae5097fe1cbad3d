/*
 * Tests the font cache against font files written into a scratch "Fonts/" folder. Bitmap glyph
 * tables are switched by exact bare file name, and each file is read at most once. A bitmap file
 * that is missing or too short gives blank glyphs. TrueType faces are cached by exact name, and a
 * face that failed to open is tried again on the next call. The text helpers draw nothing for
 * empty text, a null font or a null surface. fileOpenCountForTests counts real file opens, and
 * litPixels measures what the current bitmap font draws through SDL_gfx.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "SDL_gfxPrimitives.h"
#include "client/fonts.h"
#include "client/views/transform.h"

#include "tests/support/files.h"

namespace {

// Runs each test in a fresh directory of its own with a "Fonts/" folder, so the
// fixtures below are the only font files the cache can find.
class FontsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_scratch.enter("quorvex-fonts", "Fonts"));
        // The cache is reset here and again in TearDown, so cached fonts and the open count never
        // carry over from one test to the next.
        FontManager::resetForTests();
    }
    void TearDown() override
    {
        FontManager::resetForTests();
        ASSERT_TRUE(m_scratch.leave());
    }

    // A glyph table whose first `glyphs` glyphs are solid and the rest blank,
    // `bytes` long in all.
    static void writeBitmapFont(const std::string& name, int width, int height, int glyphs, size_t bytes)
    {
        // Each glyph row is padded to whole bytes: 9 pixels wide takes 2 bytes a row, so 18 rows
        // make 36 bytes, and 256 glyphs make the 9216 bytes passed below.
        const size_t glyphBytes = static_cast<size_t>(height * ((width + 7) / 8));
        std::vector<char> data(bytes, 0);
        // The bound on `bytes` lets a caller write a file that ends before its last glyph.
        for (size_t i = 0; i < glyphBytes * glyphs && i < bytes; ++i)
            data[i] = static_cast<char>(0xff);
        std::ofstream("Fonts/" + name, std::ios::binary).write(data.data(), static_cast<std::streamsize>(bytes));
    }

    static bool copySystemFont(const std::string& as)
    {
        const char* candidates[] = {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
                                    "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf",
                                    "/usr/share/fonts/truetype/noto/NotoSansMono-Regular.ttf"};
        for (const char* c : candidates) {
            std::ifstream in(c, std::ios::binary);
            if (in) {
                // The first candidate that is installed is copied under the fixture's name;
                // callers skip the test when none is found.
                std::ofstream("Fonts/" + as, std::ios::binary) << in.rdbuf();
                return true;
            }
        }
        return false;
    }

    // Lit pixels after drawing character c at (0, 0) of a clear 40 x 40 surface.
    static int litPixels(unsigned char c)
    {
        SDL_Surface* s = createSurface16(40, 40, SDL_SWSURFACE);
        SDL_FillRect(s, nullptr, 0);
        characterColor(s, 0, 0, static_cast<char>(c), 0xffffffff);
        int lit = 0;
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 40; ++x)
                lit += reinterpret_cast<Uint16*>(static_cast<Uint8*>(s->pixels) + y * s->pitch)[x] != 0;
        SDL_FreeSurface(s);
        return lit;
    }

    testsupport::ScratchDirectory m_scratch;
};

TEST_F(FontsTest, BitmapFontsAreReadOnceAndSwitchedByName)
{
    writeBitmapFont("9x18B.fnt", 9, 18, 256, 9216);
    writeBitmapFont("9x15B.fnt", 9, 15, 256, 7680);

    FontManager::setBitmapFont("9x18B.fnt");
    // A solid glyph lights its whole cell: 9 × 18 = 162 pixels.
    EXPECT_EQ(litPixels('A'), 9 * 18);
    FontManager::setBitmapFont("default");
    EXPECT_EQ(FontManager::currentBitmapFontWidth(), 8);
    EXPECT_EQ(FontManager::currentBitmapFontHeight(), 8);
    EXPECT_LT(litPixels('A'), 64);  // the built-in glyph, not a solid block

    FontManager::setBitmapFont("9x15B.fnt");
    // None of these is the exact bare name of a loaded font, so each call must leave the 9x15 font
    // in place.
    for (const char* other : {"Fonts/9x18B.fnt", "9X18B.FNT", "HookedUp.ttf", ""})
        FontManager::setBitmapFont(other);
    EXPECT_EQ(FontManager::currentBitmapFontWidth(), 9);
    EXPECT_EQ(FontManager::currentBitmapFontHeight(), 15);
    EXPECT_EQ(litPixels('A'), 9 * 15);

    FontManager::setBitmapFont("9x18B.fnt");
    FontManager::setBitmapFont("9x15B.fnt");
    // Switching back and forth between the two files still opens each one only once.
    EXPECT_EQ(FontManager::fileOpenCountForTests(), 2);
}

TEST_F(FontsTest, MissingOrShortBitmapFontGivesBlankGlyphs)
{
    // 10x20 glyphs take 40 bytes; the file ends after 100 glyphs.
    writeBitmapFont("10x20.fnt", 10, 20, 100, 100 * 40);
    FontManager::setBitmapFont("10x20.fnt");
    EXPECT_EQ(FontManager::currentBitmapFontWidth(), 10);
    // Character 50 lies among the 100 solid glyphs, so it fills 10 × 20 = 200 pixels; 200 and 255
    // lie past the end of the file and are blank.
    EXPECT_EQ(litPixels(50), 10 * 20);
    EXPECT_EQ(litPixels(200), 0);
    EXPECT_EQ(litPixels(255), 0);

    FontManager::setBitmapFont("9x18B.fnt");  // no such file
    // The size still follows the name "9x18B" when the file is absent, but every glyph is blank.
    EXPECT_EQ(FontManager::currentBitmapFontHeight(), 18);
    EXPECT_EQ(litPixels('A'), 0);
    EXPECT_EQ(litPixels(255), 0);
}

TEST_F(FontsTest, TrueTypeFontsAreCachedByExactName)
{
    if (!copySystemFont("HookedUp.ttf"))
        GTEST_SKIP() << "no TrueType font on this machine to use as a fixture";
    FontManager::init();
    TTF_Font* first = FontManager::getFont("HookedUp.ttf");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(FontManager::getFont("HookedUp.ttf"), first);
    EXPECT_EQ(FontManager::fileOpenCountForTests(), 1);

    // These names are turned away without opening any file, so the count stays at 1.
    for (const char* other : {"Fonts/HookedUp.ttf", "hookedup.ttf", "HookedUp", "9x15B.fnt", ""})
        EXPECT_EQ(FontManager::getFont(other), nullptr) << other;
    EXPECT_EQ(FontManager::fileOpenCountForTests(), 1);

    // A face that failed to open is tried again, and found once the file is there.
    EXPECT_EQ(FontManager::getFont("Incognitype.ttf"), nullptr);
    EXPECT_EQ(FontManager::getFont("Incognitype.ttf"), nullptr);
    // One successful open plus two failed ones makes 3, which shows that a failure is not cached.
    EXPECT_EQ(FontManager::fileOpenCountForTests(), 3);
    ASSERT_TRUE(copySystemFont("Incognitype.ttf"));
    TTF_Font* incognitype = FontManager::getFont("Incognitype.ttf");
    ASSERT_NE(incognitype, nullptr);
    // Slot sizes differ: 20 points against 30.
    EXPECT_LT(TTF_FontHeight(incognitype), TTF_FontHeight(first));
}

TEST_F(FontsTest, EmptyTextIsNeverRenderedNorBlitted)
{
    if (!copySystemFont("Burtinomatic.ttf"))
        GTEST_SKIP() << "no TrueType font on this machine to use as a fixture";
    FontManager::init();
    TTF_Font* font = FontManager::getFont("Burtinomatic.ttf");
    ASSERT_NE(font, nullptr);
    SDL_Surface* target = createSurface16(200, 60, SDL_SWSURFACE);
    SDL_FillRect(target, nullptr, 0);

    // Empty text and a null font both yield no surface.
    EXPECT_EQ(FontManager::renderText(font, "", 0xffffffff), nullptr);
    EXPECT_EQ(FontManager::renderText(nullptr, "text", 0xffffffff), nullptr);
    EXPECT_EQ(FontManager::drawText(target, font, "", 0xffffffff, 0, 0), 0);
    EXPECT_EQ(FontManager::drawText(target, nullptr, "Hi", 0xffffffff, 0, 0), 0);
    EXPECT_EQ(FontManager::drawText(nullptr, font, "Hi", 0xffffffff, 0, 0), 0);
    int lit = 0;
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 200; ++x)
            lit += reinterpret_cast<Uint16*>(static_cast<Uint8*>(target->pixels) + y * target->pitch)[x] != 0;
    // The rejected calls left every pixel of the target black.
    EXPECT_EQ(lit, 0);

    EXPECT_GT(FontManager::drawText(target, font, "Hi", 0xffffffff, 5, 5), 0);
    SDL_FreeSurface(target);
}

}  // namespace
