#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "client/input.h"
#include "client/views/navigator.h"
#include "tests/support/sdl_events.h"
#include "world/galaxy.h"
#include "world/player.h"
#include "world/util/clock.h"

namespace {

using namespace testsupport;

SectorPath pathOf(std::vector<int32_t> digits)
{
    SectorPath p;
    for (size_t i = 0; i < digits.size(); ++i)
        p[static_cast<int>(i)] = digits[i];
    return p;
}

int g_shipUpdates = 0;
int g_contacts = 0;
void countShipUpdate(Player&) { ++g_shipUpdates; }
void countContact(Player&) { ++g_contacts; }

InputState key(SDLKey k, SDLMod mod = KMOD_NONE) { return InputState(keyDownEvent(k, mod)); }

// A press and release at (x, y) (or a drag to (x1, y1)) with the given button.
InputState click(uint8_t button, int x, int y, int x1 = -1, int y1 = -1)
{
    InputState pressed(buttonDownEvent(button, x, y));
    (void)pressed;
    return InputState(buttonUpEvent(button, x1 < 0 ? x : x1, y1 < 0 ? y : y1));
}

InputState wheel(bool up, int x, int y) { return InputState(buttonDownEvent(up ? SDL_BUTTON_WHEELUP : SDL_BUTTON_WHEELDOWN, x, y)); }

// Every test starts from an empty star store, the whole-galaxy view and a fresh
// local player; the hooks count what reaches them.
class NavigatorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        resetFrameClockState();
        g_stars.clear();
        g_visibleStars.clear();
        for (int32_t& e : g_levelEnd)
            e = 0;
        Navigator::reset();
        g_cursorStar = makeNullStar();
        g_cursorPosition = Vec2();
        InputState::resetPressPoint();
        setLocalPlayer(&m_player);
        g_shipUpdates = 0;
        g_contacts = 0;
        setShipUpdateSender(countShipUpdate);
        setAlienContactHandler(countContact);
    }
    void TearDown() override
    {
        setLocalPlayer(nullptr);
        setShipUpdateSender(nullptr);
        setAlienContactHandler(nullptr);
        g_stars.clear();
        g_visibleStars.clear();
    }

    // A settled depth-7 view centred at (0, 0) whose store holds the given stars.
    void settleAtStars(const std::vector<Star>& stars)
    {
        g_stars = stars;
        for (size_t i = 0; i < g_stars.size(); ++i)
            g_stars[i] = Star(static_cast<int32_t>(i), stars[i].id(), 6, 57, stars[i].position(), false, Artifact());
        g_levelEnd[0] = static_cast<int32_t>(g_stars.size());
        g_zoomDepth = 7;
        g_sectorPath = pathOf({5, 5, 5, 5, 5, 5, 5});
        g_viewWidth = g_targetViewWidth = viewWidthAtDepth(7);
        g_viewCentre = g_targetViewCentre = Vec2(0.0f, 0.0f);
        g_viewChanged = true;
        Navigator::update();  // settles and selects the star nearest the centre
        ASSERT_FALSE(g_viewChanged);
    }

    Player m_player;
};

TEST(MoveSectorPath, CarriesAcrossSectorsAndStopsAtTheGalaxyEdge)
{
    struct Case {
        std::vector<int32_t> path;
        int32_t depth;
        int direction;
        bool ok;
        std::vector<int32_t> result;  // checked when ok
    };
    const Case cases[] = {
        {{9, 9, 9}, 3, 6, false, {}},
        {{4, 9, 9}, 3, 6, true, {5, 7, 7}},
        {{5, 1}, 2, 4, true, {4, 3}},
        {{1, 8}, 2, 8, true, {4, 2}},
        {{7, 2}, 2, 2, true, {4, 8}},
        {{5, 5}, 2, 2, true, {5, 2}},
        {{5, 9}, 2, 9, true, {9, 1}},  // up with a carry, then right with a carry
        {{5, 7}, 2, 1, true, {4, 6}},  // down, then left with a carry
        {{1}, 1, 1, false, {}},
        {{3, 3, 3, 3, 3, 3, 3}, 7, 2, false, {}},
        {{7, 7, 7, 7, 7, 7, 7}, 7, 4, false, {}},
        {{5, 5, 5}, 3, 5, true, {5, 5, 5}},
        {{5}, 0, 6, false, {}},
        {{5, 0}, 2, 6, false, {}},  // a depth without a digit
    };
    for (const Case& c : cases) {
        SectorPath p = pathOf(c.path);
        EXPECT_EQ(moveSectorPath(p, c.depth, c.direction), c.ok) << "case " << (&c - cases);
        if (c.ok) {
            EXPECT_TRUE(p == pathOf(c.result)) << "case " << (&c - cases) << ": " << p[0] << p[1] << p[2];
        }
    }
}

