// The navigation camera and the map commands: one input record becomes a change of
// the viewpoint's targets (zoom into a cell, zoom out, pan to the neighbouring
// sector, move the star cursor along the neighbour links, jump to the own ship's
// sector, travel to the cursor star or contact its aliens), and Navigator::update
// eases the current view toward the targets once per frame. The members themselves
// are declared with the viewpoint state in world/navigation.h.
#pragma once

#include <cstdint>

#include "client/input.h"
#include "world/navigation.h"

class Player;

// Neighbour slots tried for a cursor key 1..9: the key's own direction, then the
// next slot clockwise, then anticlockwise (entries 0, 10 and 11 are never used).
const int CURSOR_KEY_CHOICES = 3;
const int CURSOR_KEY_ENTRIES = 12;
extern const int32_t CURSOR_KEY_SLOTS[CURSOR_KEY_CHOICES][CURSOR_KEY_ENTRIES];

// Time constant of the zoom, pan and cursor easing; rates are per 200 ms.
const double CAMERA_EASE_MS = 200.0;
const double PAN_EASE_BASE = 3.65;
const double CURSOR_EASE_BASE = 10.0;
// The cursor jumps instead of easing when the star is further than this many view widths.
const float CURSOR_JUMP_WIDTHS = 4.0f;
const double ZOOM_SNAP_TOLERANCE = 0.0001;
const double SETTLE_RATIO_LOW = 0.999;
const double SETTLE_RATIO_HIGH = 1.001;
const float SETTLE_CENTRE_FRACTION = 1000.0f;
const float GALAXY_BOUND = 50000.0f;
// Pixel borders of the three mouse cells on each axis.
const int MOUSE_CELL_LOW = 160;
const int MOUSE_CELL_HIGH = 320;

// Moves the sector of depth n one cell in a keypad direction, carrying into the
// depths above at the sector's edge. False at the edge of the galaxy (deeper digits
// may already have changed: the caller keeps a copy), for depth 0, and for a path
// whose digits there are not 1..9.
bool moveSectorPath(SectorPath& path, int32_t depth, int direction);

// The keypad cell under a screen point: column by x, row by y, borders 160 and 320.
int mouseCell(int x, int y);

// Told whenever the local ship gets a new destination (the network layer queues the
// ship's state while connected).
typedef void (*ShipUpdateSender)(Player& player);
void setShipUpdateSender(ShipUpdateSender sender);

// Told when a map command opened contact with the aliens at the ship's star, right
// after the player was marked as trading (the alien dialog takes the input from the
// next frame on).
typedef void (*AlienContactHandler)(Player& player);
void setAlienContactHandler(AlienContactHandler handler);
