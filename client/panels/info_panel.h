// The information panel, the 160 x 160 square at the top of the right-hand column
// (480, 0): while the local player trades, the aliens' portrait (the Futurist for
// race 2, the Industrialist for the others), whose face or jaw moves while the
// dialog's text types and which blinks now and then; at the star level with the
// camera at rest, the card of the cursor's star; otherwise the card of the region
// in view. It redraws only when asked to, and each update decides whether the next
// one must: every frame while trading, while the cursor and the ship differ at the
// star level, and while the camera moves (once more after it stops) elsewhere.
//
// The state is file-level; the object owns the card surface. The portrait bitmaps
// are loaded by the constructor and stay loaded until the program ends.
#pragma once

#include "SDL.h"

const int INFO_PANEL_X = 480;
const int INFO_PANEL_Y = 0;
const int INFO_PANEL_SIZE = 160;

const Uint32 INFO_PANEL_BACKGROUND = 0x000000ff;
const Uint32 INFO_PANEL_BORDER = 0x3f3fffff;
const Uint32 INFO_PANEL_TEXT = 0xffffffff;
const Uint32 INFO_PANEL_WARNING = 0xff0000ff;  // fuel short; also "ALIENS"
const Uint32 INFO_PANEL_ARTIFACT = 0x00ff00ff;

// Where the animated parts of the portraits go on the screen, and their frames:
// the Industrialist's face (0 at rest, 1 and 2 talking, 3 the blink) and the
// Futurist's jaw (0 at rest, 1 and 2 talking), side by side in their strips.
const int FACE_X = 549;
const int FACE_Y = 38;
const int FACE_WIDTH = 39;
const int FACE_HEIGHT = 53;
const int JAW_X = 542;
const int JAW_Y = 71;
const int JAW_WIDTH = 33;
const int JAW_HEIGHT = 25;
const int FACE_BLINK_FRAME = 3;
const int TALKING_FRAME_CHOICES = 3;
// A talking frame is held for up to this many further calls.
const int TALKING_HOLD_CHOICES = 4;
// Chance per call of a blink while the aliens are silent; a blink shows three calls,
// then the face rests for sixteen.
const float BLINK_CHANCE = 0.025f;
const int BLINK_HOLD = 2;
const int AFTER_BLINK_HOLD = 16;
// Closer than this, the ship is at the star.
const float AT_STAR_DISTANCE = 0.0001f;
// A region card at this depth or above marks its star count "(approx)".
const int APPROXIMATE_STAR_COUNT_DEPTH = 5;

extern const char* const INDUSTRIALIST_PORTRAIT_PATH;  // "Sheets/Industrialist.bmp"
extern const char* const INDUSTRIALIST_FACE_PATH;      // "Sheets/Industrialist_Face.bmp"
extern const char* const FUTURIST_PORTRAIT_PATH;       // "Sheets/Futurist.bmp"
extern const char* const FUTURIST_JAW_PATH;            // "Sheets/Futurist_Jaw.bmp"

class InfoPanel {
public:
    InfoPanel();
    ~InfoPanel();
    InfoPanel(const InfoPanel&) = delete;
    InfoPanel& operator=(const InfoPanel&) = delete;

    // The next update redraws (a new game).
    static void markDirty();
    // Once per game frame, after the chat panel and before the galaxy view.
    static void update();

    static void drawStarCard();
    static void drawRegionCard();
    static void drawIndustrialistPortrait();
    static void drawFuturistPortrait();

    static bool isDirty();
    // The animation frame last chosen and the calls it is still held for.
    static int portraitFrame();
    static int portraitHold();
    // The redraw request set and the portrait state as at construction (tests).
    static void resetState();
};
