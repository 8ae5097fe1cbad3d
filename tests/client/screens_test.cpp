// The quit question and the end screen, drawn on the dummy driver over the galaxy view.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "client/fonts.h"
#include "client/screens/end_screen.h"
#include "client/screens/quit_dialog.h"
#include "tests/support/drawing.h"
#include "tests/support/world_reset.h"
#include "world/artifact.h"
#include "world/prize.h"
#include "world/util/clock.h"
#include "tests/support/sdl_events.h"

namespace {

using namespace testsupport;

class ScreenTest : public WorldTest {
protected:
    void SetUp() override
    {
        WorldTest::SetUp();
        screen.reset(new TestScreen());
    }
    void TearDown() override
    {
        screen.reset();
        WorldTest::TearDown();
    }
    SDL_Surface* window() const { return screen->surface(); }
    std::unique_ptr<TestScreen> screen;
};

// ---- Quit question ----

TEST_F(ScreenTest, TheQuitBoxCoversExactlyItsRectangleWithNoBlackShowing)
{
    // A black game behind the box: every pixel of the box must come out lit.
    screen->fill(0x000000ff);
    QuitDialog dialog;
    dialog.draw();
    const uint32_t black = pixelFor(window(), 0x000000ff);
    EXPECT_EQ(countPixelsOtherThan(window(), rect(90, 190, 300, 100), black), 300 * 100);
    EXPECT_EQ(countPixelsOtherThan(window(), rect(0, 0, 800, 480), black), 300 * 100);
    // The frame and the letters at full brightness, the rest half dark grey.
    const uint32_t white = pixelFor(window(), QUIT_DIALOG_TEXT_COLOUR);
    EXPECT_EQ(pixelAt(window(), 90, 190), white);
    EXPECT_EQ(pixelAt(window(), 389, 289), white);
    EXPECT_EQ(pixelAt(window(), 389, 190), white);
    const uint32_t shade = rgbAt(window(), 100, 200);
    EXPECT_NEAR(static_cast<int>(shade & 0xff), 0x1f, 8);
    // The question is centred: its 26 glyphs from x 33, rows 41..58 of the box.
    const int letters = countPixels(window(), rect(90 + 33, 190 + 41, 26 * 9, 18), white);
    EXPECT_GT(letters, 300);
    EXPECT_EQ(countPixels(window(), rect(91, 191, 30, 98), white), 0);
}

TEST_F(ScreenTest, TheQuitBoxBlendsTheGameBehindIt)
{
    screen->fill(0xffffffff);
    QuitDialog dialog;
    dialog.draw();
    // White behind, dark grey over it half and half: a light grey.
    const uint32_t blended = rgbAt(window(), 100, 200);
    EXPECT_NEAR(static_cast<int>(blended & 0xff), (0xff + 0x3f) / 2, 6);
    EXPECT_EQ(rgbAt(window(), 89, 200), 0xffffffu);
    EXPECT_EQ(rgbAt(window(), 390, 200), 0xffffffu);
}

// ---- End screen: its lines ----

SectorPath digits1to7()
{
    SectorPath p;
    for (int i = 0; i < 7; ++i)
        p[i] = i + 1;
    return p;
}

TEST(EndScreenLines, AWinAndALossWithTheirSectorStarAndTime)
{
    const std::vector<std::string> won =
        endScreenLines(true, "The Shiny Thing of Bob", digits1to7(), "Bacadefo", 125);
    const std::vector<std::string> expectedWon = {"You have found the artifact!",
                                                  "",
                                                  "The Shiny Thing",
                                                  "of Bob",
                                                  "",
                                                  "The artifact was in sector 123-4567",
                                                  "on a planet orbiting Bacadefo",
                                                  "",
                                                  "You found the artifact in",
                                                  "2 minutes and 5 seconds ",
                                                  "",
                                                  "WELL DONE!"};
    EXPECT_EQ(won, expectedWon);
    const std::vector<std::string> lost = endScreenLines(false, "Short", SectorPath(), "Bacadefo", 59);
    ASSERT_EQ(lost.size(), 11u);
    EXPECT_EQ(lost[0], "Another player has found the artifact.");
    EXPECT_EQ(lost[2], "Short");
    EXPECT_EQ(lost[4], "The artifact was in sector 000-0000");
    EXPECT_EQ(lost[7], "You played for");
    EXPECT_EQ(lost[8], "0 minutes and 59 seconds ");
    EXPECT_EQ(lost[10], "GOOD TRY!");
}

TEST(EndScreenLines, TheNameIsCutAtTheFirstSpaceFromItsMiddleOn)
{
    struct Case {
        std::string name;
        std::vector<std::string> parts;
    };
    const std::vector<Case> cases = {
        // 22 characters, spaces at 3, 10, 15 and 18: cut at 15.
        {"abc defghi jklm no xyz", {"abc defghi jklm", "no xyz"}},
        {"abcdefgh ij", {"abcdefgh", "ij"}},
        {"ab c", {"ab", "c"}},
        // No space at or after the middle: one line.
        {"a bcdefgh", {"a bcdefgh"}},
        {"abcdefghij", {"abcdefghij"}},
        {"", {""}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(splitArtifactName(c.name), c.parts) << c.name;
    EXPECT_EQ(playTimeText(125), "2 minutes and 5 seconds ");
    EXPECT_EQ(playTimeText(3600), "60 minutes and 0 seconds ");
}

// ---- End screen: drawn ----

class EndScreenTest : public ScreenTest {
protected:
    void SetUp() override
    {
        ScreenTest::SetUp();
        // An Industrialist prize: its font is the smaller one, so the text fits.
        int32_t id = 0;
        while (Artifact(id).race() != RACE_INDUSTRIALIST)
            id += 9;
        g_prizeArtifact = Artifact(id);
        g_prizeStar.setId(id);
        g_prizeSectorPath = digits1to7();
        screen->fill(0x000000ff);
    }
    // Lit pixels (above the veil's dark blue) in a rectangle of the view.
    int litPixels(const SDL_Rect& area) const
    {
        int n = 0;
        for (int y = area.y; y < area.y + area.h; ++y)
            for (int x = area.x; x < area.x + area.w; ++x)
                n += (rgbAt(window(), x, y) >> 16) > 0x40;
        return n;
    }
};

TEST_F(EndScreenTest, FrameZeroIsTheVeilAloneAndFrameOneTypesYo)
{
    ASSERT_NE(raceFont(RACE_INDUSTRIALIST), nullptr) << "the build makes the Fonts";
    EndScreen end(true);
    EXPECT_EQ(end.lines().front(), "You have found the artifact!");
    end.draw();
    EXPECT_EQ(end.frame(), 1);
    const uint32_t veil = pixelAt(window(), 0, 0);
    EXPECT_EQ(countPixels(window(), rect(0, 0, 480, 480), veil), 480 * 480);
    EXPECT_NEAR(static_cast<int>(rgbAt(window(), 240, 240) & 0xff), 0x3f, 8);
    EXPECT_EQ(rgbAt(window(), 480, 240), 0u);

    // Frame 1: "Yo", centred as its whole line, in the first line's rows.
    screen->fill(0x000000ff);
    end.draw();
    TTF_Font* font = raceFont(RACE_INDUSTRIALIST);
    int lineW = 0, lineH = 0, yoW = 0, xH = 0;
    TTF_SizeText(font, end.lines()[0].c_str(), &lineW, &lineH);
    TTF_SizeText(font, "Yo", &yoW, nullptr);
    TTF_SizeText(font, "X", nullptr, &xH);
    const int top = 240 - ((xH + 2) * static_cast<int>(end.lines().size())) / 2;
    const SDL_Rect yo = rect((480 - lineW) / 2, top, yoW, lineH);
    const int inside = litPixels(yo);
    EXPECT_GT(inside, 20);
    EXPECT_EQ(litPixels(rect(0, 0, 480, 480)), inside);
}

TEST_F(EndScreenTest, TheWholeTextStandsAfterHalfItsCharactersInFrames)
{
    EndScreen end(false);
    std::size_t characters = 0;
    for (const std::string& line : end.lines())
        characters += line.size();
    int lastLit = -1;
    std::string previous;
    int frames = 0;
    // Typed two characters a frame until the picture stops changing.
    for (; frames < 200; ++frames) {
        end.draw();
        const std::string now = pixelBytes(window(), rect(0, 0, 480, 480));
        if (now == previous && frames > 1)
            break;
        previous = now;
        screen->fill(0x000000ff);
    }
    EXPECT_EQ(frames, static_cast<int>((characters + 1) / 2) + 1);
    lastLit = litPixels(rect(0, 0, 480, 480));
    EXPECT_GT(lastLit, 1000);
    // The last line, "GOOD TRY!", stands in the lower half.
    EXPECT_GT(litPixels(rect(0, 300, 480, 180)), 50);
}

}  // namespace
