// The radar: a translucent overlay on the galaxy view that points out stars with
// artifacts and stars with aliens. Settled at the star level (or at depth 6 with the
// top Radar level) it draws from the player's ship a wedge toward the map cursor, a
// sweeping wedge, or at the two top levels an expanding pulse ring; visible stars it
// finds play a signal through the sound manager, change the wedge's colour and get
// markers whose detail grows with the Radar level.
//
// The radar keeps nothing from one frame to the next: each call clears its surface
// and works everything out again from the viewpoint, the local ship, the visible-star
// list and the millisecond clock, and while it is off it draws, blits and plays
// nothing. Only the rectangle that holds what a frame drew is blended onto the
// screen; the rest of the surface is transparent and would change nothing.
#pragma once

#include <cstdint>
#include <vector>

#include "SDL.h"
#include "world/star.h"

const int RADAR_SIZE = 480;
const Uint8 RADAR_ALPHA = 127;
// Time of one turn of the sweeping wedge.
const uint32_t RADAR_SWEEP_MS = 10000;
const int RADAR_WEDGE_RADIUS = 678;
// Half-widths of the wedge in degrees: wide at the lowest levels, narrow above.
const int RADAR_WIDE_HALF_WIDTH = 20;
const int RADAR_NARROW_HALF_WIDTH = 10;
const int32_t RADAR_WIDE_LEVELS = 2;
// From this level on the cursor's direction is not used when the cursor is on the
// ship's own star, and from the next one on the wedge gives way to the pulse.
const int32_t RADAR_LAST_WEDGE_LEVEL = 8;
const int32_t RADAR_TOP_LEVEL = 10;
// A star or cursor closer to the ship than this has no direction worth the name.
const double RADAR_MIN_DISTANCE = 0.1;
const int RADAR_PULSE_WIDTH = 40;
const uint32_t RADAR_PULSE_PERIOD_PIXELS = 720;

const uint32_t RADAR_CLEAR_COLOUR = 0x000000ff;
const uint32_t RADAR_NOTHING_COLOUR = 0x3f3fff7f;  // also the pulse ring
const uint32_t RADAR_ARTIFACT_COLOUR = 0x3fffff7f;
const uint32_t RADAR_ALIEN_COLOUR = 0xff3fff7f;
const uint32_t RADAR_BOTH_COLOUR = 0xffffff7f;
const uint32_t RADAR_ARTIFACT_MARK_COLOUR = 0xffff00ff;
const uint32_t RADAR_ALIEN_MARK_COLOUR = 0xffffffff;
const uint32_t RADAR_RIPPLE_COLOUR = 0x7fffffff;

// What the radar shows in one frame, worked out from the world without drawing.
struct RadarScan {
    bool shown = false;  // false: nothing is drawn, blitted or played
    int32_t level = 0;
    bool atDepth6 = false;
    int halfWidthDegrees = 0;
    float halfWidth = 0.0f;  // radians
    int shipX = 0;
    int shipY = 0;
    bool sweeping = false;
    float aim = 0.0f;  // radians, as Vec2::angle runs
    int aimDegrees = 0;
    bool pulse = false;  // the pulse ring in place of the wedge
    bool artifactDetected = false;
    bool alienDetected = false;
    // Every detected star of each kind, in visible-list order; the first of each
    // list is the one that plays the signal.
    std::vector<Star> artifactStars;
    std::vector<Star> alienStars;
    uint32_t wedgeColour = RADAR_NOTHING_COLOUR;
};

// The smaller angle between two directions, 0..pi.
double angularDistance(float a, float b);

class Radar {
public:
    // The 480 x 480 surface (colour key black, alpha 127) over the galaxy view.
    Radar();
    ~Radar();
    Radar(const Radar&) = delete;
    Radar& operator=(const Radar&) = delete;

    // Once per game frame while the player is not trading, after the galaxy view
    // and the minimap: scans, plays the signals, draws and blits.
    void draw();

    // The frame's radar picture for the current world and clock.
    static RadarScan scan();

private:
    SDL_Surface* m_surface;
    SDL_Rect m_destination;
};
