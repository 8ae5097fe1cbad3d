#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "SDL_mixer.h"
#include "client/panels/radar.h"
#include "client/sound.h"
#include "tests/support/drawing.h"
#include "tests/support/files.h"
#include "tests/support/sdl_events.h"
#include "tests/support/world_reset.h"
#include "world/galaxy.h"
#include "world/navigation.h"
#include "world/player.h"

namespace {

using namespace testsupport;

const uint32_t BACKGROUND = 0x405060ff;
// Light years per pixel at the star level.
const float PIXEL = viewWidthAtDepth(7) / 480.0f;
const double DEGREE = 3.14159265358979 / 180.0;

// The first id from start on (in steps of step) whose star has aliens or not.
int32_t findId(int32_t start, int32_t step, bool aliens)
{
    int32_t id = start;
    while (Star(0, id, 6, SPECTRAL_CLASS_NONE, Vec2(), false, Artifact()).hasAliens() != aliens)
        id += step;
    return id;
}

Star artifactStar(int32_t id, const Vec2& position)
{
    return Star(0, id, 6, SPECTRAL_CLASS_NONE, position, true, Artifact(id));
}

Star alienStar(int32_t id, const Vec2& position)
{
    return Star(0, id, 6, SPECTRAL_CLASS_NONE, position, false, Artifact());
}

// A point at a distance in pixels and a direction in degrees from another.
Vec2 awayFrom(const Vec2& from, double pixels, double degrees)
{
    return from + Vec2(static_cast<float>(pixels * PIXEL * std::cos(degrees * DEGREE)),
                       static_cast<float>(pixels * PIXEL * std::sin(degrees * DEGREE)));
}

// The radar on the dummy driver, the view settled at the star level around the
// ship, which stands in the middle of the view; the clock fixed.
class RadarTest : public WorldTest {
protected:
    void SetUp() override
    {
        WorldTest::SetUp();
        m_screen.reset(new TestScreen());
        m_clock.reset(new FakeClock());
        m_radar.reset(new Radar());
        setLocalPlayer(&m_player);
        m_ship = Vec2(1000.0f, -2000.0f);
        m_player.setPosition(m_ship);
        settleAt(7, m_ship);
        g_cursorPosition = awayFrom(m_ship, 100, 0);
        g_visibleStars.clear();
    }
    void TearDown() override
    {
        setLocalPlayer(nullptr);
        m_radar.reset();
        m_clock.reset();
        m_screen.reset();
        WorldTest::TearDown();
    }

    static void settleAt(int32_t depth, const Vec2& centre)
    {
        g_zoomDepth = depth;
        g_viewWidth = g_targetViewWidth = viewWidthAtDepth(depth);
        g_viewCentre = g_targetViewCentre = centre;
        g_viewChanged = false;
    }
    void level(int32_t radar) { m_player.setLevel(UPGRADE_RADAR, radar); }
    void aimAt(double degrees) { g_cursorPosition = awayFrom(m_ship, 100, degrees); }
    // A frame of the radar over a plain background; the screen's bytes after it.
    std::string drawn()
    {
        m_screen->fill(BACKGROUND);
        m_radar->draw();
        return pixelBytes(m_screen->surface(), rect(0, 0, 480, 480));
    }
    bool changed(int x, int y) const
    {
        return pixelAt(m_screen->surface(), x, y) != pixelFor(m_screen->surface(), BACKGROUND);
    }

