/*
 * Repaints the local player's cash, fuel and six upgrade levels onto the panel's own surface and
 * blits it, but only on frames whose flag says the player changed. draw checks the flag, the
 * player and the surface, then redraw paints everything in a fixed order (background, cash strip,
 * fuel bar, level grid, border), so nothing of the previous picture survives. The bitmap font is
 * switched for the text and set back to the default at the end.
 */
#include "client/panels/status_bar.h"

#include <locale>
#include <sstream>
#include <string>

#include "SDL_gfxPrimitives.h"
#include "client/fonts.h"
#include "client/screen.h"
#include "client/views/transform.h"
#include "world/player.h"
#include "world/players.h"

const uint32_t STATUS_LEVEL_COLOURS[3] = {0xbf007fff, 0x007fbfff, 0x7fbf00ff};

namespace {

const char* const STATUS_FONT = "9x18B.fnt";
const int GLYPH_WIDTH = 9;
const int FUEL_TOP = 21;
const int FUEL_BOTTOM = 41;

// Text centred on x: it starts half its width (9 pixels a character) to the left.
void drawCentred(SDL_Surface* surface, int centreX, int top, const std::string& text)
{
    // Multiplies before halving, so an odd length rounds toward the left: "Fuel 12.50/50.00 L" has
    // 18 characters, 9 * 18 / 2 = 81, and centred on 160 it starts at column 79.
    const int x = centreX - GLYPH_WIDTH * static_cast<int>(text.size()) / 2;
    stringColor(surface, static_cast<Sint16>(x), static_cast<Sint16>(top), text.c_str(), STATUS_TEXT_COLOUR);
}

// A number with two decimals, always with a decimal point.
std::string twoDecimals(float value)
{
    std::ostringstream text;
    // The classic locale gives a decimal point and no digit grouping whatever the global C++
    // locale is; fixed with precision 2 turns 3.456 into "3.46" and 1234.5 into "1234.50".
    text.imbue(std::locale::classic());
    text.setf(std::ios::fixed);
    text.precision(2);
    text << value;
    return text.str();
}

// The fuel bar's fill ends at this column: the shown share of the tank, truncated
// toward zero and kept on the bar (an empty tank gives column 0).
int fuelFillEnd(float displayedFuel, float tankCapacity)
{
    // The negated test also catches a zero, negative or NaN capacity, where the division would
    // mean nothing.
    if (!(tankCapacity > 0.0f))
        return 0;
    // Example: 12.5 L of a 50 L tank gives 12.5 * 320 / 50 = 80; 60 L gives 384, which the last
    // line clamps to 320.
    const double end = static_cast<double>(displayedFuel) * STATUS_BAR_WIDTH / tankCapacity;
    if (!(end > 0.0))
        return 0;
    return end >= STATUS_BAR_WIDTH ? STATUS_BAR_WIDTH : static_cast<int>(end);
}

}  // namespace

StatusBar::StatusBar()
    : m_surface(createSurface16(STATUS_BAR_WIDTH, STATUS_BAR_HEIGHT, SDL_HWSURFACE))
{
    m_destination.x = STATUS_BAR_X;
    m_destination.y = STATUS_BAR_Y;
    m_destination.w = STATUS_BAR_WIDTH;
    m_destination.h = 100;
}

StatusBar::~StatusBar()
{
    if (m_surface)
        SDL_FreeSurface(m_surface);
}

void StatusBar::draw(bool playerChanged)
{
    const Player* player = localPlayer();
    if (!playerChanged || !player || !m_surface)
        return;
    redraw(*player);
    SDL_Surface* screen = Screen::surface();
    if (screen) {
        // SDL_BlitSurface writes the clipped rectangle back into its destination argument, so a
        // copy is passed and m_destination keeps its position for the next frame.
        SDL_Rect where = m_destination;
        SDL_BlitSurface(m_surface, nullptr, screen, &where);
    }
}

