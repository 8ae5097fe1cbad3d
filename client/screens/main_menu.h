// The title menu's logic: which screen is shown (the title, the main menu or one of
// the four information screens), the highlighted item, the game mode chosen and
// whether the menu is finished. A static-state module: every operation works on the
// module's own state, and one input record a frame moves it on. MenuScreen draws
// what it says; the client's menu loop reads the outcome once isFinished is true.
#pragma once

#include <string>
#include <vector>

class InputState;

enum MenuScreenId {
    SCREEN_TITLE = 0,
    SCREEN_MAIN_MENU = 1,
    SCREEN_INSTRUCTIONS = 10,
    SCREEN_OPTIONS = 20,
    SCREEN_ACHIEVEMENTS = 30,
    SCREEN_CREDITS = 40
};

enum GameMode {
    GAME_MODE_EXIT = -1,
    GAME_MODE_LOCAL = 0,
    GAME_MODE_EASY = 1,
    GAME_MODE_NETWORK = 2
};

// The main menu's items, by index.
enum MainMenuItem {
    ITEM_NETWORK_GAME = 0,
    ITEM_LOCAL_GAME = 1,
    ITEM_EASY_GAME = 2,
    ITEM_INSTRUCTIONS = 3,
    ITEM_OPTIONS = 4,
    ITEM_ACHIEVEMENTS = 5,
    ITEM_CREDITS = 6,
    ITEM_EXIT = 7
};
const int MAIN_MENU_ITEM_COUNT = 8;

// Where the main menu puts its lines and items; -1 centres the lines vertically.
const int MAIN_MENU_TEXT_Y = 160;
const int MAIN_MENU_ITEM_Y = 300;
const int MENU_ORIGIN_CENTRED = -1;

class MainMenu {
public:
    // The title screen, the first item, a redraw requested, not finished, a local game.
    static void init();
    // Before each menu loop (and when a game setup arrives): the first item, a redraw
    // requested, not finished; the screen and the game mode stay.
    static void reset();
    // Applies one input record: select (Return, keypad Enter, left click), up
    // (keypad 8, wheel up) and down (keypad 2, wheel down); anything else is ignored.
    static void handleInput(InputState input);

    static bool isFinished();
    static int gameMode();
    static void setGameMode(int mode);
    static int selectedItem();
    static int currentScreen();

    // True once after each screen change (and after init and reset): the screen's
    // texts must be fetched again and typed out from the start.
    static bool takeRedrawRequest();
    // On the title screen only: on to the main menu, the selection untouched.
    static void leaveTitleScreen();

    // The top of the text lines and of the items; MENU_ORIGIN_CENTRED (-1) off the main menu.
    static int textOriginY();
    static int itemOriginY();
    // The current screen's text lines ("" is an empty line) and menu items (empty
    // off the main menu).
    static std::vector<std::string> screenLines();
    static std::vector<std::string> menuItems();
};
