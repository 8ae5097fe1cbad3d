/*
 * Keeps the viewpoint in file-level globals that Navigator's static accessors read and write, so
 * every Navigator instance and any code touching the globals sees one state. Setters of depth,
 * sector path, view width and centre raise g_viewChanged; the cursor setters and the clue flag
 * calls leave it alone, and nothing here clears it. The free functions do the sector arithmetic:
 * each depth is a third as wide as the one above, and a sector centre sums the keypad offset of
 * every digit of its path, scaled by that depth's width.
 */
#include "world/navigation.h"

int32_t g_zoomDepth = 0;
SectorPath g_sectorPath;
float g_viewWidth = FULL_VIEW_WIDTH;
float g_targetViewWidth = FULL_VIEW_WIDTH;
Vec2 g_viewCentre;
Vec2 g_targetViewCentre;
bool g_cursorSelected = false;
Star g_cursorStar;
Vec2 g_cursorPosition;
bool g_viewChanged = true;
bool g_cluesChanged = true;

bool SectorPath::operator==(const SectorPath& o) const
{
    // All seven digits are compared, so two paths must also agree at their unused, zero depths.
    for (int i = 0; i < SECTOR_PATH_DEPTH; ++i) {
        if (digits[i] != o.digits[i]) {
            return false;
        }
    }
    return true;
}

Navigator::Navigator()
{
    reset();
}

void Navigator::reset()
{
    g_zoomDepth = 0;
    g_sectorPath = SectorPath();
    g_viewWidth = FULL_VIEW_WIDTH;
    g_targetViewWidth = FULL_VIEW_WIDTH;
    g_viewCentre = Vec2(0.0f, 0.0f);
    g_targetViewCentre = Vec2(0.0f, 0.0f);
    g_cursorSelected = false;
    g_viewChanged = true;
}

int32_t Navigator::zoomDepth() { return g_zoomDepth; }

void Navigator::setZoomDepth(int32_t depth)
{
    g_zoomDepth = depth;
    g_viewChanged = true;
}

SectorPath& Navigator::sectorPath() { return g_sectorPath; }

void Navigator::setSectorPath(const SectorPath& path)
{
    g_sectorPath = path;
    g_viewChanged = true;
}

float Navigator::viewWidth() { return g_viewWidth; }

void Navigator::setViewWidth(float width)
{
    g_viewWidth = width;
    g_viewChanged = true;
}

float Navigator::targetViewWidth() { return g_targetViewWidth; }

Vec2 Navigator::viewCentre() { return g_viewCentre; }

void Navigator::setViewCentre(const Vec2& centre)
{
    g_viewCentre = centre;
    g_viewChanged = true;
}

Vec2 Navigator::targetViewCentre() { return g_targetViewCentre; }
bool Navigator::viewChanged() { return g_viewChanged; }
void Navigator::markCluesChanged() { g_cluesChanged = true; }
bool Navigator::cluesChanged() { return g_cluesChanged; }
void Navigator::clearCluesChanged() { g_cluesChanged = false; }
Star Navigator::cursorStar() { return g_cursorStar; }
void Navigator::setCursorStar(const Star& star) { g_cursorStar = star; }
Vec2 Navigator::cursorPosition() { return g_cursorPosition; }
void Navigator::setCursorPosition(const Vec2& position) { g_cursorPosition = position; }

bool Navigator::isZooming()
{
    // An exact float comparison, so the view counts as zooming until its width equals the target
    // exactly.
    return g_viewWidth != g_targetViewWidth;
}

bool Navigator::isMoving()
{
    return isZooming() || g_viewCentre != g_targetViewCentre;
}

bool Navigator::settledAtStars()
{
    // Both settled checks need the exact depth and no remaining zoom or pan.
    return g_zoomDepth == 7 && !isMoving();
}

bool Navigator::settledAtDepth6()
{
    return g_zoomDepth == 6 && !isMoving();
}

float viewWidthAtDepth(int32_t d)
{
    double power = 1.0;
    // Example: d = 2 gives 100000 / 9, about 11111.1; a d of 0 or less runs no loop and gives the
    // full 100000.
    for (int32_t i = 0; i < d; ++i) {
        power *= 3.0;
    }
    return static_cast<float>(100000.0 / power);
}

int32_t sectorPathLength(const SectorPath& path)
{
    // Scans from the deepest digit, so zeros that lie between nonzero digits still count toward
    // the length.
    for (int i = SECTOR_PATH_DEPTH - 1; i >= 0; --i) {
        if (path[i] != 0) {
            return i + 1;
        }
    }
    return 0;
}

int32_t sectorCodeLength(int32_t code)
{
    // Stops at 0 digits, so that the code 0 (and any code of more than seven digits
    // with trailing zeros) ends.
    int32_t length = SECTOR_PATH_DEPTH;
    while (length > 0 && code % 10 == 0) {
        code /= 10;
        --length;
    }
    return length;
}

Vec2 keypadOffset(int32_t digit, float w)
{
    float x = 0.0f;
    float y = 0.0f;
    if (digit == 1 || digit == 2 || digit == 3)
        y = w;
    else if (digit == 7 || digit == 8 || digit == 9)
        y = -w;
    if (digit == 1 || digit == 4 || digit == 7)
        x = -w;
    else if (digit == 3 || digit == 6 || digit == 9)
        x = w;
    return Vec2(x, y);
}

Vec2 sectorCentre(const SectorPath& path, int32_t d)
{
    // Depths past seven are clamped; a d of 0 or less adds no offsets and gives (0, 0).
    if (d > SECTOR_PATH_DEPTH) {
        d = SECTOR_PATH_DEPTH;
    }
    float x = 0.0f;
    float y = 0.0f;
    for (int32_t level = 1; level <= d; ++level) {
        const float w = viewWidthAtDepth(level);
        // Example: path 9 1 with d = 2 adds (33333.3, -33333.3) at depth 1 and (-11111.1, 11111.1)
        // at depth 2, giving (22222.2, -22222.2).
        const Vec2 offset = keypadOffset(path[level - 1], w);
        y = y + offset.y;
        x = x + offset.x;
    }
    return Vec2(x, y);
}

Vec2 sectorCentre(const SectorPath& path)
{
    return sectorCentre(path, sectorPathLength(path));
}

Vec2 sectorCodeCentre(int32_t code)
{
    SectorPath path;
    int32_t divisor = 1000000;
    for (int i = 0; i < SECTOR_PATH_DEPTH; ++i) {
        // Example: 3710000 yields the digits 3 7 1 0 0 0 0, so the path length is 3.
        path[i] = (code / divisor) % 10;
        divisor /= 10;
    }
    return sectorCentre(path, sectorPathLength(path));
}
