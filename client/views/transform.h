// Scaling of 16-bit pictures for the galaxy view: a source rectangle of one 5-6-5
// surface drawn enlarged or reduced onto a destination rectangle of another, by
// nearest-neighbour sampling. Only the destination pixels inside the destination's
// clip rectangle are computed, so a layer scaled far past the view costs no more
// than the view itself and no intermediate surface is ever made.
#pragma once

#include "SDL.h"

// A source rectangle in source pixels and where it lands on the destination, in
// destination pixels; all doubles, so offsets far outside 16-bit range are fine.
struct ScaledRegion {
    double sourceX;
    double sourceY;
    double sourceWidth;
    double sourceHeight;
    double destX;
    double destY;
    double destWidth;
    double destHeight;
};

// Draws the region: every destination pixel whose centre lies inside the
// destination rectangle and inside the clip rectangle takes the source pixel under
// the matching point; source points outside the source surface give outsidePixel.
// Both surfaces must be 16 bits per pixel; a null or other surface, or an empty or
// non-finite rectangle, draws nothing. Returns false when nothing could be drawn.
bool drawScaledRegion16(SDL_Surface* source, const ScaledRegion& region, SDL_Surface* destination,
                        Uint16 outsidePixel);

// A new 16-bit surface with all colour masks zero (the 5-6-5 layout the views use).
SDL_Surface* createSurface16(int width, int height, Uint32 flags);

// A copy of the picture in the 5-6-5 layout, made once when an image is loaded so
// that scaling never converts pixels; null for a null picture. The original is
// left to the caller.
SDL_Surface* convertTo565(SDL_Surface* picture);
