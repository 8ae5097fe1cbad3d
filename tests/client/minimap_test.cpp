#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "client/panels/clue_overlay.h"
#include "client/panels/minimap.h"
#include "tests/support/drawing.h"
#include "tests/support/sdl_events.h"
#include "tests/support/world_reset.h"
#include "world/clues.h"
#include "world/galaxy.h"
#include "world/navigation.h"
#include "world/player.h"
#include "world/players.h"
#include "world/prize.h"
#include "world/util/clock.h"

namespace {

using namespace testsupport;

TEST(MinimapPixelTest, TheOriginIsTheMiddleAndTheGalaxysEdgeIsNotShown)
{
    int x = -1, y = -1;
    ASSERT_TRUE(minimapPixel(Vec2(0.0f, 0.0f), x, y));
    EXPECT_EQ(x, 80);
    EXPECT_EQ(y, 80);
    // x = -50000 is pixel 0 of the 480-pixel picture: outside 1..479.
    EXPECT_FALSE(minimapPixel(Vec2(-50000.0f, 0.0f), x, y));
    EXPECT_FALSE(minimapPixel(Vec2(0.0f, 50000.0f), x, y));
    ASSERT_TRUE(minimapPixel(Vec2(-49900.0f, 49990.0f), x, y));  // pixels 1 and 479
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 159);
}