    std::unique_ptr<TestScreen> m_screen;
    std::unique_ptr<FakeClock> m_clock;
    std::unique_ptr<Radar> m_radar;
    Player m_player;
    Vec2 m_ship;
};

// A camera in motion, another depth, depth 6 below level 10, or a ship off the view:
// nothing is drawn or blitted.
TEST_F(RadarTest, IsOffUnlessSettledAtTheStarsOrAtDepth6WithLevel10)
{
    g_visibleStars = {artifactStar(9, awayFrom(m_ship, 100, 0))};
    const std::string untouched = [&] {
        m_screen->fill(BACKGROUND);
        return pixelBytes(m_screen->surface(), rect(0, 0, 480, 480));
    }();
    struct Case {
        const char* name;
        int32_t depth;
        int32_t radarLevel;
        bool moving;
        Vec2 ship;
        bool shown;
    };
    const Vec2 farOff = m_ship + Vec2(30.0f, 0.0f);  // pixel 240 + 315
    const Case cases[] = {
        {"at the stars", 7, 5, false, m_ship, true},
        {"camera moving", 7, 5, true, m_ship, false},
        {"depth 5", 5, 10, false, m_ship, false},
        {"depth 6, level 9", 6, 9, false, m_ship, false},
        {"depth 6, level 10", 6, 10, false, m_ship, true},
        {"ship off the view", 7, 5, false, farOff, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        settleAt(c.depth, m_ship);
        if (c.moving)
            g_targetViewCentre = m_ship + Vec2(0.001f, 0.0f);
        level(c.radarLevel);
        m_player.setPosition(c.ship);
        EXPECT_EQ(Radar::scan().shown, c.shown);
        EXPECT_EQ(drawn() != untouched, c.shown);
    }
    // The edges of the view are still on it (0..480 both included).
    const float half = viewWidthAtDepth(7) / 2.0f;
    settleAt(7, Vec2(0.0f, 0.0f));
    m_player.setPosition(Vec2(-half, half));
    const RadarScan atEdge = Radar::scan();
    EXPECT_TRUE(atEdge.shown);
    EXPECT_EQ(atEdge.shipX, 0);
    EXPECT_EQ(atEdge.shipY, 480);
}

// Level 1 sweeps whatever the cursor does; levels 2..8 sweep with the cursor on the
// ship and aim at it otherwise; depth 6 sweeps. Levels 1 and 2 are 20 degrees either
// side, the others 10.
TEST_F(RadarTest, SweepsOrAimsAtTheCursorWithTheHalfWidthOfItsLevel)
{
    m_clock->set(12500);  // the sweep at (10000 - 2500) / 10000 of a turn: north
    for (int32_t l = 1; l <= 10; ++l) {
        SCOPED_TRACE(l);
        level(l);
        aimAt(45.0);
        RadarScan s = Radar::scan();
        ASSERT_TRUE(s.shown);
        EXPECT_EQ(s.halfWidthDegrees, l <= 2 ? 20 : 10);
        EXPECT_NEAR(s.halfWidth, s.halfWidthDegrees * DEGREE, 1e-6);
        EXPECT_EQ(s.sweeping, l == 1);
        EXPECT_NEAR(s.aim, l == 1 ? 1.5 * 3.14159265 : 45.0 * DEGREE, 1e-4);
        EXPECT_EQ(s.pulse, l >= 9);
        g_cursorPosition = m_ship + Vec2(0.05f, 0.0f);
        s = Radar::scan();
        EXPECT_EQ(s.sweeping, l <= 8);
    }
    settleAt(6, m_ship);
    level(10);
    const RadarScan deep = Radar::scan();
    EXPECT_TRUE(deep.shown);
    EXPECT_TRUE(deep.sweeping);
    EXPECT_FALSE(deep.pulse);
    EXPECT_EQ(deep.halfWidthDegrees, 10);
}

// Detection by direction: within the half-width of the aim on either side of east,
// never closer than 0.1 light years; the top levels detect everything in view.
TEST_F(RadarTest, DetectsStarsWithinTheWedgeAndEverythingAtTheTopLevels)
{
    const int32_t aliens = findId(1, 1, true);
    const Star above = artifactStar(9, awayFrom(m_ship, 120, -6));   // 354 degrees
    const Star below = artifactStar(18, awayFrom(m_ship, 150, 7));
    const Star wide = artifactStar(27, awayFrom(m_ship, 150, 15));
    const Star behind = alienStar(aliens, awayFrom(m_ship, 100, 180));
    const Star onShip = artifactStar(36, m_ship + Vec2(0.05f, 0.0f));
    g_visibleStars = {above, below, wide, behind, onShip};
    aimAt(0.0);

    level(5);  // half-width 10
    RadarScan s = Radar::scan();
    ASSERT_EQ(s.artifactStars.size(), 2u);
    EXPECT_EQ(s.artifactStars[0].id(), above.id());  // the one that plays the signal
    EXPECT_EQ(s.artifactStars[1].id(), below.id());
    EXPECT_FALSE(s.alienDetected);
    EXPECT_EQ(s.wedgeColour, RADAR_ARTIFACT_COLOUR);

    level(2);  // half-width 20
    s = Radar::scan();
    EXPECT_EQ(s.artifactStars.size(), 3u);

    level(9);
    s = Radar::scan();
    EXPECT_EQ(s.artifactStars.size(), 4u);  // the one on the ship's star too
    EXPECT_EQ(s.alienStars.size(), 1u);
    EXPECT_EQ(s.wedgeColour, RADAR_BOTH_COLOUR);

    // At depth 6 even level 10 detects only by direction.
    settleAt(6, m_ship);
    level(10);
    m_clock->set(0);  // the sweep points east
    s = Radar::scan();
    EXPECT_EQ(s.artifactStars.size(), 2u);
    EXPECT_TRUE(s.alienStars.empty());
}

// A star with an artifact and aliens is found by both scans; only aliens: magenta.
TEST_F(RadarTest, AStarWithArtifactAndAliensIsFoundByBothScans)
{
    level(5);
    aimAt(30.0);
    const int32_t both = findId(9, 9, true);
    g_visibleStars = {artifactStar(both, awayFrom(m_ship, 100, 30))};
    RadarScan s = Radar::scan();
    EXPECT_EQ(s.artifactStars.size(), 1u);
    EXPECT_EQ(s.alienStars.size(), 1u);
    EXPECT_EQ(s.wedgeColour, RADAR_BOTH_COLOUR);
    g_visibleStars = {alienStar(findId(1, 1, true), awayFrom(m_ship, 100, 30))};
    EXPECT_EQ(Radar::scan().wedgeColour, RADAR_ALIEN_COLOUR);
    g_visibleStars.clear();
    EXPECT_EQ(Radar::scan().wedgeColour, RADAR_NOTHING_COLOUR);
}

// Wherever the wedge points, it covers the view out to the edge along its middle
// and near its sides, and nothing outside it; the last frame's wedge never stays.
TEST_F(RadarTest, TheWedgeShowsWhereverItPointsAndNothingElse)
{
    level(5);
    for (int degrees = 0; degrees < 360; degrees += 15) {
        SCOPED_TRACE(degrees);
        aimAt(degrees);
        drawn();
        const int middle = Radar::scan().aimDegrees + 1;  // the pie is drawn one degree on
        for (double off : {0.0, -8.0, 8.0}) {
            const double a = (middle + off) * DEGREE;
            EXPECT_TRUE(changed(240 + static_cast<int>(225 * std::cos(a)), 240 + static_cast<int>(225 * std::sin(a))))
                << off;
        }
        for (double off : {-14.0, 14.0, 180.0}) {
            const double a = (middle + off) * DEGREE;
            EXPECT_FALSE(changed(240 + static_cast<int>(200 * std::cos(a)), 240 + static_cast<int>(200 * std::sin(a))))
                << off;
        }
    }
}

// Levels 9 and 10 draw a ring 40 pixels wide growing at 0.8 pixels per millisecond.
TEST_F(RadarTest, TheTopLevelsDrawAGrowingPulseRing)
{
    level(9);
    m_clock->set(900 * 7 + 250);  // radius 200
    drawn();
    for (int d : {165, 195})
        EXPECT_TRUE(changed(240 + d, 240)) << d;
    for (int d : {150, 210})
        EXPECT_FALSE(changed(240 + d, 240)) << d;
    m_clock->set(25);  // radius 20: no hole yet
    drawn();
    EXPECT_TRUE(changed(240, 240));
    EXPECT_TRUE(changed(255, 240));
    EXPECT_FALSE(changed(265, 240));
}

// The markers grow with the level: ripples round an artifact from 5, its race letter
// from 7 and its rarity from 8; ripples round aliens from 4, their letter from 6.
TEST_F(RadarTest, MarkersGrowWithTheLevel)
{
    const Vec2 artifactAt = awayFrom(m_ship, 100, 0);
    const Vec2 aliensAt = awayFrom(m_ship, 190, 0);
    g_visibleStars = {artifactStar(9, artifactAt), alienStar(findId(1, 1, true), aliensAt)};
    aimAt(0.0);
    SDL_Surface* s = m_screen->surface();
    int ax = 0, ay = 0, lx = 0, ly = 0;
    (artifactAt - m_ship).toScreen(ax, ay, viewWidthAtDepth(7));
    (aliensAt - m_ship).toScreen(lx, ly, viewWidthAtDepth(7));
    struct Box {
        const char* name;
        SDL_Rect area;
        int32_t fromLevel;
    };
    // Parts of each marker that no other marker reaches: the ripples lie within 12
    // pixels of the star, the letters and the rarity 10 to 40 pixels off it.
    const Box boxes[] = {
        {"artifact ripples", rect(ax - 9, ay, 19, 9), 5},
        {"artifact race", rect(ax - 20, ay - 20, 7, 20), 7},
        {"artifact rarity", rect(ax + 13, ay - 20, 27, 10), 8},
        {"alien ripples", rect(lx - 12, ly - 9, 10, 9), 4},
        {"alien race", rect(lx + 13, ly, 7, 20), 6},
    };
    std::vector<std::string> previous(sizeof boxes / sizeof boxes[0]);
    for (int32_t l = 3; l <= 8; ++l) {
        level(l);
        drawn();
        for (size_t i = 0; i < previous.size(); ++i) {
            const std::string now = pixelBytes(s, boxes[i].area);
            if (l > 3) {
                EXPECT_EQ(now != previous[i], l == boxes[i].fromLevel) << boxes[i].name << " at level " << l;
            }
            previous[i] = now;
        }
    }
}

// A little-endian WAV of silence, long enough that a signal started by a test is
// still playing when the test looks, however busy the machine.
void writeSilence(const std::string& path, int seconds)
{
    const uint32_t rate = 8000, samples = rate * static_cast<uint32_t>(seconds);
    std::FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    auto u32 = [&](uint32_t v) {
        const unsigned char b[4] = {static_cast<unsigned char>(v), static_cast<unsigned char>(v >> 8),
                                    static_cast<unsigned char>(v >> 16), static_cast<unsigned char>(v >> 24)};
        std::fwrite(b, 1, 4, f);
    };
    auto u16 = [&](uint16_t v) {
        const unsigned char b[2] = {static_cast<unsigned char>(v), static_cast<unsigned char>(v >> 8)};
        std::fwrite(b, 1, 2, f);
    };
    std::fwrite("RIFF", 1, 4, f);
    u32(36 + samples);
    std::fwrite("WAVEfmt ", 1, 8, f);
    u32(16);
    u16(1);  // PCM
    u16(1);  // mono
    u32(rate);
    u32(rate);
    u16(1);
    u16(8);
    std::fwrite("data", 1, 4, f);
    u32(samples);
    const std::vector<unsigned char> silence(samples, 0x80);
    std::fwrite(silence.data(), 1, silence.size(), f);
    std::fclose(f);
}

// The first detected star of each kind starts its signal on the sound manager; a
// radar that is off, or finds nothing, plays nothing.
TEST_F(RadarTest, PlaysTheSignalOfWhatItFinds)
{
    ScratchDirectory scratch;
    ASSERT_TRUE(scratch.enter("quorvex-radar", "Sounds"));
    writeSilence(SOUND_PATHS[SOUND_RADAR_ARTIFACT], 30);
    writeSilence(SOUND_PATHS[SOUND_RADAR_ALIEN], 30);
    SoundManager sound;  // loads the signals here; the fonts stay those of the build
    ASSERT_TRUE(scratch.leave());
    if (!SoundManager::isAudioOpen())
        GTEST_SKIP() << "no audio device, not even the dummy one";

    const Star artifact = artifactStar(9, awayFrom(m_ship, 100, 0));
    const Star aliens = alienStar(findId(1, 1, true), awayFrom(m_ship, 100, 90));
    g_visibleStars = {artifact, aliens};
    level(5);
    struct Case {
        const char* name;
        double aim;
        bool moving;
        bool artifactSignal;
        bool alienSignal;
    };
    const Case cases[] = {
        {"off while the camera moves", 0.0, true, false, false},
        {"nothing in the wedge", 200.0, false, false, false},
        {"an artifact", 0.0, false, true, false},
        {"aliens", 90.0, false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SoundManager::stopSound(ALL_SOUND_CHANNELS);
        settleAt(7, m_ship);
        if (c.moving)
            g_targetViewCentre = m_ship + Vec2(1.0f, 0.0f);
        aimAt(c.aim);
        m_radar->draw();
        EXPECT_EQ(Mix_Playing(SOUND_RADAR_ARTIFACT) != 0, c.artifactSignal);
        EXPECT_EQ(Mix_Playing(SOUND_RADAR_ALIEN) != 0, c.alienSignal);
    }
    SoundManager::stopSound(ALL_SOUND_CHANNELS);
}

}  // namespace
