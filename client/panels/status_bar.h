// The status bar: the 320 x 84 panel in the window's bottom-right corner (x 480..799,
// y 396..479) with the local player's cash, the fuel bar and the six upgrade levels.
// It draws only: the frame loop runs the local player's update first and tells the
// bar whether anything it shows changed. An unchanged frame touches nothing, so the
// screen keeps the pixels of the last blit.
#pragma once

#include <cstdint>

#include "SDL.h"

class Player;

const int STATUS_BAR_X = 480;
const int STATUS_BAR_Y = 396;
const int STATUS_BAR_WIDTH = 320;
const int STATUS_BAR_HEIGHT = 84;

const uint32_t STATUS_BACKGROUND_COLOUR = 0x000000ff;
const uint32_t STATUS_CASH_COLOUR = 0x007f00ff;
const uint32_t STATUS_BAR_EMPTY_COLOUR = 0x00003fff;
// The fuel bar's fill and the outline of the fuel bar and of every level cell.
const uint32_t STATUS_BAR_FILL_COLOUR = 0x00007fff;
// Level fills by column: Radar and Comp, Speed and Tank, Drive and Cargo.
extern const uint32_t STATUS_LEVEL_COLOURS[3];
const uint32_t STATUS_TEXT_COLOUR = 0xffffffff;
const uint32_t STATUS_BORDER_COLOUR = 0x3f3fffff;

// The level grid: three columns of 106 pixels, two rows of 21 below the fuel bar.
const int STATUS_CELL_WIDTH = 106;
const int STATUS_ROW_HEIGHT = 21;

class StatusBar {
public:
    StatusBar();
    ~StatusBar();
    StatusBar(const StatusBar&) = delete;
    StatusBar& operator=(const StatusBar&) = delete;

    // Once per game frame. With playerChanged (the local player's update said so)
    // the panel is redrawn from the local player and blitted; otherwise nothing
    // happens. Nothing either without a local player.
    void draw(bool playerChanged);
    // Redraws the panel's own surface from the player's shown values.
    void redraw(const Player& player);

    SDL_Surface* surface() const { return m_surface; }

private:
    SDL_Surface* m_surface;
    SDL_Rect m_destination;
};
