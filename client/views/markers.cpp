/*
 * Paints the three turning markers with the gfx primitives. Each painter first clears its surface
 * to the colour-key black. It then draws two opposite quarter pies or arcs offset from the shared
 * phase, so the shape repeats every half turn and rotates as the phase changes.
 */
#include "client/views/markers.h"

#include "SDL_gfxPrimitives.h"
#include "client/views/transform.h"

namespace {

const int SHIP_MARKER_RADIUS = 8;
const int SHIP_MARKER_HUB_RADIUS = 5;
const int PRIZE_MARKER_RADIUS = 6;
// The cursor's arcs, the first two in the inner colour.
const int CURSOR_ARC_RADII[] = {8, 6, 9, 7, 5};
const int CURSOR_INNER_ARCS = 2;

void pie(SDL_Surface* s, int radius, int from, int to, uint32_t colour)
{
    filledPieColor(s, MARKER_CENTRE, MARKER_CENTRE, static_cast<Sint16>(radius), static_cast<Sint16>(from),
                   static_cast<Sint16>(to), colour);
}

void arc(SDL_Surface* s, int radius, int from, int to, uint32_t colour)
{
    arcColor(s, MARKER_CENTRE, MARKER_CENTRE, static_cast<Sint16>(radius), static_cast<Sint16>(from),
             static_cast<Sint16>(to), colour);
}

}  // namespace

int markerPhase(uint32_t ticks)
{
    // Negating in unsigned arithmetic makes the value run down as ticks rise, so dividing by 5
    // loses one degree every 5 ms: ticks 1 gives 339 and ticks 6 gives 338.
    const uint32_t down = 0u - ticks;
    return static_cast<int>((down / 5u) % 360u);
}

SDL_Surface* createMarkerSurface(int w, int h)
{
    SDL_Surface* s = createSurface16(w, h, SDL_HWSURFACE);
    if (s)
        SDL_SetColorKey(s, SDL_SRCCOLORKEY, 0);
    return s;
}

void clearMarker(SDL_Surface* marker)
{
    boxColor(marker, 0, 0, static_cast<Sint16>(marker->w - 1), static_cast<Sint16>(marker->h - 1),
             MARKER_CLEAR_COLOUR);
}

void paintShipMarker(SDL_Surface* marker, uint32_t colour, int phase)
{
    clearMarker(marker);
    pie(marker, SHIP_MARKER_RADIUS, phase, phase + 90, colour);
    pie(marker, SHIP_MARKER_RADIUS, phase + 180, phase + 270, colour);
    // Filling the hub with the clear colour cuts the centre out of both pies, leaving two blades 3
    // pixels wide around a see-through middle.
    filledCircleColor(marker, MARKER_CENTRE, MARKER_CENTRE, SHIP_MARKER_HUB_RADIUS, MARKER_CLEAR_COLOUR);
}

void paintCursorMarker(SDL_Surface* marker, int phase)
{
    clearMarker(marker);
    int i = 0;
    for (int radius : CURSOR_ARC_RADII) {
        // The first two radii of the table, 8 and 6, get the inner colour. Every radius draws the
        // same two opposite quarter arcs.
        const uint32_t colour = i++ < CURSOR_INNER_ARCS ? CURSOR_INNER_COLOUR : CURSOR_OUTER_COLOUR;
        arc(marker, radius, phase + 270, phase + 360, colour);
        arc(marker, radius, phase + 90, phase + 180, colour);
    }
}

void paintPrizeMarker(SDL_Surface* marker, int phase)
{
    clearMarker(marker);
    pie(marker, PRIZE_MARKER_RADIUS, phase + 270, phase + 360, PRIZE_MARKER_COLOUR);
    pie(marker, PRIZE_MARKER_RADIUS, phase + 90, phase + 180, PRIZE_MARKER_COLOUR);
}