TEST(MouseCell, BordersBelongToTheMiddle)
{
    struct Case {
        int x, y, cell;
    };
    const Case cases[] = {{159, 240, 4}, {160, 240, 5}, {320, 240, 5}, {321, 240, 6}, {240, 159, 8},
                          {240, 160, 5}, {240, 320, 5}, {240, 321, 2}, {0, 0, 7},     {700, 479, 3}};
    for (const Case& c : cases)
        EXPECT_EQ(mouseCell(c.x, c.y), c.cell) << c.x << "," << c.y;
}

TEST_F(NavigatorTest, ClickAndWheelZoomIntoTheCellUnderThePress)
{
    Galaxy::generate();
    Navigator::handleMouse(click(SDL_BUTTON_LEFT, 160, 100));
    EXPECT_EQ(g_zoomDepth, 1);
    EXPECT_EQ(g_sectorPath[0], 8);
    EXPECT_EQ(g_targetViewWidth, viewWidthAtDepth(1));
    EXPECT_EQ(g_targetViewCentre, Vec2(0.0f, -viewWidthAtDepth(1)));
    EXPECT_EQ(g_viewWidth, 100000.0f);  // the animation does the rest

    // A click right of the map counts as the right column.
    Navigator::handleMouse(click(SDL_BUTTON_LEFT, 700, 400));
    EXPECT_EQ(g_zoomDepth, 2);
    EXPECT_EQ(g_sectorPath[1], 3);

    Navigator::handleMouse(wheel(true, 10, 240));
    EXPECT_EQ(g_zoomDepth, 3);
    EXPECT_EQ(g_sectorPath[2], 4);
    EXPECT_EQ(g_levelEnd[3], static_cast<int32_t>(g_stars.size()));  // depths 1..3 were generated
}

TEST_F(NavigatorTest, OnlyAKeyZoomToTheStarLevelPutsTheCursorOnItsStar)
{
    g_cursorStar = Star(0, 77, 6, 57, Vec2(12.0f, 34.0f), false, Artifact());
    for (bool fromKey : {false, true}) {
        g_zoomDepth = 6;
        g_sectorPath = pathOf({5, 5, 5, 5, 5, 5});
        g_cursorPosition = Vec2(-1.0f, -1.0f);
        if (fromKey)
            Navigator::handleKey(key(SDLK_KP5));
        else
            Navigator::handleMouse(click(SDL_BUTTON_LEFT, 240, 240));
        EXPECT_EQ(g_zoomDepth, 7);
        EXPECT_EQ(g_sectorPath[6], 5);
        EXPECT_EQ(g_cursorPosition, fromKey ? Vec2(12.0f, 34.0f) : Vec2(-1.0f, -1.0f));
    }
}

TEST_F(NavigatorTest, ZoomOutDropsTheDeepestDigit)
{
    // At depth 0 neither the key, the right button nor the wheel changes anything.
    g_viewChanged = false;
    Navigator::handleKey(key(SDLK_SPACE));
    Navigator::handleMouse(click(SDL_BUTTON_RIGHT, 100, 100));
    Navigator::handleMouse(wheel(false, 100, 100));
    EXPECT_EQ(g_zoomDepth, 0);
    EXPECT_FALSE(g_viewChanged);

    Galaxy::generate();
    Navigator::handleKey(key(SDLK_7));
    Navigator::handleKey(key(SDLK_3));
    g_cursorSelected = true;
    Navigator::handleMouse(click(SDL_BUTTON_RIGHT, 100, 100));
    EXPECT_EQ(g_zoomDepth, 1);
    EXPECT_TRUE(g_sectorPath == pathOf({7}));
    EXPECT_EQ(g_targetViewCentre, sectorCentre(pathOf({7}), 1));
    EXPECT_EQ(g_targetViewWidth, viewWidthAtDepth(1));
    EXPECT_FALSE(g_cursorSelected);
    EXPECT_EQ(static_cast<int32_t>(g_stars.size()), g_levelEnd[1]);  // level 1 kept, level 2 dropped
}

