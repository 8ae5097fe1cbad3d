#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "SDL_gfxPrimitives.h"
#include "SDL_mixer.h"
#include "SDL_ttf.h"
#include "client/fonts.h"
#include "client/input.h"
#include "client/screens/alien_dialog.h"
#include "client/screens/alien_dialog_view.h"
#include "client/sound.h"
#include "tests/support/drawing.h"
#include "tests/support/memory.h"
#include "tests/support/sdl_events.h"
#include "tests/support/world_reset.h"
#include "world/artifact.h"
#include "world/cargo.h"
#include "world/player.h"

namespace {

using namespace testsupport;

const uint32_t BACKGROUND = 0xffffffff;
const SDL_Rect MAP = {0, 0, 480, 480};

int32_t alienStarId(int race)
{
    for (int32_t id = 0;; ++id) {
        Star star(0, id, 0, 55, Vec2(), false, noArtifact());
        if (star.hasAliens() && star.alienRace() == race)
            return id;
    }
}

// An artifact of the race with a name of that many characters.
Artifact artifactNamed(int race, size_t shortest, size_t longest)
{
    for (int32_t id = 0;; id += 9) {
        const Artifact a(id);
        if (a.race() == race && a.name().size() >= shortest && a.name().size() <= longest)
            return a;
    }
}

InputState select() { return InputState(keyDownEvent(SDLK_RETURN)); }

// The window on the dummy driver, white, with the local ship trading at a star with
// aliens; the tests run where the build put the fonts.
class AlienDialogViewTest : public WorldTest {
protected:
    void SetUp() override
    {
        WorldTest::SetUp();
        FontManager::init();
        m_screen.reset(new TestScreen());
        m_screen->fill(BACKGROUND);
        setLocalPlayer(&m_player);
        meet(RACE_ANCIENT);
    }
    void TearDown() override
    {
        m_screen.reset();
        WorldTest::TearDown();
    }

    void meet(int race)
    {
        const Star star(0, alienStarId(race), 2, 55, Vec2(300, 300), false, noArtifact());
        m_player.setDestination(star);
        m_player.setPosition(star.position());
        m_player.setTrading(true);
        AlienDialog::reset();
    }

    SDL_Surface* screen() const { return m_screen->surface(); }

    // The veil over the white background, as the first pixel of the map shows it.
    uint32_t veil() const { return pixelAt(screen(), 0, 0); }

    // Pixels of the area that are not the plain veil: text and options.
    int inked(const SDL_Rect& area) const { return countPixelsOtherThan(screen(), area, veil()); }

    void drawFrames(AlienDialogView& view, int frames)
    {
        for (int i = 0; i < frames; ++i) {
            m_screen->fill(BACKGROUND);
            view.draw();
        }
    }

    static int textLength(const std::vector<std::string>& lines)
    {
        int n = 0;
        for (const std::string& l : lines)
            n += static_cast<int>(l.size());
        return n;
    }

