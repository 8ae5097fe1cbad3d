// The cargo hold panel: the 320 x 34 strip at (480, 362) between the chat panel and
// the status bar. One 30 x 30 icon per carried artifact, in pick-up order (the icon
// chosen by race and rarity), a grey square for each further slot the hold can take,
// the background image elsewhere; ten slots of 32 pixels at most. The picture is
// recomposed only when the cargo-changed flag was raised, and blitted every frame.
// The two bitmaps are loaded by the constructor; one that cannot be loaded draws
// nothing and the rest of the panel still shows.
#pragma once

#include <cstdint>
#include <vector>

#include "SDL.h"
#include "world/artifact.h"

const int CARGO_PANEL_X = 480;
const int CARGO_PANEL_Y = 362;
const int CARGO_PANEL_WIDTH = 320;
const int CARGO_PANEL_HEIGHT = 34;
const int CARGO_PANEL_SLOTS = 10;
const int CARGO_SLOT_WIDTH = 32;
const int CARGO_ICON_SIZE = 30;

const uint32_t CARGO_EMPTY_SLOT_COLOUR = 0x4c4c4cff;
const uint32_t CARGO_OUTLINE_COLOUR = 0x3f3fffff;

extern const char* const CARGO_ICONS_PATH;  // "Sheets/CargoIcons.bmp"
extern const char* const CARGO_HOLD_PATH;   // "Sheets/CargoHold.bmp"

// Where the icon of an artifact starts in the icon sheet: races in groups of three
// icons, rarities 0, 1, 2 within a group.
int cargoIconSourceX(const Artifact& artifact);

class CargoHoldPanel {
public:
    CargoHoldPanel();
    ~CargoHoldPanel();
    CargoHoldPanel(const CargoHoldPanel&) = delete;
    CargoHoldPanel& operator=(const CargoHoldPanel&) = delete;

    // Once per game frame: recomposes when takeCargoChanged says so (from the local
    // player's hold and capacity), then blits the picture.
    void draw();
    // Composes the picture of a hold with these artifacts and this capacity.
    void compose(const std::vector<Artifact>& cargo, int capacity);

    SDL_Surface* surface() const { return m_surface; }

private:
    SDL_Surface* m_surface;
    SDL_Rect m_destination;
};
