#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "SDL_gfxPrimitives.h"
#include "client/fonts.h"
#include "client/panels/info_panel.h"
#include "client/screens/alien_dialog.h"
#include "client/screens/alien_dialog_view.h"
#include "tests/support/drawing.h"
#include "tests/support/world_reset.h"
#include "world/galaxy.h"
#include "world/navigation.h"
#include "world/player.h"
#include "world/util/random.h"

namespace {

using namespace testsupport;

const uint32_t MARKER = 0xff00ffff;
const uint32_t WHITE = 0xffffffff;
const uint32_t RED = 0xff0000ff;
const uint32_t GREEN = 0x00ff00ff;

struct PanelText {
    std::string text;
    int x;
    uint32_t colour;
};

int centred(const std::string& s) { return 80 - 4 * static_cast<int>(s.size()); }
int rightAligned(const std::string& s) { return 155 - 8 * static_cast<int>(s.size()); }

int32_t starId(bool aliens, int race, bool artifact)
{
    for (int32_t id = 9;; ++id) {
        const Star s(0, id, 6, 57, Vec2(), false, noArtifact());
        if (s.hasAliens() == aliens && (!aliens || s.alienRace() == race) && (id % 9 == 0) == artifact)
            return id;
    }
}

// A level-6 star (the smallest disc, clear of every text row) at a position.
Star smallStar(int32_t id, const Vec2& position)
{
    return Star(0, id, 6, 57, position, id % 9 == 0, id % 9 == 0 ? Artifact(id) : noArtifact());
}

// The panel on the dummy driver, in the build directory with the portrait sheets,
// and a local player at (0, 0).
class InfoPanelTest : public WorldTest {
protected:
    void SetUp() override
    {
        WorldTest::SetUp();
        m_screen.reset(new TestScreen());
        m_screen->fill(MARKER);
        setLocalPlayer(&m_player);
        m_panel.reset(new InfoPanel());
    }
    void TearDown() override
    {
        m_panel.reset();
        m_screen.reset();
        WorldTest::TearDown();
    }

    SDL_Surface* screen() const { return m_screen->surface(); }

    // The star level at rest around a star under the cursor.
    void restAtStar(const Star& star)
    {
        g_zoomDepth = MAX_ZOOM_DEPTH;
        for (int i = 0; i < SECTOR_PATH_DEPTH; ++i)
            g_sectorPath[i] = i + 1;
        g_viewWidth = g_targetViewWidth = viewWidthAtDepth(MAX_ZOOM_DEPTH);
        g_viewCentre = g_targetViewCentre = star.position();
        g_cursorStar = star;
        g_cursorPosition = m_player.position();
        g_visibleStars.assign(1, star);
    }

    void paintMarker() { SDL_FillRect(screen(), nullptr, pixelFor(screen(), MARKER)); }
    bool panelRedrawn() const { return pixelAt(screen(), 560, 152) != pixelFor(screen(), MARKER); }

    // The panel's row of 8 x 8 text at y shows exactly these texts on black.
    void expectRow(int y, const std::vector<PanelText>& texts)
    {
        SDL_Surface* expected = SDL_CreateRGBSurface(SDL_SWSURFACE, 160, 8, 16, 0, 0, 0, 0);
        SDL_FillRect(expected, nullptr, 0);
        FontManager::setBitmapFont("default");
        for (const PanelText& t : texts)
            stringColor(expected, static_cast<Sint16>(t.x), 0, t.text.c_str(), t.colour);
        int wrong = 0;
        for (int row = 0; row < 8; ++row)
            for (int x = 1; x < 159; ++x)
                wrong += pixelAt(expected, x, row) != pixelAt(screen(), 480 + x, y + row);
        SDL_FreeSurface(expected);
        EXPECT_EQ(wrong, 0) << "row " << y << (texts.empty() ? " (empty)" : ": " + texts[0].text);
    }

