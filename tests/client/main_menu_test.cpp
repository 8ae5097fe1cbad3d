/*
 * Tests the main menu's state machine through its static interface: the screen shown, the
 * highlighted item, the chosen game mode, the finished flag and a redraw request that reading
 * clears. Each case is reached by replaying real inputs from init() through the enter helper
 * rather than by setting state, so it also relies on Return leaving the title and keypad 2 moving
 * down. The fixture starts with the title shown and one redraw pending, so each read of
 * takeRedrawRequest sees only what the steps since the last read asked for. The last test reads
 * the per-screen texts and layout origins that drawing uses.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "client/input.h"
#include "client/screens/main_menu.h"
#include "net/config.h"
#include "tests/support/sdl_events.h"
#include "tests/support/world_reset.h"

namespace {

using namespace testsupport;

using MainMenuTest = WorldTest;

// Input builders: clicks are releases at a fixed point, since a click anywhere selects, while
// wheel turns are presses.
InputState key(SDLKey k) { return InputState(keyDownEvent(k)); }
InputState leftClick() { return InputState(buttonUpEvent(SDL_BUTTON_LEFT, 700, 20)); }
InputState rightClick() { return InputState(buttonUpEvent(SDL_BUTTON_RIGHT, 700, 20)); }
InputState wheel(bool up) { return InputState(buttonDownEvent(up ? SDL_BUTTON_WHEELUP : SDL_BUTTON_WHEELDOWN, 5, 5)); }
InputState windowClose() { return InputState(quitEvent()); }

// Reaches a screen with an item highlighted through the menu's own inputs, from a
// fresh start, and drops the redraw requests made on the way.
void enter(int screen, int selection)
{
    // init() returns to the title with selection 0 and the local mode, whatever earlier cases
    // left.
    MainMenu::init();
    // Return leaves the title for the main menu; an information screen is then reached by moving
    // down from the first item to its item index and selecting it.
    if (screen != SCREEN_TITLE) {
        MainMenu::handleInput(key(SDLK_RETURN));
        int item = -1;
        switch (screen) {
        case SCREEN_INSTRUCTIONS: item = ITEM_INSTRUCTIONS; break;
        case SCREEN_OPTIONS: item = ITEM_OPTIONS; break;
        case SCREEN_ACHIEVEMENTS: item = ITEM_ACHIEVEMENTS; break;
        case SCREEN_CREDITS: item = ITEM_CREDITS; break;
        default: break;
        }
        if (item >= 0) {
            for (int i = 0; i < item; ++i)
                MainMenu::handleInput(key(SDLK_KP2));
            MainMenu::handleInput(key(SDLK_RETURN));
        }
        // Moving down on an information screen changes nothing, so callers pass selection 0 there.
        for (int i = 0; i < selection; ++i)
            MainMenu::handleInput(key(SDLK_KP2));
    }
    ASSERT_EQ(MainMenu::currentScreen(), screen);
    ASSERT_EQ(MainMenu::selectedItem(), selection);
    // Drops the requests made on the way, so a case's redraw flag reflects only its own input.
    MainMenu::takeRedrawRequest();
}

TEST_F(MainMenuTest, InputRules)
{
    struct Case {
        const char* what;
        int screen;
        int selection;
        InputState input;
        int toScreen;
        int toSelection;
        int mode;
        bool finished;
        bool redraw;
    };
    // Return built once and shared by the cases that select.
    const InputState select = key(SDLK_RETURN);
    // Each row starts at a screen and highlight reached through enter, applies one input and lists
    // the expected screen, highlight, mode, finished flag and redraw request. The rows show
    // several rules. Moving the highlight, wrapping included, asks for no redraw, while a screen
    // change or a choice does. Any choice resets the highlight to 0, so local game from 1 ends at
    // 0. The mode stays GAME_MODE_LOCAL unless a game or Exit is chosen. Escape, keypad 5, right
    // click, window close and an empty record do nothing.
    const Case cases[] = {
        {"title: Return", SCREEN_TITLE, 0, select, SCREEN_MAIN_MENU, 0, GAME_MODE_LOCAL, false, true},
        {"title: keypad Enter", SCREEN_TITLE, 0, key(SDLK_KP_ENTER), SCREEN_MAIN_MENU, 0, GAME_MODE_LOCAL, false, true},
        {"title: left click", SCREEN_TITLE, 0, leftClick(), SCREEN_MAIN_MENU, 0, GAME_MODE_LOCAL, false, true},
        {"title: up", SCREEN_TITLE, 0, key(SDLK_KP8), SCREEN_TITLE, 0, GAME_MODE_LOCAL, false, false},
        {"title: down", SCREEN_TITLE, 0, key(SDLK_KP2), SCREEN_TITLE, 0, GAME_MODE_LOCAL, false, false},
        {"title: wheel", SCREEN_TITLE, 0, wheel(true), SCREEN_TITLE, 0, GAME_MODE_LOCAL, false, false},
        {"main: network game", SCREEN_MAIN_MENU, 0, select, SCREEN_MAIN_MENU, 0, GAME_MODE_NETWORK, true, true},
        {"main: local game", SCREEN_MAIN_MENU, 1, select, SCREEN_MAIN_MENU, 0, GAME_MODE_LOCAL, true, true},
        {"main: easy game", SCREEN_MAIN_MENU, 2, select, SCREEN_MAIN_MENU, 0, GAME_MODE_EASY, true, true},
        {"main: instructions", SCREEN_MAIN_MENU, 3, select, SCREEN_INSTRUCTIONS, 0, GAME_MODE_LOCAL, false, true},
        {"main: options", SCREEN_MAIN_MENU, 4, select, SCREEN_OPTIONS, 0, GAME_MODE_LOCAL, false, true},
        {"main: achievements", SCREEN_MAIN_MENU, 5, select, SCREEN_ACHIEVEMENTS, 0, GAME_MODE_LOCAL, false, true},
        {"main: credits", SCREEN_MAIN_MENU, 6, select, SCREEN_CREDITS, 0, GAME_MODE_LOCAL, false, true},
        {"main: exit", SCREEN_MAIN_MENU, 7, select, SCREEN_MAIN_MENU, 0, GAME_MODE_EXIT, true, true},
        {"main: a click anywhere selects", SCREEN_MAIN_MENU, 2, leftClick(), SCREEN_MAIN_MENU, 0, GAME_MODE_EASY,
         true, true},
        {"main: up from the first wraps", SCREEN_MAIN_MENU, 0, key(SDLK_KP8), SCREEN_MAIN_MENU, 7, GAME_MODE_LOCAL,
         false, false},
        {"main: down from Exit wraps", SCREEN_MAIN_MENU, 7, key(SDLK_KP2), SCREEN_MAIN_MENU, 0, GAME_MODE_LOCAL,
         false, false},
        {"main: arrow up", SCREEN_MAIN_MENU, 3, key(SDLK_UP), SCREEN_MAIN_MENU, 2, GAME_MODE_LOCAL, false, false},
        {"main: arrow down", SCREEN_MAIN_MENU, 3, key(SDLK_DOWN), SCREEN_MAIN_MENU, 4, GAME_MODE_LOCAL, false, false},
        {"main: wheel up", SCREEN_MAIN_MENU, 3, wheel(true), SCREEN_MAIN_MENU, 2, GAME_MODE_LOCAL, false, false},
        {"main: wheel down", SCREEN_MAIN_MENU, 3, wheel(false), SCREEN_MAIN_MENU, 4, GAME_MODE_LOCAL, false, false},
        {"main: wheel up from the first", SCREEN_MAIN_MENU, 0, wheel(true), SCREEN_MAIN_MENU, 7, GAME_MODE_LOCAL,
         false, false},
        {"main: Escape is ignored", SCREEN_MAIN_MENU, 4, key(SDLK_ESCAPE), SCREEN_MAIN_MENU, 4, GAME_MODE_LOCAL,
         false, false},
        {"main: keypad 5 is ignored", SCREEN_MAIN_MENU, 4, key(SDLK_KP5), SCREEN_MAIN_MENU, 4, GAME_MODE_LOCAL,
         false, false},
        {"main: right click is ignored", SCREEN_MAIN_MENU, 4, rightClick(), SCREEN_MAIN_MENU, 4, GAME_MODE_LOCAL,
         false, false},
        {"main: window close is the loop's", SCREEN_MAIN_MENU, 4, windowClose(), SCREEN_MAIN_MENU, 4,
         GAME_MODE_LOCAL, false, false},
        {"main: no event", SCREEN_MAIN_MENU, 4, InputState::none(), SCREEN_MAIN_MENU, 4, GAME_MODE_LOCAL, false,
         false},
        {"instructions: Return", SCREEN_INSTRUCTIONS, 0, select, SCREEN_MAIN_MENU, 0, GAME_MODE_LOCAL, false, true},
        {"options: click", SCREEN_OPTIONS, 0, leftClick(), SCREEN_MAIN_MENU, 0, GAME_MODE_LOCAL, false, true},
        {"achievements: up", SCREEN_ACHIEVEMENTS, 0, key(SDLK_KP8), SCREEN_ACHIEVEMENTS, 0, GAME_MODE_LOCAL, false,
         false},
        {"credits: down", SCREEN_CREDITS, 0, wheel(false), SCREEN_CREDITS, 0, GAME_MODE_LOCAL, false, false},
        {"credits: Return", SCREEN_CREDITS, 0, select, SCREEN_MAIN_MENU, 0, GAME_MODE_LOCAL, false, true},
    };
    for (const Case& c : cases) {
        // Names the row in failure output, since one loop runs every row.
        SCOPED_TRACE(c.what);
        enter(c.screen, c.selection);
        MainMenu::handleInput(c.input);
        EXPECT_EQ(MainMenu::currentScreen(), c.toScreen);
        EXPECT_EQ(MainMenu::selectedItem(), c.toSelection);
        EXPECT_EQ(MainMenu::gameMode(), c.mode);
        EXPECT_EQ(MainMenu::isFinished(), c.finished);
        EXPECT_EQ(MainMenu::takeRedrawRequest(), c.redraw);
    }
}

TEST_F(MainMenuTest, ResetKeepsTheScreenAndTheModeAndInitStartsOver)
{
    // The fixture's state before any call, with its single pending redraw read once.
    EXPECT_EQ(MainMenu::currentScreen(), SCREEN_TITLE);
    EXPECT_EQ(MainMenu::gameMode(), GAME_MODE_LOCAL);
    EXPECT_TRUE(MainMenu::takeRedrawRequest());
    EXPECT_FALSE(MainMenu::takeRedrawRequest());

    enter(SCREEN_MAIN_MENU, 2);
    MainMenu::handleInput(key(SDLK_RETURN));
    ASSERT_TRUE(MainMenu::isFinished());
    // A finished menu stays finished, whatever comes, until it is reset.
    MainMenu::handleInput(key(SDLK_KP2));
    EXPECT_TRUE(MainMenu::isFinished());
    // Drops any request the choice made, so the true value after reset comes from reset itself.
    MainMenu::takeRedrawRequest();

    // reset() clears the finished flag and the highlight and asks for a redraw, but keeps the
    // screen and the mode, here the easy game chosen at item 2.
    MainMenu::reset();
    EXPECT_FALSE(MainMenu::isFinished());
    EXPECT_EQ(MainMenu::selectedItem(), 0);
    EXPECT_TRUE(MainMenu::takeRedrawRequest());
    EXPECT_EQ(MainMenu::currentScreen(), SCREEN_MAIN_MENU);
    EXPECT_EQ(MainMenu::gameMode(), GAME_MODE_EASY);

    // The network game falls back to a local one this way.
    MainMenu::setGameMode(GAME_MODE_LOCAL);
    EXPECT_EQ(MainMenu::gameMode(), GAME_MODE_LOCAL);

    // Unlike reset, init() brings back the title and the local mode.
    MainMenu::init();
    EXPECT_EQ(MainMenu::currentScreen(), SCREEN_TITLE);
    EXPECT_EQ(MainMenu::gameMode(), GAME_MODE_LOCAL);
}

TEST_F(MainMenuTest, OnlyTheTitleScreenIsLeftByTimeAndTheSelectionStays)
{
    // Up and down on the title leave the selection at 0, so the main menu reached by
    // the title's time-out highlights the first item.
    MainMenu::handleInput(key(SDLK_KP8));
    // Drops the fixture's pending redraw, so the true read after leaving the title is the
    // time-out's own.
    MainMenu::takeRedrawRequest();
    MainMenu::leaveTitleScreen();
    EXPECT_EQ(MainMenu::currentScreen(), SCREEN_MAIN_MENU);
    EXPECT_EQ(MainMenu::selectedItem(), 0);
    EXPECT_TRUE(MainMenu::takeRedrawRequest());

    // Now on the main menu, this moves to item 1 without a redraw, and leaving the title from
    // there changes nothing.
    MainMenu::handleInput(key(SDLK_KP2));
    MainMenu::leaveTitleScreen();
    EXPECT_EQ(MainMenu::currentScreen(), SCREEN_MAIN_MENU);
    EXPECT_EQ(MainMenu::selectedItem(), 1);
    EXPECT_FALSE(MainMenu::takeRedrawRequest());

    // Any screen other than the title is likewise kept.
    enter(SCREEN_CREDITS, 0);
    MainMenu::leaveTitleScreen();
    EXPECT_EQ(MainMenu::currentScreen(), SCREEN_CREDITS);
    EXPECT_FALSE(MainMenu::takeRedrawRequest());
}

TEST_F(MainMenuTest, EachScreenHasItsTextsAndOrigins)
{
    struct Case {
        int screen;
        size_t lines;
        const char* heading;
        int textY;
        size_t items;
    };
    // Per screen: line count, first line, text origin and item count. Only the main menu has items
    // and its own origins, text at y 160 and items at y 300; every other screen is centred with
    // MENU_ORIGIN_CENTRED.
    const Case cases[] = {
        {SCREEN_TITLE, 2, "Brimhollow Games", MENU_ORIGIN_CENTRED, 0},
        {SCREEN_MAIN_MENU, 3, "QUORVEX", 160, 8},
        {SCREEN_INSTRUCTIONS, 11, "INSTRUCTIONS", MENU_ORIGIN_CENTRED, 0},
        {SCREEN_OPTIONS, 4, "OPTIONS", MENU_ORIGIN_CENTRED, 0},
        {SCREEN_ACHIEVEMENTS, 7, "ACHIEVEMENTS", MENU_ORIGIN_CENTRED, 0},
        {SCREEN_CREDITS, 6, "CREDITS", MENU_ORIGIN_CENTRED, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.heading);
        enter(c.screen, 0);
        const std::vector<std::string> lines = MainMenu::screenLines();
        ASSERT_EQ(lines.size(), c.lines);
        EXPECT_EQ(lines[0], c.heading);
        EXPECT_EQ(MainMenu::textOriginY(), c.textY);
        EXPECT_EQ(MainMenu::itemOriginY(), c.screen == SCREEN_MAIN_MENU ? 300 : MENU_ORIGIN_CENTRED);
        EXPECT_EQ(MainMenu::menuItems().size(), c.items);
        if (c.screen == SCREEN_INSTRUCTIONS) {
            // The instructions end with the download address from the network config.
            EXPECT_EQ(lines.back(), DOWNLOAD_ADDRESS);
        }
    }
    // Item texts are looked up by index: the first, ITEM_EASY_GAME and the last, which is Exit.
    enter(SCREEN_MAIN_MENU, 0);
    const std::vector<std::string> items = MainMenu::menuItems();
    EXPECT_EQ(items.front(), "Start Network Game");
    EXPECT_EQ(items[ITEM_EASY_GAME], "Start Local Game (Easy Mode)");
    EXPECT_EQ(items.back(), "Exit");
}

}  // namespace
