// The clue overlay: the clues the player holds, painted as where the prize cannot
// be. Excluded ground is tinted red and its border with the ground still possible is
// a one-pixel green outline on the red side. The same picture is painted for two
// targets: the galaxy view (the area in view) and the minimap (the whole galaxy at a
// third of the view's scale). Each clue is painted on its own and added to one
// region layer, so the excluded areas of all clues add up; a clue that alone rules
// out the whole area ends the painting, tints everything and moves to the front of
// the clue list, so that the next repaint of an area it still rules out paints only
// that clue.
//
// A pixel is tinted only where the prize certainly cannot be: every pixel whose
// ground (the galaxy points the target draws there) meets a shape that may hold the
// prize stays untinted, and a shape that cannot hold it tints only the pixels whose
// ground lies wholly inside it. So a disc smaller than a pixel leaves the pixels it
// touches clear, and the prize's own pixel is never tinted by a clue it fulfils.
//
// Painting is done only when asked for: for the galaxy view in the frames in which
// the view or the clues changed (the frames in which the view recomposes, so the
// tint meets a fresh picture exactly once), for the minimap whenever it rebuilds.
// The object holds nothing: its two layers live at file level from its construction
// to its destruction, and every call does nothing while they do not exist.
#pragma once

#include <cstdint>

#include "SDL.h"
#include "world/clues.h"

// The exclusion red, and what it and the outline green are in the 5-6-5 layers.
const uint32_t EXCLUSION_COLOUR = 0xbf0000ff;
const Uint16 EXCLUSION_PIXEL = 0xB800;
const Uint16 OUTLINE_PIXEL = 0x07E0;
const int OVERLAY_LAYER_SIZE = 480;
// Pixel scale divisors of the two targets.
const int GALAXY_VIEW_OVERLAY_SCALE = 1;
const int MINIMAP_OVERLAY_SCALE = 3;
// The tint's strength on the galaxy view's picture.
const Uint8 REGION_LAYER_ALPHA = 63;

class ClueOverlay {
public:
    // Creates both 480 x 480 layers (colour key black; alpha on the region layer).
    ClueOverlay();
    ~ClueOverlay();
    ClueOverlay(const ClueOverlay&) = delete;
    ClueOverlay& operator=(const ClueOverlay&) = delete;

    // Repaints both layers from the clue list and blits them onto their target:
    // the minimap's layers when minimap is set (always), else the galaxy view's
    // composed picture, and that only when the view or the clues changed.
    static void update(bool minimap);
    // update(false): the galaxy view's overlay hook, called in every frame.
    static void updateForGalaxyView();

    // The painters: each paints one clue into the region layer for the area last
    // set by update and returns true, painting nothing, when the clue rules out the
    // whole area. The flag says the prize lies inside the shape (within the disc,
    // inside the wedge, inside the sector).
    static bool drawDistanceClue(Information clue, bool prizeWithin);
    static bool drawDirectionClue(Information clue, bool prizeInside);
    static bool drawSectorClue(Information clue, bool prizeInside);
    // Builds the outline layer from the region layer.
    static void outlineExcludedRegion();

    // The layers (null while no overlay exists).
    static SDL_Surface* regionLayer();
    static SDL_Surface* outlineLayer();
};