    std::unique_ptr<TestScreen> m_screen;
    Player m_player;
    std::unique_ptr<InfoPanel> m_panel;
};

TEST_F(InfoPanelTest, StarCardOfAFarStarShortOfFuel)
{
    // 500 ly away with 40 L and Drive 1: 50 L needed; Speed 1 gives 187.5 s.
    const Star star = smallStar(starId(true, 0, false), Vec2(300, -400));
    restAtStar(star);
    InfoPanel::update();
    const std::string sector = "Sector 123-4567";
    expectRow(10, {{sector, centred(sector), WHITE}});
    expectRow(20, {{star.name(), 50, WHITE}});
    const std::string cls = "Class " + star.spectralClassName();
    expectRow(30, {{cls, centred(cls), WHITE}});
    expectRow(40, {});
    expectRow(110, {{"Distance:", 5, WHITE}, {"500 ly", rightAligned("500 ly"), WHITE}});
    expectRow(120, {{"Fuel Req:", 5, RED}, {"50 L", rightAligned("50 L"), RED}});
    expectRow(130, {{"ETA:", 5, RED}, {"187 s", rightAligned("187 s"), RED}});
    // The border and the disc.
    EXPECT_EQ(pixelAt(screen(), 480, 100), pixelFor(screen(), 0x3f3fffff));
    EXPECT_EQ(pixelAt(screen(), 639, 100), pixelFor(screen(), 0x3f3fffff));
    EXPECT_NE(pixelAt(screen(), 560, 80), pixelAt(screen(), 560, 150));

    // With enough fuel the figures are white; 0.7 ly shows as 0 ly.
    restAtStar(smallStar(star.id(), Vec2(0.7f, 0)));
    InfoPanel::markDirty();
    InfoPanel::update();
    expectRow(110, {{"Distance:", 5, WHITE}, {"0 ly", rightAligned("0 ly"), WHITE}});
    expectRow(120, {{"Fuel Req:", 5, WHITE}, {"0 L", rightAligned("0 L"), WHITE}});
}

TEST_F(InfoPanelTest, StarCardAtTheStar)
{
    struct Case {
        bool aliens;
        bool artifact;
        bool plundered;
    };
    const Case cases[] = {{true, true, false}, {true, false, false}, {false, true, false},
                          {false, true, true}, {false, false, false}};
    for (const Case& c : cases) {
        Galaxy::reset();
        Star star = smallStar(starId(c.aliens, 1, c.artifact), Vec2());
        if (c.plundered) {
            Star taken = star;
            Galaxy::plunderStar(taken);
        }
        restAtStar(star);
        InfoPanel::markDirty();
        InfoPanel::update();
        expectRow(40, c.aliens ? std::vector<PanelText>{{"ALIENS", centred("ALIENS"), RED}} : std::vector<PanelText>{});
        expectRow(50, c.artifact && !c.plundered ? std::vector<PanelText>{{"ARTIFACT", centred("ARTIFACT"), GREEN}}
                                                 : std::vector<PanelText>{});
        for (int y = 110; y <= 130; y += 10)
            expectRow(y, {});
    }
}

TEST_F(InfoPanelTest, RegionCard)
{
    Galaxy::updateVisibleStars();  // the whole galaxy at depth 0
    const size_t count = g_visibleStars.size();
    m_player.setPosition(Vec2(0.7f, 0));
    InfoPanel::update();
    const std::string sector = "Sector 000-0000";
    expectRow(10, {{sector, centred(sector), WHITE}});
    expectRow(110, {{"1 ly away", centred("1 ly away"), WHITE}});
    expectRow(120, {{"100000 ly across", centred("100000 ly across"), WHITE}});
    const std::string stars = std::to_string(count) + " visstars";
    expectRow(130, {{stars, centred(stars), WHITE}});
    expectRow(140, {{"(approx)", centred("(approx)"), WHITE}});

    // Below depth 5 the count is exact.
    g_zoomDepth = 6;
    g_sectorPath[0] = 5;
    g_sectorPath[5] = 9;
    InfoPanel::markDirty();
    InfoPanel::update();
    const std::string deep = "Sector 500-0090";
    expectRow(10, {{deep, centred(deep), WHITE}});
    expectRow(140, {});
}

TEST_F(InfoPanelTest, RedrawnOnlyWhenTheRuleSays)
{
    // At the star level with the ship at the cursor: drawn once, then left alone.
    restAtStar(smallStar(starId(false, 0, false), Vec2(40, 30)));
    InfoPanel::update();
    EXPECT_TRUE(panelRedrawn());
    paintMarker();
    InfoPanel::update();
    InfoPanel::update();
    EXPECT_FALSE(panelRedrawn());

    // The cursor moves away from the ship: redrawn from the next call, every call.
    g_cursorPosition = Vec2(10, 10);
    InfoPanel::update();
    EXPECT_FALSE(panelRedrawn());
    for (int i = 0; i < 3; ++i) {
        paintMarker();
        InfoPanel::update();
        EXPECT_TRUE(panelRedrawn()) << i;
    }

    // A region at rest is not redrawn while the ship travels...
    g_zoomDepth = 3;
    InfoPanel::markDirty();
    InfoPanel::update();
    paintMarker();
    m_player.setPosition(Vec2(500, 500));
    InfoPanel::update();
    EXPECT_FALSE(panelRedrawn());
    // ...but while the camera moves, and once more after it stops.
    g_targetViewWidth = g_viewWidth * 3;
    InfoPanel::update();
    paintMarker();
    InfoPanel::update();
    EXPECT_TRUE(panelRedrawn());
    g_viewWidth = g_targetViewWidth;
    paintMarker();
    InfoPanel::update();
    EXPECT_TRUE(panelRedrawn());
    paintMarker();
    InfoPanel::update();
    EXPECT_FALSE(panelRedrawn());

    // A new game asks for a card.
    InfoPanel::markDirty();
    InfoPanel::update();
    EXPECT_TRUE(panelRedrawn());

    // No cursor star: nothing is blitted and the screen keeps what it had.
    restAtStar(makeNullStar());
    InfoPanel::markDirty();
    paintMarker();
    InfoPanel::update();
    EXPECT_FALSE(panelRedrawn());
}

// The portraits: their backgrounds and the frames of the face or jaw strip.
class PortraitTest : public InfoPanelTest {
protected:
    void SetUp() override
    {
        InfoPanelTest::SetUp();
        FontManager::init();
        g_randomSeed = 12345;
        g_zoomDepth = 3;
    }