TEST_F(NavigatorTest, CtrlDigitsPanExceptFiveAndNotPastTheEdge)
{
    g_zoomDepth = 1;
    g_sectorPath = pathOf({6});
    g_targetViewCentre = g_viewCentre = sectorCentre(g_sectorPath, 1);
    g_targetViewWidth = g_viewWidth = viewWidthAtDepth(1);
    g_viewChanged = false;

    Navigator::handleKey(key(SDLK_5, KMOD_LCTRL));
    Navigator::handleKey(key(SDLK_6, KMOD_RCTRL));  // the east edge
    EXPECT_TRUE(g_sectorPath == pathOf({6}));
    EXPECT_FALSE(g_viewChanged);

    Navigator::handleKey(key(SDLK_7, KMOD_LCTRL));
    EXPECT_TRUE(g_sectorPath == pathOf({8}));
    EXPECT_EQ(g_targetViewCentre, sectorCentre(pathOf({8}), 1));
    EXPECT_EQ(g_zoomDepth, 1);
    EXPECT_TRUE(g_viewChanged);

    // A drag pans the opposite way of the pull, but not while zooming.
    g_viewWidth = 40000.0f;
    Navigator::handleMouse(click(SDL_BUTTON_LEFT, 300, 300, 300, 200));  // pulled up: view moves down
    EXPECT_TRUE(g_sectorPath == pathOf({8}));
    g_viewWidth = g_targetViewWidth;
    Navigator::handleMouse(click(SDL_BUTTON_LEFT, 300, 300, 300, 200));
    EXPECT_TRUE(g_sectorPath == pathOf({5}));
}

// Panning across the whole galaxy and back keeps the view on the sectors: after
// every pan the target is the centre of the sector the path names, as zooming into
// it would place it, with no rounding carried on from the pans before.
TEST_F(NavigatorTest, PansAcrossTheGalaxyStayOnTheSectorsCentres)
{
    const int32_t depth = 5;
    g_zoomDepth = depth;
    g_sectorPath = pathOf({4, 4, 4, 4, 4});
    g_targetViewCentre = g_viewCentre = sectorCentre(g_sectorPath, depth);
    g_targetViewWidth = g_viewWidth = viewWidthAtDepth(depth);
    int pans = 0;
    for (SDLKey direction : {SDLK_6, SDLK_4}) {
        for (int i = 0; i < 300; ++i) {
            const SectorPath before = g_sectorPath;
            Navigator::handleKey(key(direction, KMOD_LCTRL));
            if (g_sectorPath == before)
                break;
            ++pans;
            ASSERT_EQ(g_targetViewCentre, sectorCentre(g_sectorPath, depth)) << "pan " << pans;
        }
    }
    // 3^5 sectors across: 242 pans each way.
    EXPECT_EQ(pans, 2 * 242);
    EXPECT_TRUE(g_sectorPath == pathOf({4, 4, 4, 4, 4}));
}

TEST_F(NavigatorTest, OneThirtyMillisecondFrameEasesZoomPanAndCursor)
{
    g_zoomDepth = 1;
    g_targetViewWidth = viewWidthAtDepth(1);
    g_targetViewCentre = Vec2(1000.0f, -2000.0f);
    g_viewChanged = true;
    ASSERT_EQ(getFrameTime(), 30);
    Navigator::update();
    EXPECT_NEAR(g_viewWidth, 84807.02f, 0.05f);
    EXPECT_NEAR(g_viewCentre.x, 1000.0f * (1.0f - std::pow(3.65f, -0.15f)), 0.01f);
    EXPECT_NEAR(g_viewCentre.y, -2000.0f * (1.0f - std::pow(3.65f, -0.15f)), 0.01f);
    EXPECT_TRUE(g_viewChanged);

    // Zooming out eases the same way and never overshoots.
    g_viewWidth = 33333.33f;
    g_targetViewWidth = 100000.0f;
    Navigator::update();
    EXPECT_NEAR(g_viewWidth, 33333.33f * std::pow(3.0, 0.15), 0.05f);

    // The cursor keeps 10^-0.15 of its distance at the star level once the zoom is over.
    g_zoomDepth = 7;
    g_viewWidth = g_targetViewWidth = viewWidthAtDepth(7);
    g_viewChanged = false;
    g_cursorSelected = true;
    g_cursorStar = Star(0, 0, 6, 57, Vec2(10.0f, 0.0f), false, Artifact());
    g_cursorPosition = Vec2(0.0f, 0.0f);
    Navigator::update();
    EXPECT_NEAR(g_cursorPosition.x, 10.0f - 10.0f * std::pow(10.0f, -0.15f), 0.001f);
    // Further than four view widths it jumps.
    g_cursorPosition = Vec2(-200.0f, 0.0f);
    Navigator::update();
    EXPECT_EQ(g_cursorPosition, Vec2(10.0f, 0.0f));
}

