/*
 * Tests what MenuScreen draws each frame on a test window, comparing pixels with pictures built
 * from the same fonts. After one blank frame the screen types its text at two characters a frame,
 * and it leaves the title for the main menu after its 200th frame. On the main menu it draws the
 * highlight marker and the items below the text, and it keeps drawing them when the text font
 * cannot be loaded. Menu state is changed through MainMenu's static inputs between draw calls, and
 * MenuScreen reads it on each draw. The fixture rebuilds the window and the screen for each test.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "client/fonts.h"
#include "client/input.h"
#include "client/screen.h"
#include "client/screens/main_menu.h"
#include "client/screens/menu_screen.h"
#include "client/views/transform.h"
#include "tests/support/drawing.h"
#include "tests/support/files.h"
#include "tests/support/sdl_events.h"
#include "tests/support/world_reset.h"

namespace {

using namespace testsupport;

const SDL_Rect WHOLE = {0, 0, SCREEN_WIDTH, SCREEN_HEIGHT};

InputState key(SDLKey k) { return InputState(keyDownEvent(k)); }

// The menu on the dummy window, with the build's fonts; the window starts grey, so
// a frame that did not paint all of it shows.
class MenuScreenTest : public WorldTest {
protected:
    void SetUp() override
    {
        WorldTest::SetUp();
        m_screen.reset(new TestScreen());
        // The grey fill, compared against black below, makes any pixel a frame left unpainted
        // count as lit.
        m_screen->fill(0x808080ff);
        m_menu.reset(new MenuScreen());
        // Black as a pixel value in the window surface's format, the value litPixels and litBounds
        // skip.
        m_black = pixelFor(surface(), 0x000000ff);
    }
    void TearDown() override
    {
        // Torn down in reverse of SetUp, the menu before the window it draws on.
        m_menu.reset();
        m_screen.reset();
        WorldTest::TearDown();
    }

    SDL_Surface* surface() const { return m_screen->surface(); }
    void draw(int frames)
    {
        for (int i = 0; i < frames; ++i)
            m_menu->draw();
    }
    int litPixels(const SDL_Rect& area) const { return countPixelsOtherThan(surface(), area, m_black); }
    SDL_Rect litBounds(const SDL_Rect& area) const { return boundsOfPixelsOtherThan(surface(), area, m_black); }

    // The picture the typewriter should leave: the first `characters` characters of
    // the lines, each line where its whole text centres, the block's top at `top`
    // (or centred on the window's middle for -1).
    std::string expectedText(const std::vector<std::string>& lines, size_t characters, int top) const
    {
        // Line height comes from one "X", and each line advances by it plus 2. With an h of 18 and
        // two lines, the centred top is 240 - 40 / 2 = 220.
        TTF_Font* font = FontManager::getFont(MENU_FONT);
        int w = 0, h = 0;
        TTF_SizeText(font, "X", &w, &h);
        if (top < 0)
            top = 240 - ((h + 2) * static_cast<int>(lines.size())) / 2;
        SDL_Surface* picture = createSurface16(SCREEN_WIDTH, SCREEN_HEIGHT, SDL_SWSURFACE);
        // The character budget runs across the lines in order, and the loop stops once it is
        // spent; an empty line takes none of it. Each line's x comes from the width of its whole
        // text, so a partly typed line stands where it will when complete.
        for (size_t i = 0; i < lines.size() && characters > 0; ++i) {
            const std::string part = lines[i].substr(0, characters);
            characters -= part.size();
            int lineWidth = 0;
            if (!lines[i].empty())
                TTF_SizeText(font, lines[i].c_str(), &lineWidth, &h);
            FontManager::drawText(picture, font, part, 0xffffffff, (800 - lineWidth) / 2,
                                  top + (h + 2) * static_cast<int>(i));
        }
        const std::string bytes = pixelBytes(picture, WHOLE);
        SDL_FreeSurface(picture);
        return bytes;
    }

    std::unique_ptr<TestScreen> m_screen;
    std::unique_ptr<MenuScreen> m_menu;
    uint32_t m_black = 0;
};

TEST_F(MenuScreenTest, TitleTypesTwoCharactersAFrameThenGivesWayAfter201Frames)
{
    ASSERT_NE(FontManager::getFont(MENU_FONT), nullptr);
    const std::vector<std::string> title = {"Brimhollow Games", "presents"};
    draw(1);
    // Nothing is typed on the first frame after a screen change.
    EXPECT_EQ(litPixels(WHOLE), 0) << "the first frame after a screen change shows nothing";
    // Frame n shows 2 (n - 1) characters: "Br", then the first line whole with an
    // empty start of the second, then the second line begun where it will stand.
    const size_t frames[] = {2, 3, 9, 10, 13};
    int drawn = 1;
    for (size_t frame : frames) {
        // Draws only the frames between the last checked one and the next.
        draw(static_cast<int>(frame) - drawn);
        drawn = static_cast<int>(frame);
        EXPECT_EQ(pixelBytes(surface(), WHOLE), expectedText(title, 2 * (frame - 1), -1)) << "frame " << frame;
    }
    // Brings the count to 200 frames. The last of them is still on the title with all 24
    // characters shown, and 100 is a budget larger than that.
    draw(200 - drawn);
    EXPECT_EQ(MainMenu::currentScreen(), SCREEN_TITLE) << "after 200 frames";
    EXPECT_EQ(pixelBytes(surface(), WHOLE), expectedText(title, 100, -1));
    // The 201st draw is the one that moves to the main menu, with the first item highlighted.
    draw(1);
    EXPECT_EQ(MainMenu::currentScreen(), SCREEN_MAIN_MENU) << "after 201 frames";
    EXPECT_EQ(MainMenu::selectedItem(), 0);

    // The main menu starts typing afresh; its items are there from its first frame.
    draw(1);
    EXPECT_EQ(m_menu->frame(), 1);
    // Its first frame types nothing above the item area, yet draws the marker at the first row.
    EXPECT_EQ(litPixels(rect(0, 0, 800, 300)), 0);
    EXPECT_GT(litPixels(rect(300, 300, 9, 18)), 0) << "the marker before the first item";
}

TEST_F(MenuScreenTest, MainMenuLinesFromY160AndTheMarkerOnTheHighlightedRow)
{
    // Return leaves the title, and up from the first item wraps to Exit.
    MainMenu::handleInput(key(SDLK_RETURN));
    MainMenu::handleInput(key(SDLK_KP8));  // Exit
    draw(10);
    // The lines, whole, from y 160 down; the items drawn over them from y 300.
    std::string expected = expectedText({"QUORVEX", "", "Release C"}, 16, 160);
    SDL_Surface* shown = createSurface16(SCREEN_WIDTH, SCREEN_HEIGHT, SDL_SWSURFACE);
    SDL_BlitSurface(surface(), nullptr, shown, nullptr);
    SDL_Rect items = rect(0, 300, 800, 180);
    // Blacks out the item area on a copy, so only the text is compared.
    SDL_FillRect(shown, &items, 0);
    EXPECT_EQ(pixelBytes(shown, WHOLE), expected);
    SDL_FreeSurface(shown);

    // Rows are 20 pixels high from y 300; a row counts as marked when its 9-pixel marker column
    // holds any lit pixel.
    auto markedRows = [this] {
        std::vector<int> rows;
        for (int i = 0; i < MAIN_MENU_ITEM_COUNT; ++i) {
            if (litPixels(rect(300, 300 + 20 * i, 9, 20)) > 0)
                rows.push_back(i);
        }
        return rows;
    };
    EXPECT_EQ(markedRows(), std::vector<int>{ITEM_EXIT});
    // Every item is written after the two columns of its marker or blanks, at x 318.
    EXPECT_EQ(litPixels(rect(0, 300, 300, 180)), 0);
    for (int i = 0; i < MAIN_MENU_ITEM_COUNT; ++i) {
        // The 9 pixels after the marker column stay dark, and each item's text begins at x 318.
        EXPECT_EQ(litPixels(rect(309, 300 + 20 * i, 9, 20)), 0) << "item " << i;
        EXPECT_GT(litPixels(rect(318, 300 + 20 * i, 482, 20)), 0) << "item " << i;
    }
    // Nothing is drawn in the row after the last item.
    EXPECT_EQ(litPixels(rect(0, 300 + 20 * MAIN_MENU_ITEM_COUNT, 800, 20)), 0);

    // Moving the highlight moves the marker at once and leaves the text typed.
    MainMenu::handleInput(key(SDLK_KP2));
    draw(1);
    EXPECT_EQ(markedRows(), std::vector<int>{ITEM_NETWORK_GAME});
    EXPECT_GT(litPixels(rect(0, 160, 800, 100)), 0);
}

TEST_F(MenuScreenTest, InformationScreensRestartTheTypewriterAndAreCentred)
{
    struct Case {
        int item;
        const char* name;
    };
    const Case cases[] = {{ITEM_INSTRUCTIONS, "instructions"},
                          {ITEM_OPTIONS, "options"},
                          {ITEM_ACHIEVEMENTS, "achievements"},
                          {ITEM_CREDITS, "credits"}};
    TTF_Font* font = FontManager::getFont(MENU_FONT);
    ASSERT_NE(font, nullptr);
    int w = 0, lineHeight = 0;
    TTF_SizeText(font, "X", &w, &lineHeight);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from the title, reaches the item by moving down and types 30 frames of
        // the main menu before selecting, so the restart on the new screen can be seen.
        MainMenu::init();
        MainMenu::handleInput(key(SDLK_RETURN));
        for (int i = 0; i < c.item; ++i)
            MainMenu::handleInput(key(SDLK_KP2));
        draw(30);
        MainMenu::handleInput(key(SDLK_RETURN));
        // The lines are read after the screen change, so they are the information screen's.
        const std::vector<std::string> lines = MainMenu::screenLines();
        draw(1);
        EXPECT_EQ(litPixels(WHOLE), 0) << "no text and no items in the first frame";
        draw(1);
        EXPECT_EQ(pixelBytes(surface(), WHOLE), expectedText(lines, 2, -1)) << "two characters in the second";

        // After 202 frames in all the text is complete. Its lit bounds are centred on (400, 240)
        // within 4 pixels across and within half a line plus 2 down.
        draw(200);
        const SDL_Rect text = litBounds(WHOLE);
        EXPECT_NEAR(text.x + text.w / 2.0, 400.0, 4.0);
        EXPECT_NEAR(text.y + text.h / 2.0, 240.0, lineHeight / 2.0 + 2.0);
        EXPECT_EQ(pixelBytes(surface(), WHOLE), expectedText(lines, 1000, -1));
    }
}

TEST_F(MenuScreenTest, WithoutItsFontTheMenuSaysSoAndKeepsItsItems)
{
    ScratchDirectory scratch;
    // The build's item font, taken from the real Fonts folder before entering the scratch
    // directory.
    const std::string bitmapFont = std::filesystem::current_path().string() + "/Fonts/" + MENU_ITEM_FONT;
    // Only the item font is copied into the scratch directory, so the menu text font is absent
    // there. resetForTests drops the fonts already loaded, so the next lookup goes to the scratch
    // folder.
    ASSERT_TRUE(scratch.enter("quorvex-menu", "Fonts"));
    std::filesystem::copy_file(bitmapFont, std::string("Fonts/") + MENU_ITEM_FONT);
    FontManager::resetForTests();

    MainMenu::handleInput(key(SDLK_RETURN));
    testing::internal::CaptureStdout();
    draw(20);
    const std::string log = testing::internal::GetCapturedStdout();
    // Drops the fonts loaded in the scratch directory before it is left.
    FontManager::resetForTests();
    ASSERT_TRUE(scratch.leave());

    // Counts each occurrence of the error line: 20 for 20 draws, so the error is written on every
    // frame, not once.
    size_t reports = 0;
    for (size_t at = log.find("ERROR Loading Menu Interface Font\n"); at != std::string::npos;
         at = log.find("ERROR Loading Menu Interface Font\n", at + 1))
        ++reports;
    EXPECT_EQ(reports, 20u) << log;
    // Without the text font nothing lands above the items, but the marker and the last row are
    // still drawn.
    EXPECT_EQ(litPixels(rect(0, 0, 800, 300)), 0);
    EXPECT_GT(litPixels(rect(300, 300, 9, 18)), 0) << "the marker";
    EXPECT_GT(litPixels(rect(318, 300 + 20 * ITEM_EXIT, 40, 18)), 0) << "the last item";
}

TEST(MenuItemRows, LongItemsWrapOnceAtTheirLastBlankWithinTheLimit)
{
    const std::string fortySix(46, 'a');
    struct Case {
        std::string text;
        std::vector<std::string> rows;
    };
    // A 44-character item with a blank stays one row, and so does a 47-character one with no
    // blank. Longer ones split once, at a blank no further than index 45. The second row is
    // indented by four spaces and is not split again, as the last case's 53-character second row
    // shows.
    const Case cases[] = {
        {"> Start Network Game", {"> Start Network Game"}},
        {"  " + std::string(40, 'a') + " b", {"  " + std::string(40, 'a') + " b"}},
        {fortySix + "b", {fortySix + "b"}},
        {"  " + std::string(40, 'a') + " bbb cccc", {"  " + std::string(40, 'a'), "    bbb cccc"}},
        // The blank at index 45 is the last one within the limit; at 46 it is past it.
        {"  " + std::string(43, 'a') + " tail", {"  " + std::string(43, 'a'), "    tail"}},
        {"  " + std::string(44, 'a') + " tail", {" ", "    " + std::string(44, 'a') + " tail"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(menuItemRows(c.text), c.rows) << c.text;
}

}  // namespace
