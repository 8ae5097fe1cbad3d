// The title menu's picture over the whole window: the current screen's text lines in
// the HookedUp face, typed out two characters a frame from the last screen change on,
// each line centred across the window (and the block centred vertically off the main
// menu), then the main menu's items in the 9x18 bitmap font with "> " before the
// highlighted one. It draws what MainMenu says and takes no input; on the title
// screen it hands over to the main menu after 201 frames.
#pragma once

#include <string>
#include <vector>

#include "SDL.h"

// Characters typed per frame, and the last frame drawn of the title screen.
const int MENU_TYPE_CHARACTERS_PER_FRAME = 2;
const int MENU_TITLE_LAST_FRAME = 200;
const char* const MENU_FONT = "HookedUp.ttf";
const char* const MENU_ITEM_FONT = "9x18B.fnt";
const char* const MENU_FONT_ERROR = "ERROR Loading Menu Interface Font";
const Uint32 MENU_BACKGROUND_COLOUR = 0x000000ff;
const Uint32 MENU_TEXT_COLOUR = 0xffffffff;
const int MENU_LINE_GAP = 2;
const int MENU_ITEM_X = 300;
const int MENU_ITEM_ROW_HEIGHT = 20;
// An item text longer than this is wrapped once at its last blank within it.
const int MENU_ITEM_MAX_CHARACTERS = 46;

// The rows an item's text takes: the text itself, or, when it is longer than
// MENU_ITEM_MAX_CHARACTERS with a blank among its first that many characters, the
// part before the last such blank and then three blanks and the rest.
std::vector<std::string> menuItemRows(const std::string& text);

class MenuScreen {
public:
    // Empty texts, frame 0, and the 800 x 480 picture.
    MenuScreen();
    ~MenuScreen();
    MenuScreen(const MenuScreen&) = delete;
    MenuScreen& operator=(const MenuScreen&) = delete;

    // Once per menu frame: fetches the texts after a screen change, paints the
    // picture black, types the lines, draws the items, blits it all onto the window
    // and counts the frame.
    void draw();
    void drawScreenLines();
    void drawMenuItems();

    // Frames drawn since the texts were last fetched.
    int frame() const { return m_frame; }

private:
    SDL_Surface* m_surface = nullptr;
    SDL_Rect m_destination;
    int m_frame = 0;
    std::vector<std::string> m_lines;
    std::vector<std::string> m_items;
};
