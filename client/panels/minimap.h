// The minimap: the 160 x 160 panel in the window's top-right corner showing the
// whole galaxy at a third of the galaxy view's widest scale: the small galaxy
// picture with its border, every level-0 star as a faint dot, the title, the ground
// the clues rule out (painted by the clue overlay), a marker for every ship, a
// reticle at the galaxy view's centre, the prize once a game is over, and two boxes
// with the play clock and the frame rate.
//
// The composed picture persists from frame to frame. Only in a frame in which the
// clues changed is it rebuilt; in every other frame only the rectangles that last
// frame's markers covered are restored from the stored layers before the markers
// are drawn again; the boxes are painted again only when their text changes. The
// object holds nothing: its surfaces live at file level from its construction (after
// the level-0 stars exist) to its destruction, and draw does nothing while they do
// not exist.
#pragma once

#include <string>
#include <vector>

#include "SDL.h"
#include "world/util/vec2.h"

class Player;

const int MINIMAP_SIZE = 160;
const int MINIMAP_SCREEN_X = 640;
const int MINIMAP_SCREEN_Y = 0;
extern const char* const MINIMAP_IMAGE_PATH;  // "./Sheets/Galaxy160.jpg"
const uint32_t MINIMAP_BORDER_COLOUR = 0x3f3fffff;
const uint32_t MINIMAP_TEXT_COLOUR = 0xffffffff;
// The star dots keep only this much of their alpha, so they blend in faintly.
const uint32_t MINIMAP_STAR_ALPHA_MASK = 0x3f;
// Tint strength of the minimap's copy of the excluded region.
const Uint8 MINIMAP_REGION_ALPHA = 127;
const int MINIMAP_TITLE_X = 50;
const int MINIMAP_TITLE_Y = 5;
// The two boxes: 44 x 14 surfaces (a 9 x 15 glyph's last row does not show),
// blitted at 45 x 15 rectangles.
const int MINIMAP_BOX_WIDTH = 44;
const int MINIMAP_BOX_HEIGHT = 14;

// The minimap pixel of a galaxy point: its pixel on a 480 x 480 picture of the whole
// galaxy, divided by 3; false when that pixel lies outside 1..479 on either axis.
bool minimapPixel(const Vec2& point, int& x, int& y);
// The clock box's text for a play time: minutes and seconds ("07:05") up to 99
// minutes, then hours and minutes (" 1h40"; only the last two hour digits show).
std::string minimapClockText(int playSeconds);
// The frame-rate box's text ("33fps").
std::string minimapFpsText(int fps);

class Minimap {
public:
    // Creates the surfaces, loads the picture and builds the base.
    Minimap();
    ~Minimap();
    Minimap(const Minimap&) = delete;
    Minimap& operator=(const Minimap&) = delete;

    // Once per frame, right after the galaxy view: rebuild when the clues changed,
    // else restore under last frame's markers; markers, boxes, blit.
    static void draw();

    // The layers the clue overlay paints into (null while no minimap exists).
    static SDL_Surface* regionLayer();
    static SDL_Surface* outlineLayer();
    // The composed minimap (null while none exists).
    static SDL_Surface* surface();
    // The rectangles of the ship markers blitted in the last frame.
    static const std::vector<SDL_Rect>& dirtyRects();

    // The steps of draw.
    static void redrawBase();
    static void drawPlayerMarkers();
    static void drawPlayerMarker(const Player& player);
    static void drawCursorReticle();
    static void drawPrizeMarker();
    static void drawClockBox();
    static void drawFpsBox();
};