    std::unique_ptr<TestScreen> m_screen;
    Player m_player;
};

TEST_F(AlienDialogViewTest, TheVeilDarkensOnlyTheMap)
{
    AlienDialogView view;
    view.draw();
    // Dark blue at half strength over white; the right-hand column is untouched.
    const uint32_t rgb = rgbAt(screen(), 5, 5);
    EXPECT_NEAR(static_cast<int>(rgb >> 16), 128, 10);
    EXPECT_NEAR(static_cast<int>((rgb >> 8) & 0xff), 128, 10);
    EXPECT_NEAR(static_cast<int>(rgb & 0xff), 191, 10);
    EXPECT_EQ(countPixelsOtherThan(screen(), rect(480, 0, 320, 480), pixelFor(screen(), BACKGROUND)), 0);
    // The first frame of a text shows none of it.
    EXPECT_EQ(inked(MAP), 0);
    EXPECT_TRUE(AlienDialogView::isTextTyping());
}

TEST_F(AlienDialogViewTest, TheHailIsTypedTwoCharactersAFrameAndCentred)
{
    AlienDialogView view;
    const std::vector<std::string> lines = AlienDialog::buildText();
    AlienDialog::reset();
    const int total = textLength(lines);
    const int framesToType = (total + 1) / 2;  // budget 0, 2, 4, ...

    int lastInk = 0;
    for (int frame = 0; frame <= framesToType; ++frame) {
        drawFrames(view, 1);
        const int ink = inked(MAP);
        EXPECT_GE(ink, lastInk) << "frame " << frame;
        lastInk = ink;
        EXPECT_EQ(AlienDialogView::isTextTyping(), frame < framesToType) << "frame " << frame;
    }
    EXPECT_GT(lastInk, 0);

    // Both lines centred on the map, one above the other around its middle.
    TTF_Font* font = FontManager::getFont("Burtinomatic.ttf");
    ASSERT_NE(font, nullptr);
    int w = 0, h = 0;
    TTF_SizeText(font, "X", &w, &h);
    const int top = 240 - ((h + 2) * 2) / 2;
    int inside = 0;
    for (size_t i = 0; i < lines.size(); ++i) {
        TTF_SizeText(font, lines[i].c_str(), &w, &h);
        const SDL_Rect line = rect((480 - w) / 2, (h + 2) * static_cast<int>(i) + top, w, h);
        const int ink = inked(line);
        EXPECT_GT(ink, 50) << lines[i];
        inside += ink;
    }
    EXPECT_EQ(inside, inked(MAP)) << "ink outside the two lines";

    // A rebuild starts the reveal again from nothing.
    AlienDialog::reset();
    drawFrames(view, 1);
    EXPECT_EQ(inked(MAP), 0);
    EXPECT_TRUE(AlienDialogView::isTextTyping());
}

TEST_F(AlienDialogViewTest, ThePartlyTypedLineGrowsFromItsLeftEnd)
{
    AlienDialogView view;
    const std::string first = AlienDialog::buildText()[0];
    AlienDialog::reset();
    drawFrames(view, 5);  // eight characters shown
    TTF_Font* font = FontManager::getFont("Burtinomatic.ttf");
    int w = 0, h = 0, shownWidth = 0;
    TTF_SizeText(font, first.c_str(), &w, &h);
    TTF_SizeText(font, first.substr(0, 8).c_str(), &shownWidth, &h);
    const int x = (480 - w) / 2;
    EXPECT_GT(inked(rect(x, 0, shownWidth, 480)), 0);
    EXPECT_EQ(inked(rect(x + shownWidth + 2, 0, 480 - (x + shownWidth + 2), 480)), 0);
    EXPECT_EQ(inked(rect(0, 0, x, 480)), 0);
}

TEST_F(AlienDialogViewTest, OfferOptionsStandAt420And440)
{
    addToCargo(Artifact(0));  // an Ancient artifact the aliens want
    AlienDialogView view;
    AlienDialog::handleInput(select());
    drawFrames(view, 200);
    ASSERT_FALSE(AlienDialogView::isTextTyping());
    const uint32_t white = pixelFor(screen(), 0xffffffff);

    // "> No" and "  Yes" in 9 x 18 characters from x 20.
    EXPECT_GT(countPixels(screen(), rect(20, 420, 9, 18), white), 0);       // ">"
    EXPECT_GT(countPixels(screen(), rect(38, 420, 18, 18), white), 0);      // "No"
    EXPECT_EQ(countPixels(screen(), rect(56, 420, 200, 18), white), 0);
    EXPECT_EQ(countPixels(screen(), rect(20, 440, 18, 18), white), 0);      // two blanks
    EXPECT_GT(countPixels(screen(), rect(38, 440, 27, 18), white), 0);      // "Yes"
    EXPECT_EQ(inked(rect(0, 400, 480, 20)), 0);
    EXPECT_EQ(inked(rect(0, 460, 480, 20)), 0);

    // The highlight follows the selection.
    AlienDialog::handleInput(InputState(keyDownEvent(SDLK_DOWN)));
    drawFrames(view, 1);
    EXPECT_EQ(countPixels(screen(), rect(20, 420, 18, 18), white), 0);
    EXPECT_GT(countPixels(screen(), rect(20, 440, 9, 18), white), 0);
}

TEST_F(AlienDialogViewTest, ShopOptionsFrom110InTheirRacesColours)
{
    // The first sale is longer than a row, the second fits in one.
    const Artifact longOne = artifactNamed(RACE_FUTURIST, 40, 50);
    addToCargo(longOne);
    addToCargo(artifactNamed(RACE_ANCIENT, 10, 25));
    meet(RACE_INDUSTRIALIST);
    AlienDialogView view;
    AlienDialog::handleInput(select());
    AlienDialog::handleInput(select());
    ASSERT_EQ(AlienDialog::state(), DIALOG_SHOP);
    drawFrames(view, 200);

    const std::string first =
        "  Sell '" + longOne.name() + "' for M$" + std::to_string(longOne.price(RACE_INDUSTRIALIST));
    ASSERT_GT(first.size(), 46u);
    const int wrapAt = static_cast<int>(first.rfind(' ', 45));
    const uint32_t futurist = pixelFor(screen(), 0x7fbf00ff);
    const uint32_t ancient = pixelFor(screen(), 0xbf007fff);
    const uint32_t white = pixelFor(screen(), 0xffffffff);

    // The shop's text from y 10, nothing above it.
    EXPECT_EQ(inked(rect(0, 0, 480, 10)), 0);
    EXPECT_GT(inked(rect(0, 10, 480, 20)), 0);

    // Row 0 (y 110): the long sale, its first part only; row 1: its rest after four blanks.
    EXPECT_GT(countPixels(screen(), rect(20, 110, 480, 18), futurist), 0);
    EXPECT_EQ(countPixels(screen(), rect(20 + 9 * wrapAt, 110, 480, 18), futurist), 0);
    EXPECT_EQ(countPixels(screen(), rect(20, 130, 36, 18), futurist), 0);
    EXPECT_GT(countPixels(screen(), rect(56, 130, 424, 18), futurist), 0);
    // Every later option one row down: the Ancient sale at y 150, then the upgrades in white.
    EXPECT_GT(countPixels(screen(), rect(20, 150, 460, 18), ancient), 0);
    EXPECT_EQ(countPixels(screen(), rect(20, 150, 460, 18), white), 0);
    for (int row = 3; row < 7; ++row)
        EXPECT_GT(countPixels(screen(), rect(20, 110 + 20 * row, 460, 18), white), 0) << "row " << row;
    EXPECT_EQ(inked(rect(0, 110 + 20 * 7, 480, 480 - (110 + 20 * 7))), 0);
}

TEST_F(AlienDialogViewTest, TheRacesLoopPlaysWhileTheMusicIsPaused)
{
    SoundManager sound;
    ASSERT_TRUE(SoundManager::isAudioOpen());
    SoundManager::updateMusic();
    ASSERT_TRUE(Mix_PlayingMusic());
    meet(RACE_FUTURIST);
    AlienDialogView view;
    view.draw();
    EXPECT_TRUE(Mix_PausedMusic());
    EXPECT_TRUE(Mix_Playing(SOUND_FUTURIST_LOOP));
    EXPECT_FALSE(Mix_Playing(SOUND_ANCIENT_LOOP));

    // "Done" (Home works the same) stops the loop and brings the music back.
    AlienDialog::handleInput(select());
    AlienDialog::handleInput(select());
    AlienDialog::handleInput(InputState(keyDownEvent(SDLK_UP)));
    AlienDialog::handleInput(select());
    EXPECT_FALSE(m_player.isTrading());
    EXPECT_FALSE(Mix_Playing(SOUND_FUTURIST_LOOP));
    EXPECT_FALSE(Mix_PausedMusic());
}

// Every partly typed line is rendered anew each frame; a thousand typing frames
// must leave the heap as it was.
TEST_F(AlienDialogViewTest, TypingFramesLeaveNoSurfaceBehind)
{
    AlienDialogView view;
    drawFrames(view, 40);
    AlienDialog::reset();
    drawFrames(view, 20);
    const size_t before = heapBytesInUse();
    int typing = 0;
    for (int frame = 0; frame < 1000; ++frame) {
        if (frame % 20 == 0)
            AlienDialog::reset();
        view.draw();
        typing += AlienDialogView::isTextTyping();
    }
    const size_t after = heapBytesInUse();
    EXPECT_EQ(typing, 1000);
    EXPECT_LT(after, before + 256 * 1024) << "before " << before << ", after " << after;
}

}  // namespace