    void meet(int race)
    {
        int32_t id = starId(true, race, false);
        const Star star(0, id, 2, 55, Vec2(), false, noArtifact());
        m_player.setDestination(star);
        m_player.setTrading(true);
        AlienDialog::reset();
    }

    // The picture of a sheet, or of one frame of a strip, as the screen stores it.
    std::string sheetPixels(const char* path, int frame, int w, int h)
    {
        SDL_Surface* sheet = SDL_LoadBMP(path);
        EXPECT_NE(sheet, nullptr) << path;
        SDL_Surface* out = SDL_CreateRGBSurface(SDL_SWSURFACE, w, h, 16, 0, 0, 0, 0);
        SDL_Rect source = rect(frame * w, 0, w, h);
        SDL_BlitSurface(sheet, &source, out, nullptr);
        const std::string bytes = pixelBytes(out, rect(0, 0, w, h));
        SDL_FreeSurface(out);
        SDL_FreeSurface(sheet);
        return bytes;
    }

    // Which frame of the strip the screen shows at the rectangle; -1 for none.
    int shownFrame(const char* strip, int frames, const SDL_Rect& where)
    {
        const std::string shown = pixelBytes(screen(), where);
        for (int f = 0; f < frames; ++f)
            if (sheetPixels(strip, f, where.w, where.h) == shown)
                return f;
        return -1;
    }

