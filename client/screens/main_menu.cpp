/*
 * Runs the title menu as a small state machine kept in file-level variables: the shown screen, the
 * highlighted item, a redraw flag, a finished flag and the chosen game mode. handleInput applies
 * one input record per frame. On the main menu, select either finishes with a mode or opens an
 * information screen; on any other screen it returns to the main menu. Each screen change raises
 * the redraw flag, which MenuScreen takes through takeRedrawRequest to fetch new texts and restart
 * the typing. The client reads gameMode once isFinished turns true.
 */
#include "client/screens/main_menu.h"

#include "client/input.h"
#include "net/config.h"

namespace {

int g_menuScreen = SCREEN_TITLE;
int g_menuSelection = 0;
bool g_menuRedraw = true;
bool g_menuFinished = false;
int g_chosenGameMode = GAME_MODE_LOCAL;

void goToScreen(int screen)
{
    g_menuScreen = screen;
    g_menuRedraw = true;
}

// What selecting a main-menu item does; an index past the information screens is Exit.
void selectItem(int index)
{
    // Only the three start items, the four information items and the default change anything;
    // ITEM_EXIT and any out-of-range index fall to the default and finish with GAME_MODE_EXIT.
    switch (index) {
    case ITEM_NETWORK_GAME:
        g_menuFinished = true;
        g_chosenGameMode = GAME_MODE_NETWORK;
        break;
    case ITEM_LOCAL_GAME:
        g_menuFinished = true;
        g_chosenGameMode = GAME_MODE_LOCAL;
        break;
    case ITEM_EASY_GAME:
        g_menuFinished = true;
        g_chosenGameMode = GAME_MODE_EASY;
        break;
    case ITEM_INSTRUCTIONS:
        goToScreen(SCREEN_INSTRUCTIONS);
        break;
    case ITEM_OPTIONS:
        goToScreen(SCREEN_OPTIONS);
        break;
    case ITEM_ACHIEVEMENTS:
        goToScreen(SCREEN_ACHIEVEMENTS);
        break;
    case ITEM_CREDITS:
        goToScreen(SCREEN_CREDITS);
        break;
    default:
        g_menuFinished = true;
        g_chosenGameMode = GAME_MODE_EXIT;
        break;
    }
}

// Off the main menu there are no items, so the up and down moves below keep the selection at 0.
int itemCount() { return g_menuScreen == SCREEN_MAIN_MENU ? MAIN_MENU_ITEM_COUNT : 0; }

}  // namespace

void MainMenu::init()
{
    g_menuScreen = SCREEN_TITLE;
    // Init starts on the title screen and chooses the local mode until a start item changes it.
    g_menuSelection = 0;
    g_menuRedraw = true;
    g_menuFinished = false;
    g_chosenGameMode = GAME_MODE_LOCAL;
}

void MainMenu::reset()
{
    // Unlike init, the screen and the chosen mode are kept, so a menu loop resumes where it stood.
    g_menuSelection = 0;
    g_menuRedraw = true;
    g_menuFinished = false;
}

void MainMenu::handleInput(InputState input)
{
    const int key = input.keyAction();
    const int mouse = input.mouseAction();
    if (key == INPUT_SELECT || mouse == MOUSE_LEFT_CLICK) {
        g_menuRedraw = true;
        // Select on the title or an information screen returns to the main menu; after any select
        // the highlight is back on the first item.
        if (g_menuScreen == SCREEN_MAIN_MENU)
            selectItem(g_menuSelection);
        else
            goToScreen(SCREEN_MAIN_MENU);
        g_menuSelection = 0;
    } else if (key == INPUT_PAD_8 || mouse == MOUSE_WHEEL_UP) {
        --g_menuSelection;
        if (g_menuSelection < 0)
            g_menuSelection = itemCount() > 0 ? itemCount() - 1 : 0;
    } else if (key == INPUT_PAD_2 || mouse == MOUSE_WHEEL_DOWN) {
        ++g_menuSelection;
        // Down past the last item wraps to 0; with no items 0 >= 0 holds and it stays at 0.
        if (g_menuSelection >= itemCount())
            g_menuSelection = 0;
    }
}

bool MainMenu::isFinished() { return g_menuFinished; }
int MainMenu::gameMode() { return g_chosenGameMode; }
void MainMenu::setGameMode(int mode) { g_chosenGameMode = mode; }
int MainMenu::selectedItem() { return g_menuSelection; }
int MainMenu::currentScreen() { return g_menuScreen; }

bool MainMenu::takeRedrawRequest()
{
    // Read and clear, so each request is seen by one caller only.
    const bool requested = g_menuRedraw;
    g_menuRedraw = false;
    return requested;
}

void MainMenu::leaveTitleScreen()
{
    // Any other screen is left as it is, so repeated calls after the title has gone do nothing.
    if (g_menuScreen == SCREEN_TITLE)
        goToScreen(SCREEN_MAIN_MENU);
}

// Only the main menu places its text and items at fixed rows; the other screens ask for centring.
int MainMenu::textOriginY() { return g_menuScreen == SCREEN_MAIN_MENU ? MAIN_MENU_TEXT_Y : MENU_ORIGIN_CENTRED; }
int MainMenu::itemOriginY() { return g_menuScreen == SCREEN_MAIN_MENU ? MAIN_MENU_ITEM_Y : MENU_ORIGIN_CENTRED; }

std::vector<std::string> MainMenu::screenLines()
{
    // An unknown screen id gives no lines.
    switch (g_menuScreen) {
    case SCREEN_TITLE:
        return {"Brimhollow Games", "presents"};
    case SCREEN_MAIN_MENU:
        return {"QUORVEX", "", "Release C"};
    case SCREEN_INSTRUCTIONS:
        return {"INSTRUCTIONS",
                "",
                "Ingame instructions are not",
                "available at this time.",
                "",
                "Please read the README",
                "included with the archive.",
                "or read the instructions",
                "online at:",
                "",
                DOWNLOAD_ADDRESS};
    case SCREEN_OPTIONS:
        return {"OPTIONS", "", "Game Options are not", "available at this time."};
    case SCREEN_ACHIEVEMENTS:
        return {"ACHIEVEMENTS", "", "Eventually in game achivements", "will go here.", "",
                "(You like to read all of", "these, don't you?)"};
    case SCREEN_CREDITS:
        return {"CREDITS",
                "",
                "...can be used to purchase",
                "alien space candy from the",
                "galactic vending machine",
                "down the corridor..."};
    default:
        return {};
    }
}

std::vector<std::string> MainMenu::menuItems()
{
    // Items exist only on the main menu, in the order of the MainMenuItem indices used by
    // selectItem.
    if (g_menuScreen != SCREEN_MAIN_MENU)
        return {};
    return {"Start Network Game", "Start Local Game", "Start Local Game (Easy Mode)", "Instructions", "Options",
            "Achievements", "Credits", "Exit"};
}
