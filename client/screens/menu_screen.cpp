/*
 * Draws the menu screens on a full-screen surface that it owns. Each draw first takes MainMenu's
 * redraw request, and on a request it resets the frame counter and fetches the screen's lines and
 * items again. It fills the background, types the lines centred at a number of characters per
 * frame and draws the items in the bitmap font, wrapping long ones. The finished surface is
 * blitted to the screen. The same frame counter moves the title screen on to the main menu after
 * MENU_TITLE_LAST_FRAME frames.
 */
#include "client/screens/menu_screen.h"

#include "SDL_gfxPrimitives.h"
#include "client/fonts.h"
#include "client/screen.h"
#include "client/screens/main_menu.h"
#include "client/views/transform.h"
#include "world/util/log.h"

namespace {

// The frame count stops here: far past the title's hand-over and every text's
// length, and far from overflowing the typing budget.
const int FRAME_COUNT_LIMIT = 1000000;

const char* const MEASURE_TEXT = "X";

int textWidth(TTF_Font* font, const std::string& text)
{
    int w = 0, h = 0;
    // An empty text or a failed measurement counts as width 0, which puts the line's left edge at
    // the centre of the screen.
    if (text.empty() || TTF_SizeText(font, text.c_str(), &w, &h) != 0)
        return 0;
    return w;
}

}  // namespace

std::vector<std::string> menuItemRows(const std::string& text)
{
    // Text that fits is one row; longer text is cut once at its last space within the limit, and
    // text with no such space stays whole.
    if (text.size() <= static_cast<size_t>(MENU_ITEM_MAX_CHARACTERS))
        return {text};
    const size_t blank = text.rfind(' ', MENU_ITEM_MAX_CHARACTERS - 1);
    if (blank == std::string::npos)
        return {text};
    // The second row keeps the space it was cut at after three blanks of indent.
    return {text.substr(0, blank), "   " + text.substr(blank)};
}

MenuScreen::MenuScreen()
{
    // The surface may be null; draw then skips all drawing but still counts frames.
    m_surface = createSurface16(SCREEN_WIDTH, SCREEN_HEIGHT, SDL_HWSURFACE);
    m_destination.x = 0;
    m_destination.y = 0;
    m_destination.w = SCREEN_WIDTH;
    m_destination.h = SCREEN_HEIGHT;
}

MenuScreen::~MenuScreen()
{
    if (m_surface)
        SDL_FreeSurface(m_surface);
    m_surface = nullptr;
}

void MenuScreen::draw()
{
    if (MainMenu::takeRedrawRequest()) {
        // Frame 0 restarts the typing on the new screen's text.
        m_frame = 0;
        m_lines = MainMenu::screenLines();
        m_items = MainMenu::menuItems();
    }
    if (m_surface) {
        boxColor(m_surface, 0, 0, SCREEN_WIDTH, SCREEN_HEIGHT, MENU_BACKGROUND_COLOUR);
        drawScreenLines();
        drawMenuItems();
        SDL_Surface* screen = Screen::surface();
        if (screen) {
            SDL_Rect where = m_destination;
            SDL_BlitSurface(m_surface, nullptr, screen, &where);
        }
    }
    // The counter stops at the limit so the typing budget cannot overflow.
    if (m_frame < FRAME_COUNT_LIMIT)
        ++m_frame;
    if (m_frame > MENU_TITLE_LAST_FRAME)
        MainMenu::leaveTitleScreen();
}

void MenuScreen::drawScreenLines()
{
    TTF_Font* font = FontManager::getFont(MENU_FONT);
    if (!font) {
        logLine(MENU_FONT_ERROR);
        return;
    }
    int measuredWidth = 0, lineHeight = 0;
    TTF_SizeText(font, MEASURE_TEXT, &measuredWidth, &lineHeight);
    const int pitch = lineHeight + MENU_LINE_GAP;
    int top = MainMenu::textOriginY();
    if (top == MENU_ORIGIN_CENTRED)
        top = SCREEN_HEIGHT / 2 - (pitch * static_cast<int>(m_lines.size())) / 2;

    // The characters allowed so far, counted across lines; each frame adds
    // MENU_TYPE_CHARACTERS_PER_FRAME.
    const size_t budget = static_cast<size_t>(MENU_TYPE_CHARACTERS_PER_FRAME) * static_cast<size_t>(m_frame);
    size_t used = 0;
    for (size_t i = 0; i < m_lines.size(); ++i) {
        const std::string& line = m_lines[i];
        // A line being typed stands where the whole line will stand.
        const int x = (SCREEN_WIDTH - textWidth(font, line)) / 2;
        const int y = top + pitch * static_cast<int>(i);
        // The first line that overruns the budget is drawn cut short, and drawing stops there.
        if (used + line.size() > budget) {
            FontManager::drawText(m_surface, font, line.substr(0, budget - used), MENU_TEXT_COLOUR, x, y);
            return;
        }
        FontManager::drawText(m_surface, font, line, MENU_TEXT_COLOUR, x, y);
        used += line.size();
    }
}

void MenuScreen::drawMenuItems()
{
    if (m_items.empty())
        return;
    FontManager::setBitmapFont(MENU_ITEM_FONT);
    const int top = MainMenu::itemOriginY();
    const int selected = MainMenu::selectedItem();
    int extra = 0;
    for (size_t i = 0; i < m_items.size(); ++i) {
        const std::string text = (static_cast<int>(i) == selected ? "> " : "  ") + m_items[i];
        const std::vector<std::string> rows = menuItemRows(text);
        for (size_t r = 0; r < rows.size(); ++r) {
            if (r > 0)
                ++extra;
            const int y = top + MENU_ITEM_ROW_HEIGHT * (static_cast<int>(i) + extra);
            stringColor(m_surface, MENU_ITEM_X, static_cast<Sint16>(y), rows[r].c_str(), MENU_TEXT_COLOUR);
        }
    }
    // The default bitmap font is restored for other drawing.
    FontManager::setBitmapFont(DEFAULT_BITMAP_FONT);
}