    int face() { return shownFrame("Sheets/Industrialist_Face.bmp", 4, rect(549, 38, 39, 53)); }
    int jaw() { return shownFrame("Sheets/Futurist_Jaw.bmp", 3, rect(542, 71, 33, 25)); }
};

TEST_F(PortraitTest, TheRacesPortraits)
{
    // Ancients and Industrialists show the Industrialist, Futurists the Futurist.
    const char* backgrounds[3] = {"Sheets/Industrialist.bmp", "Sheets/Industrialist.bmp", "Sheets/Futurist.bmp"};
    for (int race = 0; race < 3; ++race) {
        // A card in between: the next trade draws its background afresh.
        m_player.setTrading(false);
        InfoPanel::markDirty();
        InfoPanel::update();
        meet(race);
        // The card at rest asked for no redraw: the portrait follows one call later.
        paintMarker();
        InfoPanel::update();
        EXPECT_FALSE(panelRedrawn());
        InfoPanel::update();
        // The top rows lie above the face and the jaw.
        EXPECT_TRUE(pixelBytes(screen(), rect(480, 0, 160, 38)) ==
                    sheetPixels(backgrounds[race], 0, 160, 160).substr(0, 160 * 38 * 4))
            << "race " << race;
        EXPECT_EQ(race == 2 ? jaw() : face(), 0) << "race " << race;
        EXPECT_TRUE(InfoPanel::isDirty());

        // The background is drawn once per encounter; the face every frame.
        paintMarker();
        InfoPanel::update();
        EXPECT_EQ(pixelAt(screen(), 485, 5), pixelFor(screen(), MARKER));
        EXPECT_NE(race == 2 ? jaw() : face(), -1);
    }
}

TEST_F(PortraitTest, TheIndustrialistBlinksWhenSilent)
{
    meet(RACE_INDUSTRIALIST);
    std::vector<int> frames;
    for (int i = 0; i < 3000; ++i) {
        InfoPanel::update();
        frames.push_back(face());
    }
    int blinks = 0;
    for (size_t i = 0; i < frames.size(); ++i) {
        ASSERT_TRUE(frames[i] == 0 || frames[i] == 3) << "call " << i << ": " << frames[i];
        if (frames[i] != 3 || (i > 0 && frames[i - 1] == 3))
            continue;
        // Three calls of the blink frame, then sixteen at rest.
        ++blinks;
        for (size_t k = i; k < i + 3 + 16 && k < frames.size(); ++k)
            EXPECT_EQ(frames[k], k < i + 3 ? 3 : 0) << "blink at " << i << ", call " << k;
    }
    EXPECT_GT(blinks, 10);
}

TEST_F(PortraitTest, FaceAndJawMoveWhileTheTextTypes)
{
    AlienDialogView view;
    for (int race : {RACE_INDUSTRIALIST, RACE_FUTURIST}) {
        meet(race);
        int counts[4] = {0, 0, 0, 0};
        for (int i = 0; i < 300; ++i) {
            if (i % 20 == 0)
                AlienDialog::reset();  // the hail typed again and again
            view.draw();
            ASSERT_TRUE(AlienDialogView::isTextTyping());
            InfoPanel::update();
            const int f = race == RACE_FUTURIST ? jaw() : face();
            ASSERT_GE(f, 0);
            ++counts[f];
        }
        EXPECT_EQ(counts[3], 0) << "no blink while talking";
        EXPECT_GT(counts[1], 10) << "race " << race;
        EXPECT_GT(counts[2], 10) << "race " << race;
        EXPECT_GT(counts[0], 10) << "race " << race;

        // Silent again: the Futurist's jaw comes to rest once its hold has run out.
        if (race == RACE_FUTURIST) {
            AlienDialogView::resetTyping();
            for (int i = 0; i < 5; ++i)
                InfoPanel::update();
            EXPECT_EQ(jaw(), 0);
        }
    }
}

}  // namespace
