// The turning markers that the galaxy view and the minimap both draw: a ship, the
// star cursor (the minimap's reticle) and the prize. Each is painted, without a name
// label, onto a colour-keyed surface of its own with its centre at (MARKER_CENTRE,
// MARKER_CENTRE), cleared first, and turned by the rotation every marker shares, so
// the two views always show the same shapes at the same angle.
#pragma once

#include <cstdint>

#include "SDL.h"

const int MARKER_SIZE = 20;
const int MARKER_CENTRE = MARKER_SIZE / 2;
const uint32_t CURSOR_INNER_COLOUR = 0x3fff3fff;
const uint32_t CURSOR_OUTER_COLOUR = 0x0f0f0fff;
const uint32_t PRIZE_MARKER_COLOUR = 0xffffffff;
// Drawing in this colour leaves a marker surface transparent.
const uint32_t MARKER_CLEAR_COLOUR = 0x000000ff;

// The rotation shared by every turning marker: one degree less every 5 ms.
int markerPhase(uint32_t ticks);

// A w x h surface for markers: 16 bits, colour key black. Null when it cannot be made.
SDL_Surface* createMarkerSurface(int w, int h);
// Makes the whole surface transparent.
void clearMarker(SDL_Surface* marker);

// Two quarter pies of radius 8 in the ship's colour over a black hub.
void paintShipMarker(SDL_Surface* marker, uint32_t colour, int phase);
// Arcs of radius 8 and 6 in the inner colour and 9, 7 and 5 in the outer colour.
void paintCursorMarker(SDL_Surface* marker, int phase);
// Two white quarter pies of radius 6.
void paintPrizeMarker(SDL_Surface* marker, int phase);