TEST_F(NavigatorTest, SettlesExactlyOnTheTargets)
{
    g_zoomDepth = 2;
    g_targetViewWidth = viewWidthAtDepth(2);
    g_targetViewCentre = Vec2(500.0f, 500.0f);
    g_viewChanged = true;
    int frames = 0;
    while (g_viewChanged && frames < 500) {
        Navigator::update();
        ++frames;
    }
    EXPECT_FALSE(g_viewChanged);
    EXPECT_LT(frames, 200);
    EXPECT_EQ(g_viewWidth, g_targetViewWidth);
    EXPECT_EQ(g_viewCentre, g_targetViewCentre);
}

TEST_F(NavigatorTest, SettlingAtTheStarLevelSelectsTheNearestStar)
{
    settleAtStars({Star(0, 100, 6, 57, Vec2(5.0f, 5.0f), false, Artifact()),
                   Star(1, 200, 6, 57, Vec2(-1.0f, 2.0f), false, Artifact())});
    EXPECT_TRUE(g_cursorSelected);
    EXPECT_EQ(g_cursorStar.id(), 200);

    // An empty view deselects the cursor.
    g_stars.clear();
    g_viewChanged = true;
    Navigator::update();
    EXPECT_FALSE(g_cursorSelected);
}

TEST_F(NavigatorTest, CursorKeysFallBackAlongTheSlotChoices)
{
    // Star 0 in the middle; stars 1..3 around it.
    settleAtStars({Star(0, 10, 6, 57, Vec2(0.0f, 0.0f), false, Artifact()),
                   Star(1, 11, 6, 57, Vec2(10.0f, 0.0f), false, Artifact()),
                   Star(2, 12, 6, 57, Vec2(-10.0f, 10.0f), false, Artifact()),
                   Star(3, 13, 6, 57, Vec2(0.0f, -10.0f), false, Artifact())});
    ASSERT_EQ(g_cursorStar.id(), 10);
    Star centre = g_stars[0];
    for (int slot = 0; slot < STAR_NEIGHBOUR_SLOTS; ++slot)
        centre.setNeighbour(slot, -1);
    centre.setNeighbour(SLOT_EAST, 1);
    centre.setNeighbour(SLOT_SOUTHWEST, 2);
    centre.setNeighbour(SLOT_NORTH, 3);
    centre.setNeighbour(SLOT_NEXT, 3);

    struct Case {
        SDLKey key;
        int32_t id;
    };
    const Case cases[] = {
        {SDLK_6, 11},  // east, first choice
        {SDLK_3, 11},  // southeast and south empty: east, third choice
        {SDLK_4, 12},  // west and northwest empty: southwest, third choice
        {SDLK_2, 12},  // south empty: southwest, second choice
        {SDLK_7, 13},  // northwest empty: north, second choice
        {SDLK_9, 11},  // northeast empty: east, second choice
        {SDLK_8, 13},  // north, first choice
        {SDLK_5, 13},  // the next star of the visible list
        {SDLK_1, 12},  // southwest, first choice
    };
    for (const Case& c : cases) {
        g_cursorStar = centre;
        Navigator::handleKey(key(c.key));
        EXPECT_EQ(g_cursorStar.id(), c.id) << "key " << c.key;
    }
    // No choice leads anywhere: the cursor stays.
    Star lonely = centre;
    for (int slot = 0; slot < STAR_NEIGHBOUR_SLOTS; ++slot)
        lonely.setNeighbour(slot, -1);
    g_cursorStar = lonely;
    Navigator::handleKey(key(SDLK_6));
    EXPECT_EQ(g_cursorStar.id(), 10);

    // Refused while the view moves; the cursor move touches nothing else.
    g_cursorStar = centre;
    g_targetViewCentre = Vec2(1.0f, 0.0f);
    Navigator::handleKey(key(SDLK_6));
    EXPECT_EQ(g_cursorStar.id(), 10);
    EXPECT_EQ(g_zoomDepth, 7);
}