void StatusBar::redraw(const Player& player)
{
    SDL_Surface* s = m_surface;
    if (!s)
        return;
    FontManager::setBitmapFont(STATUS_FONT);

    // Clears the whole panel first so a shorter cash or fuel text leaves no digits of the previous
    // one behind.
    boxColor(s, 0, 0, STATUS_BAR_WIDTH, STATUS_BAR_HEIGHT, STATUS_BACKGROUND_COLOUR);

    boxColor(s, 0, 0, STATUS_BAR_WIDTH, 20, STATUS_CASH_COLOUR);
    drawCentred(s, STATUS_BAR_WIDTH / 2, 1, "Cash M$" + twoDecimals(player.displayedCash()));

    const float capacity = player.tankCapacity();
    boxColor(s, 0, FUEL_TOP, STATUS_BAR_WIDTH, FUEL_BOTTOM, STATUS_BAR_EMPTY_COLOUR);
    boxColor(s, 0, FUEL_TOP, static_cast<Sint16>(fuelFillEnd(player.displayedFuel(), capacity)), FUEL_BOTTOM,
             STATUS_BAR_FILL_COLOUR);
    rectangleColor(s, 0, FUEL_TOP, STATUS_BAR_WIDTH, FUEL_BOTTOM, STATUS_BAR_FILL_COLOUR);
    drawCentred(s, STATUS_BAR_WIDTH / 2, FUEL_TOP + 1,
                "Fuel " + twoDecimals(player.displayedFuel()) + "/" + twoDecimals(capacity) + " L");

    const std::vector<std::string>& names = upgradeNames();
    for (int column = 0; column < 3; ++column) {
        for (int row = 0; row < 2; ++row) {
            // Upgrade k sits in column k / 2 and row k % 2, so one column holds upgrades 2c and 2c
            // + 1 and shares that column's colour.
            const int k = 2 * column + row;
            const int x1 = STATUS_CELL_WIDTH * column;
            const int x2 = x1 + STATUS_CELL_WIDTH;
            const int y1 = STATUS_ROW_HEIGHT * (row + 2);
            const int y2 = STATUS_ROW_HEIGHT * (row + 3) - 1;
            int32_t level = player.level(k);
            // The shop stops at 10; a level outside 0..10 never spills into the next cell.
            const int32_t shown = level < 0 ? 0 : (level > MAX_UPGRADE_LEVEL ? MAX_UPGRADE_LEVEL : level);
            boxColor(s, static_cast<Sint16>(x1), static_cast<Sint16>(y1), static_cast<Sint16>(x2),
                     static_cast<Sint16>(y2), STATUS_BAR_EMPTY_COLOUR);
            // The fill grows in tenths of the cell: level 7 fills 7 * 106 / 10 = 74 pixels; the
            // label below still shows the unclamped level.
            boxColor(s, static_cast<Sint16>(x1), static_cast<Sint16>(y1),
                     static_cast<Sint16>(x1 + shown * STATUS_CELL_WIDTH / 10), static_cast<Sint16>(y2),
                     STATUS_LEVEL_COLOURS[column]);
            rectangleColor(s, static_cast<Sint16>(x1), static_cast<Sint16>(y1), static_cast<Sint16>(x2),
                           static_cast<Sint16>(y2), STATUS_BAR_FILL_COLOUR);
            const std::string name = k < static_cast<int>(names.size()) ? names[k] : std::string();
            drawCentred(s, STATUS_CELL_WIDTH * column + 54, y1 + 1, name + " " + std::to_string(level));
        }
    }

    // Puts the default font back so text drawn later by other panels does not inherit this one.
    FontManager::setBitmapFont(DEFAULT_BITMAP_FONT);
    rectangleColor(s, 0, 0, STATUS_BAR_WIDTH - 1, STATUS_BAR_HEIGHT - 1, STATUS_BORDER_COLOUR);
}
