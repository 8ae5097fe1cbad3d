// The navigation viewpoint: what part of the galaxy the player looks at (zoom depth,
// sector path, view width and centre with their animation targets, the cursor star)
// and the flags telling the views to recompose. All state is file-level and shared
// by every Navigator; the camera and map commands read and write it directly.
// Also the sector arithmetic: depth widths, sector centres, seven-digit sector codes.
#pragma once

#include <cstdint>

#include "world/star.h"
#include "world/util/vec2.h"

const int SECTOR_PATH_DEPTH = 7;
// Depth 7 is the star level, where a star can be selected.
const int32_t MAX_ZOOM_DEPTH = 7;
const float FULL_VIEW_WIDTH = 100000.0f;

// Seven keypad digits 1..9, one per depth 1..7 (7 8 9 is the north row); 0 marks an
// unused depth.
struct SectorPath {
    int32_t digits[SECTOR_PATH_DEPTH];

    SectorPath() : digits{0, 0, 0, 0, 0, 0, 0} {}
    int32_t& operator[](int i) { return digits[i]; }
    const int32_t& operator[](int i) const { return digits[i]; }
    bool operator==(const SectorPath& o) const;
    bool operator!=(const SectorPath& o) const { return !(*this == o); }
};

class InputState;

class Navigator {
public:
    // Performs the reset.
    Navigator();

    // Depth 0, path all 0, widths 100000, centres (0, 0), cursor not selected, view
    // changed; the cursor star, cursor position and clue flag keep their values.
    static void reset();

    static int32_t zoomDepth();
    static void setZoomDepth(int32_t depth);
    static SectorPath& sectorPath();
    static void setSectorPath(const SectorPath& path);
    static float viewWidth();
    static void setViewWidth(float width);
    static float targetViewWidth();
    static Vec2 viewCentre();
    static void setViewCentre(const Vec2& centre);
    static Vec2 targetViewCentre();
    static bool viewChanged();
    static void markCluesChanged();
    static bool cluesChanged();
    static void clearCluesChanged();
    static Star cursorStar();
    static void setCursorStar(const Star& star);
    static Vec2 cursorPosition();
    static void setCursorPosition(const Vec2& position);

    static bool isZooming();
    static bool isMoving();
    static bool settledAtStars();
    static bool settledAtDepth6();

    // The camera animation and the map commands; defined by the client.
    static void update();
    static void handleMouse(InputState input);
    static void handleKey(InputState input);
};

// The viewpoint state itself.
extern int32_t g_zoomDepth;
extern SectorPath g_sectorPath;
extern float g_viewWidth;
extern float g_targetViewWidth;
extern Vec2 g_viewCentre;
extern Vec2 g_targetViewCentre;
extern bool g_cursorSelected;
extern Star g_cursorStar;
extern Vec2 g_cursorPosition;
extern bool g_viewChanged;
extern bool g_cluesChanged;

// 100000 / 3^d as a float.
float viewWidthAtDepth(int32_t d);
// Index of the last nonzero digit plus 1; 0 for an all-zero path.
int32_t sectorPathLength(const SectorPath& path);
// Digits of a seven-digit code without its trailing zeros (3710000 gives 3, 0 gives 0).
int32_t sectorCodeLength(int32_t code);
// The offset of a keypad digit's cell (or direction) at width w: the rows 1 2 3 lie
// south (+y), 7 8 9 north; the columns 1 4 7 west, 3 6 9 east; 5 and any other
// value move nothing.
Vec2 keypadOffset(int32_t digit, float w);
// Centre of the path cut after d digits.
Vec2 sectorCentre(const SectorPath& path, int32_t d);
Vec2 sectorCentre(const SectorPath& path);
// Centre of the sector a seven-digit code names.
Vec2 sectorCodeCentre(int32_t code);