TEST_F(NavigatorTest, SecondClickTravelsOnlyWithMoreFuelThanTheTripNeeds)
{
    // The star sits 20 light years east of the ship; the drive does 10 per litre.
    settleAtStars({Star(0, 100, 6, 57, Vec2(0.0f, 0.0f), false, Artifact()),
                   Star(1, 200, 6, 57, Vec2(20.0f, 0.0f), false, Artifact())});
    m_player.setDestination(g_stars[0]);
    m_player.setPosition(Vec2(0.0f, 0.0f));
    m_player.setSectorPath(pathOf({1, 2, 3, 4, 5, 6, 7}));
    int px = 0, py = 0;
    Vec2(20.0f, 0.0f).toScreen(px, py, g_viewWidth);

    Navigator::handleMouse(click(SDL_BUTTON_LEFT, px, py));
    EXPECT_EQ(g_cursorStar.id(), 200);
    EXPECT_EQ(g_cursorPosition, Vec2(20.0f, 0.0f));

    m_player.setFuel(2.0f);
    Navigator::handleMouse(click(SDL_BUTTON_LEFT, px, py));
    EXPECT_EQ(m_player.destination().id(), 100);
    EXPECT_EQ(g_shipUpdates, 0);

    m_player.setFuel(2.001f);
    Navigator::handleMouse(wheel(true, px, py));
    EXPECT_EQ(m_player.destination().id(), 200);
    EXPECT_TRUE(m_player.sectorPath() == g_sectorPath);
    EXPECT_EQ(g_shipUpdates, 1);
    EXPECT_FALSE(m_player.isTrading());
}

TEST_F(NavigatorTest, SelectAtTheShipsStarContactsItsAliens)
{
    // Id 218750 is a level-0 star with aliens; id 0 has none.
    const Vec2 where(3.0f, 4.0f);
    settleAtStars({Star(0, 218750, 0, 25, where, false, Artifact())});
    ASSERT_TRUE(g_stars[0].hasAliens());
    m_player.setDestination(g_stars[0]);

    m_player.setPosition(Vec2(0.0f, 0.0f));  // still on the way
    Navigator::handleKey(key(SDLK_RETURN));
    EXPECT_FALSE(m_player.isTrading());

    m_player.setPosition(where);
    Navigator::handleKey(key(SDLK_KP_ENTER));
    EXPECT_TRUE(m_player.isTrading());
    EXPECT_EQ(g_contacts, 1);

    m_player.setTrading(false);
    settleAtStars({Star(0, 0, 0, 25, where, false, Artifact())});
    m_player.setDestination(g_stars[0]);
    Navigator::handleKey(key(SDLK_RETURN));
    EXPECT_FALSE(m_player.isTrading());
    EXPECT_EQ(g_contacts, 1);
}

TEST_F(NavigatorTest, HomeGoesToTheShipsSectorAndSelectsItsStar)
{
    Galaxy::generate();
    const SectorPath shipPath = pathOf({3, 1, 4, 1, 5, 9, 2});
    m_player.setSectorPath(shipPath);
    m_player.setDestination(Star(7, 4242, 6, 57, sectorCentre(shipPath, 7), false, Artifact()));
    g_viewChanged = false;
    Navigator::handleKey(key(SDLK_HOME));
    EXPECT_TRUE(g_sectorPath == shipPath);
    EXPECT_TRUE(g_viewChanged);
    EXPECT_EQ(g_zoomDepth, 7);
    EXPECT_EQ(g_targetViewWidth, viewWidthAtDepth(7));
    EXPECT_EQ(g_targetViewCentre, sectorCentre(shipPath, 7));
    EXPECT_TRUE(g_cursorSelected);
    EXPECT_EQ(g_cursorStar.id(), 4242);
    EXPECT_EQ(g_levelEnd[6], static_cast<int32_t>(g_stars.size()));  // regenerated down to level 6

    // Already there: nothing to recompose.
    g_viewChanged = false;
    Navigator::handleKey(key(SDLK_KP_MULTIPLY));
    EXPECT_FALSE(g_viewChanged);
}

}  // namespace