TEST(MinimapTextTest, TheClockShowsMinutesUpTo99ThenHours)
{
    const struct {
        int seconds;
        const char* text;
    } cases[] = {
        {0, "00:00"},        {425, "07:05"},        {59 * 60 + 59, "59:59"}, {99 * 60 + 59, "99:59"},
        {100 * 60, " 1h40"}, {600 * 60, "10h00"},   {6000 * 60, "00h00"},    {6125 * 60 + 7, "02h05"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(minimapClockText(c.seconds), c.text) << c.seconds;
    EXPECT_EQ(minimapFpsText(33), "33fps");
}

// The minimap on the dummy driver with the window open, the level-0 galaxy, a clue
// overlay, a local player off the map and a fixed clock (every marker at phase 0).
class MinimapTest : public WorldTest {
protected:
    void SetUp() override
    {
        WorldTest::SetUp();
        m_screen.reset(new TestScreen());
        m_clock.reset(new FakeClock());
        m_overlay.reset(new ClueOverlay());
        m_minimap.reset(new Minimap());
        setLocalPlayer(&m_player);
        m_player.setPosition(offMapPosition());
    }
    void TearDown() override
    {
        setLocalPlayer(nullptr);
        m_minimap.reset();
        m_overlay.reset();
        m_clock.reset();
        m_screen.reset();
        WorldTest::TearDown();
    }

    // One frame of the minimap with the clue flag as the game loop leaves it.
    static void frame(bool cluesChanged)
    {
        g_cluesChanged = cluesChanged;
        Minimap::draw();
        g_cluesChanged = false;
    }
    SDL_Surface* screen() const { return m_screen->surface(); }
    static SDL_Rect onScreen(int x, int y, int w, int h) { return rect(MINIMAP_SCREEN_X + x, y, w, h); }

    std::unique_ptr<TestScreen> m_screen;
    std::unique_ptr<FakeClock> m_clock;
    std::unique_ptr<ClueOverlay> m_overlay;
    std::unique_ptr<Minimap> m_minimap;
    Player m_player;
};

// The excluded region reaches the minimap as 0x2800 (the red blended at 63 onto
// black), and blended again at 127 it darkens the picture there.
TEST_F(MinimapTest, AnExcludedPixelIs0x2800AndDarkensThePicture)
{
    Navigator::setViewCentre(Vec2(40000.0f, 40000.0f));  // the reticle out of the way
    frame(true);
    const uint32_t plain = rgbAt(screen(), MINIMAP_SCREEN_X + 70, 70);
    addInformation(Information(CLUE_NOT_WITHIN, Vec2(0.0f, 0.0f), 10000.0f, 0.0f));
    frame(true);
    EXPECT_EQ(pixelAt(Minimap::regionLayer(), 70, 70), 0x2800u);
    EXPECT_EQ(pixelAt(Minimap::regionLayer(), 10, 70), 0u);
    const uint32_t shaded = rgbAt(screen(), MINIMAP_SCREEN_X + 70, 70);
    EXPECT_LT(shaded & 0xff, plain & 0xff);
    EXPECT_LT(shaded >> 8 & 0xff, plain >> 8 & 0xff);
    EXPECT_LE(shaded >> 16, (plain >> 16) + 8);  // red barely rises, if at all
}

// On the minimap, a region reaching the right or bottom edge is outlined along it
// (the cleared column and row beyond the painted square count as black); along the
// left and top edges it is not.
TEST_F(MinimapTest, TheOutlineRunsAlongTheRightAndBottomEdgesOnly)
{
    // The prize in the north-western sector: everything else is excluded.
    addInformation(Information(CLUE_IN_SECTOR, Vec2(0.0f, 0.0f), 7000000.0f, 0.0f));
    frame(true);
    SDL_Surface* outline = Minimap::outlineLayer();
    EXPECT_EQ(countPixels(outline, rect(159, 0, 1, 160), OUTLINE_PIXEL), 160);
    EXPECT_EQ(countPixels(outline, rect(0, 159, 160, 1), OUTLINE_PIXEL), 160);
    EXPECT_EQ(countPixels(outline, rect(0, 60, 1, 95), OUTLINE_PIXEL), 0);
    EXPECT_EQ(countPixels(outline, rect(60, 0, 95, 1), OUTLINE_PIXEL), 0);
    // Across the sector's own border, one outline pixel on the excluded side.
    SDL_Surface* region = Minimap::regionLayer();
    for (int i = 10; i < 50; i += 13) {
        ASSERT_EQ(countPixels(outline, rect(1, i, 158, 1), OUTLINE_PIXEL), 1) << i;
        ASSERT_EQ(countPixels(outline, rect(i, 1, 1, 158), OUTLINE_PIXEL), 1) << i;
        int border = 1;
        while (pixelAt(outline, border, i) != OUTLINE_PIXEL)
            ++border;
        EXPECT_EQ(pixelAt(region, border, i), 0x2800u);
        EXPECT_EQ(pixelAt(region, border - 1, i), 0u);
        EXPECT_NEAR(border, 54, 1);
    }
}

// Without the clue flag nothing is rebuilt: a clue added without the flag shows only
// from the frame that has it.
TEST_F(MinimapTest, OnlyAFrameWithTheClueFlagRebuilds)
{
    frame(true);
    const SDL_Rect corner = onScreen(100, 20, 50, 40);
    const std::string before = pixelBytes(screen(), corner);
    addInformation(Information(CLUE_NOT_WITHIN, Vec2(30000.0f, -30000.0f), 8000.0f, 0.0f));
    frame(false);
    frame(false);
    EXPECT_EQ(pixelBytes(screen(), corner), before);
    frame(true);
    EXPECT_NE(pixelBytes(screen(), corner), before);
}

// Every ship is marked in its colour; the last frame's markers are the dirty list,
// and a ship that left is erased in the next frame, its place restored exactly.
TEST_F(MinimapTest, ShipMarkersAreRestoredWhereTheyWereAndNotRedrawnOnceGone)
{
    Navigator::setViewCentre(Vec2(40000.0f, 40000.0f));
    frame(true);
    const std::string empty = pixelBytes(screen(), onScreen(0, 0, 160, 160));

    remotePlayer(2).setPosition(Vec2(-20000.0f, 0.0f));
    remotePlayer(5).setPosition(Vec2(20000.0f, 10000.0f));
    m_player.setPosition(Vec2(0.0f, 0.0f));
    frame(false);
    ASSERT_EQ(Minimap::dirtyRects().size(), 3u);
    // At phase 0 the pies cover 0..90 and 180..270 degrees: 4 pixels right of and
    // below the centre lies in one.
    EXPECT_EQ(pixelAt(screen(), MINIMAP_SCREEN_X + 84, 84), pixelFor(screen(), m_player.colour()));
    EXPECT_EQ(pixelAt(screen(), MINIMAP_SCREEN_X + 76, 76), pixelFor(screen(), m_player.colour()));
    int x = 0, y = 0;
    ASSERT_TRUE(minimapPixel(Vec2(20000.0f, 10000.0f), x, y));
    EXPECT_EQ(pixelAt(screen(), MINIMAP_SCREEN_X + x + 4, y + 4), pixelFor(screen(), remotePlayer(5).colour()));

    removeRemotePlayer(5);
    removeRemotePlayer(2);
    m_player.setPosition(offMapPosition());
    frame(false);
    EXPECT_TRUE(Minimap::dirtyRects().empty());
    EXPECT_EQ(pixelBytes(screen(), onScreen(0, 0, 160, 160)), empty);
}

// A ship at the minimap's left edge shows the clipped part of its marker, and the
// dirty rectangle is exactly that part.
TEST_F(MinimapTest, AMarkerAtTheEdgeIsClippedAndSoIsItsRectangle)
{
    frame(true);
    m_player.setPosition(Vec2(-49900.0f, 0.0f));  // picture pixel 1, minimap pixel 0
    frame(false);
    ASSERT_EQ(Minimap::dirtyRects().size(), 1u);
    const SDL_Rect r = Minimap::dirtyRects()[0];
    EXPECT_EQ(r.x, 0);
    EXPECT_EQ(r.y, 70);
    EXPECT_EQ(r.w, 10);
    EXPECT_EQ(r.h, 20);
}

// The prize marker shows exactly while the prize is found; the reticle follows the
// galaxy view's centre.
TEST_F(MinimapTest, ThePrizeMarkerShowsOnlyOnceThePrizeIsFoundAndTheReticleFollowsTheView)
{
    Navigator::setViewCentre(Vec2(40000.0f, 40000.0f));
    g_prizeStar.setPosition(Vec2(-20000.0f, -20000.0f));
    setPrizeFound(false);
    frame(true);
    int x = 0, y = 0;
    ASSERT_TRUE(minimapPixel(g_prizeStar.position(), x, y));
    const SDL_Rect prize = onScreen(x - 10, y - 10, 20, 20);
    const std::string without = pixelBytes(screen(), prize);
    const uint32_t white = pixelFor(screen(), 0xffffffff);
    const int whiteBefore = countPixels(screen(), prize, white);
    setPrizeFound(true);
    frame(false);
    EXPECT_GT(countPixels(screen(), prize, white), whiteBefore + 20);
    setPrizeFound(false);
    frame(false);
    EXPECT_EQ(pixelBytes(screen(), prize), without);

    // The reticle: its inner arcs at radius 8 over 270..360 at phase 0.
    const uint32_t green = pixelFor(screen(), 0x3fff3fff);
    ASSERT_TRUE(minimapPixel(Vec2(40000.0f, 40000.0f), x, y));
    EXPECT_GT(countPixels(screen(), onScreen(x - 10, y - 10, 20, 20), green), 5);
    Navigator::setViewCentre(Vec2(0.0f, 0.0f));
    frame(false);
    EXPECT_EQ(countPixels(screen(), onScreen(x - 10, y - 10, 20, 20), green), 0);
    EXPECT_GT(countPixels(screen(), onScreen(70, 70, 20, 20), green), 5);
}

// The clock and the frame rate are drawn in white in their boxes every frame.
TEST_F(MinimapTest, TheBoxesShowTheClockAndTheFrameRate)
{
    resetClock();
    frame(true);
    const uint32_t white = pixelFor(screen(), 0xffffffff);
    const SDL_Rect fps = onScreen(3, 145, 45, 15);
    const SDL_Rect clock = onScreen(115, 145, 45, 15);
    EXPECT_GT(countPixels(screen(), fps, white), 20);
    EXPECT_GT(countPixels(screen(), clock, white), 20);
    const std::string atStart = pixelBytes(screen(), clock);
    const std::string fpsAtStart = pixelBytes(screen(), fps);
    m_clock->advance((59 * 60 + 59) * 1000);
    frame(false);
    EXPECT_NE(pixelBytes(screen(), clock), atStart);
    EXPECT_EQ(pixelBytes(screen(), fps), fpsAtStart);
}

}  // namespace
