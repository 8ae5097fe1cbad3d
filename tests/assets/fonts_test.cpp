// The font files: the raw bitmap fonts by their byte counts and glyph layout, the
// TrueType faces opened the way the game opens them, and the fit of the texts the game
// centres in them.
#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include <zlib.h>

#include "SDL_ttf.h"
#include "tools/assetgen/pcf_font.h"

#include "tests/support/files.h"

namespace {

struct BitmapFont {
    const char* path;
    int width;
    int height;
    size_t bytes;
};

const BitmapFont BITMAP_FONTS[] = {
    {"Fonts/10x20.fnt", 10, 20, 10240},
    {"Fonts/9x15B.fnt", 9, 15, 7680},
    {"Fonts/9x18B.fnt", 9, 18, 9216},
};

std::vector<uint8_t> readGzip(const std::string& path)
{
    std::vector<uint8_t> bytes;
    gzFile in = gzopen(path.c_str(), "rb");
    if (!in)
        return bytes;
    uint8_t buffer[4096];
    int got = 0;
    while ((got = gzread(in, buffer, sizeof buffer)) > 0)
        bytes.insert(bytes.end(), buffer, buffer + got);
    gzclose(in);
    return bytes;
}

bool pixel(const std::vector<unsigned char>& font, const BitmapFont& f, int code, int x, int y)
{
    const int rowBytes = (f.width + 7) / 8;
    const unsigned char byte = font[(static_cast<size_t>(code) * f.height + y) * rowBytes + x / 8];
    return (byte & (0x80 >> (x % 8))) != 0;
}

// Rows (top, bottom) that hold ink in a glyph; (-1, -1) for a blank one.
std::pair<int, int> inkRows(const std::vector<unsigned char>& font, const BitmapFont& f, int code)
{
    int top = -1, bottom = -1;
    for (int y = 0; y < f.height; ++y)
        for (int x = 0; x < f.width; ++x)
            if (pixel(font, f, code, x, y)) {
                if (top < 0)
                    top = y;
                bottom = y;
            }
    return {top, bottom};
}

TEST(BitmapFonts, HoldTheirGlyphsOnACommonBaseline)
{
    for (const BitmapFont& f : BITMAP_FONTS) {
        SCOPED_TRACE(f.path);
        const std::vector<unsigned char> font = testsupport::readFileBytes(f.path);
        ASSERT_EQ(font.size(), f.bytes);
        // Nothing beyond the glyph width in the padding bits of each row.
        const int rowBytes = (f.width + 7) / 8;
        for (size_t row = 0; row < font.size() / static_cast<size_t>(rowBytes); ++row)
            ASSERT_EQ(font[row * rowBytes + rowBytes - 1] & (0xff >> (f.width - 8 * (rowBytes - 1))), 0) << "row " << row;
        EXPECT_EQ(inkRows(font, f, ' ').first, -1);
        const auto capital = inkRows(font, f, 'E');
        const auto lower = inkRows(font, f, 'x');
        const auto descender = inkRows(font, f, 'p');
        const auto underscore = inkRows(font, f, '_');
        ASSERT_GE(capital.first, 0);
        // Capitals and lower case stand on the same baseline; descenders go below it.
        EXPECT_EQ(capital.second, lower.second);
        EXPECT_LT(capital.first, lower.first);
        EXPECT_GT(descender.second, capital.second);
        EXPECT_GT(underscore.first, capital.second - 1);
        // "E" has a full-width top bar and a left stem: mirrored bits would move the stem.
        int leftmost = f.width;
        for (int y = capital.first; y <= capital.second; ++y)
            for (int x = 0; x < f.width; ++x)
                if (pixel(font, f, 'E', x, y) && x < leftmost)
                    leftmost = x;
        for (int y = capital.first; y <= capital.second; ++y)
            EXPECT_TRUE(pixel(font, f, 'E', leftmost, y) || pixel(font, f, 'E', leftmost + 1, y)) << "stem row " << y;
        // Latin-1: the e with acute accent is drawn, and higher than a plain e.
        const auto eAcute = inkRows(font, f, 0xe9);
        EXPECT_LT(eAcute.first, inkRows(font, f, 'e').first);
    }
}

TEST(PcfConverter, RefusesBrokenFilesWithoutReadingPastThem)
{
    std::vector<uint8_t> table;
    EXPECT_FALSE(convertPcfFont("Fonts/no-such-font.pcf.gz", 9, 15, table));

    // Made-up inputs: empty, bad magic, a table of contents claiming more than is there,
    // tables pointing beyond the file.
    std::vector<std::vector<uint8_t>> broken = {
        {},
        {'n', 'o', 't', 'p', 'c', 'f', 0, 0},
        {1, 'f', 'c', 'p', 3, 0, 0, 0, 2, 0, 0, 0},
        {1, 'f', 'c', 'p', 1, 0, 0, 0, 4, 0, 0, 0, 0, 0, 0, 0, 255, 255, 0, 0, 16, 0, 0, 0},
        {1, 'f', 'c', 'p', 0xff, 0xff, 0xff, 0x7f},
    };
    // A real font cut short at several points: the tables it still names lie past the end.
    const std::vector<uint8_t> real = readGzip("/usr/share/fonts/X11/misc/9x15B-ISO8859-1.pcf.gz");
    ASSERT_GT(real.size(), 4000u);
    ASSERT_TRUE(convertPcfBytes(real, 9, 15, table));
    for (size_t cut : {size_t(16), size_t(200), size_t(1000), real.size() / 2, real.size() - 3000})
        broken.emplace_back(real.begin(), real.begin() + static_cast<long>(cut));
    for (size_t i = 0; i < broken.size(); ++i) {
        std::vector<uint8_t> out;
        EXPECT_FALSE(convertPcfBytes(broken[i], 9, 15, out)) << "input " << i;
        EXPECT_EQ(out.size(), 7680u) << "input " << i;
    }
}

TEST(TrueTypeFonts, AreThreeFacesInWhichTheCentredTextsFit)
{
    ASSERT_EQ(TTF_Init(), 0);
    struct Face {
        const char* path;
        int points;
    };
    const Face faces[] = {{"Fonts/Burtinomatic.ttf", 30}, {"Fonts/Incognitype.ttf", 20}, {"Fonts/HookedUp.ttf", 30}};
    // The widest lines the dialog and the end screen centre in the 480-pixel map.
    const char* lines[] = {
        "Another player has found the artifact.",
        "You are welcome to visit our planet.",
        "This will become one of the finest",
        "The artifact was in sector 999-9999",
        "alien world orbiting Mowomowo....",
        "The Prize is between 10000 and",
    };
    const char* shop[] = {"Would you like to sell any", "of your other artifacts, or", "refuel or upgrade your ship?"};
    std::set<std::string> families;
    for (const Face& face : faces) {
        SCOPED_TRACE(face.path);
        TTF_Font* font = TTF_OpenFont(face.path, face.points);
        ASSERT_NE(font, nullptr) << TTF_GetError();
        const char* family = TTF_FontFaceFamilyName(font);
        families.insert(family ? family : "");
        // Every character the dialog, end screen and menu texts can hold has a glyph
        // (artifact names bring apostrophes and hyphens, prices "$", clues digits).
        const std::string used = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789 .,:;!?'-$()/%+\"";
        for (char c : used)
            EXPECT_TRUE(TTF_GlyphIsProvided(font, static_cast<Uint16>(static_cast<unsigned char>(c)))) << "'" << c << "'";
        for (const char* line : lines) {
            int w = 0, h = 0;
            ASSERT_EQ(TTF_SizeText(font, line, &w, &h), 0);
            EXPECT_LE(w, 480) << line;
        }
        // The shop's three lines start at y 10 and must end above the options at y 110.
        for (const char* line : shop) {
            int w = 0, h = 0;
            ASSERT_EQ(TTF_SizeText(font, line, &w, &h), 0);
            EXPECT_LE(h, 32) << line;
            EXPECT_LE(10 + 3 * (h + 2), 110) << line;
        }
        TTF_CloseFont(font);
    }
    EXPECT_EQ(families.size(), 3u);
    TTF_Quit();
}

}  // namespace
