/*
 * Turns mouse and keypad input into changes of the shared navigation state: a sector path whose
 * cells 1 to 9 follow the keypad layout at each depth, the zoom depth, the target view centre and
 * width, and the cursor star. Handlers set only targets, restoring the old state when a move would
 * leave the galaxy, and raise g_viewChanged. Navigator::update then eases the real view towards
 * the targets each frame and, once settled at the deepest level, links the cursor to a star.
 */
#include "client/views/navigator.h"

#include <cmath>

#include "world/galaxy.h"
#include "world/player.h"
#include "world/util/clock.h"

// Each column holds the slot tried first for that key, then two fallbacks from neighbouring
// directions. Column 1 tries southwest, then west, then south; column 5 asks for SLOT_NEXT every
// time.
const int32_t CURSOR_KEY_SLOTS[CURSOR_KEY_CHOICES][CURSOR_KEY_ENTRIES] = {
    {-1, SLOT_SOUTHWEST, SLOT_SOUTH, SLOT_SOUTHEAST, SLOT_WEST, SLOT_NEXT, SLOT_EAST, SLOT_NORTHWEST, SLOT_NORTH,
     SLOT_NORTHEAST, 8, 9},
    {-1, SLOT_WEST, SLOT_SOUTHWEST, SLOT_SOUTH, SLOT_NORTHWEST, SLOT_NEXT, SLOT_SOUTHEAST, SLOT_NORTH,
     SLOT_NORTHEAST, SLOT_EAST, 8, 9},
    {-1, SLOT_SOUTH, SLOT_SOUTHEAST, SLOT_EAST, SLOT_SOUTHWEST, SLOT_NEXT, SLOT_NORTHEAST, SLOT_WEST,
     SLOT_NORTHWEST, SLOT_NORTH, 8, 9},
};

namespace {

ShipUpdateSender g_shipUpdateSender = nullptr;
AlienContactHandler g_alienContactHandler = nullptr;

bool isPadDigit(int k) { return k >= INPUT_PAD_1 && k <= INPUT_PAD_9; }

bool outsideGalaxy(const Vec2& v) { return std::fabs(v.x) > GALAXY_BOUND || std::fabs(v.y) > GALAXY_BOUND; }

void zoomOut()
{
    const int32_t d = g_zoomDepth;
    if (d <= 0)
        return;
    g_cursorSelected = false;
    g_sectorPath[d - 1] = 0;
    g_targetViewCentre = sectorCentre(g_sectorPath, d - 1);
    g_zoomDepth = d - 1;
    g_targetViewWidth = viewWidthAtDepth(d - 1);
    Galaxy::truncateToLevel(d);
    g_viewChanged = true;
}

void zoomIn(int cell, bool fromKey)
{
    const int32_t d = g_zoomDepth;
    if (d >= MAX_ZOOM_DEPTH || cell < 1 || cell > 9)
        return;
    // The old path, centre and width are kept so that a cell whose centre falls outside
    // GALAXY_BOUND is undone entirely.
    const SectorPath old = g_sectorPath;
    const Vec2 oldTarget = g_targetViewCentre;
    const float oldTargetWidth = g_targetViewWidth;
    const int32_t depth = d + 1;
    g_sectorPath[depth - 1] = cell;
    g_zoomDepth = depth;
    g_targetViewWidth = viewWidthAtDepth(depth);
    g_targetViewCentre += keypadOffset(cell, g_targetViewWidth);
    if (outsideGalaxy(g_targetViewCentre)) {
        g_sectorPath = old;
        g_targetViewCentre = oldTarget;
        g_zoomDepth = d;
        g_targetViewWidth = oldTargetWidth;
        return;
    }
    // Above the deepest level the galaxy follows the new path. At the deepest level only a keypad
    // zoom puts the cursor straight onto the cursor star.
    if (depth < MAX_ZOOM_DEPTH)
        Galaxy::followSectorPath(old, g_sectorPath, depth);
    else if (fromKey)
        g_cursorPosition = g_cursorStar.position();
    g_viewChanged = true;
}

void pan(int direction)
{
    const SectorPath old = g_sectorPath;
    // moveSectorPath changes the path in place even when it fails part-way, so the copy is
    // restored.
    if (!moveSectorPath(g_sectorPath, g_zoomDepth, direction)) {
        g_sectorPath = old;
        return;
    }
    const Vec2 oldTarget = g_targetViewCentre;
    // The new sector's own centre, summed from its path as zooming in sums it: a step
    // added to the old centre would carry that sum's rounding on into every later
    // pan, and a long journey across the map would drift off the sectors.
    g_targetViewCentre = sectorCentre(g_sectorPath, g_zoomDepth);
    if (outsideGalaxy(g_targetViewCentre)) {
        g_sectorPath = old;
        g_targetViewCentre = oldTarget;
        return;
    }
    Galaxy::truncateToLevel(g_zoomDepth);
    Galaxy::followSectorPath(old, g_sectorPath, g_zoomDepth);
    g_viewChanged = true;
}

// The second click on the cursor star, or Enter: fly there, or meet the aliens of
// the star the ship stands at.
void travelOrContact()
{
    Player* p = localPlayer();
    if (!p)
        return;
    const Star destination = p->destination();
    // A selected cursor star other than the destination means fly there; otherwise the press asks
    // to meet the aliens.
    if (destination.id() != g_cursorStar.id() && g_cursorSelected) {
        const float distance = (g_cursorStar.position() - p->position()).length();
        const float range = p->driveRange();
        // Fuel is counted in drive ranges and must exceed the need: 30 units away with range 10
        // needs 3, so fuel 3 stays put and 3.5 goes.
        const float need = distance / range;
        if (p->fuel() > need) {
            p->setDestination(g_cursorStar);
            p->setSectorPath(g_sectorPath);
            if (g_shipUpdateSender)
                g_shipUpdateSender(*p);
        }
        return;
    }
    // The null star (a ship waiting off the map) has no aliens to meet.
    if (!destination.isNull() && destination.hasAliens() && !p->isTravelling()) {
        p->setTrading(true);
        if (g_alienContactHandler)
            g_alienContactHandler(*p);
    }
}

void pickStar(int pressX, int pressY)
{
    if (Navigator::isMoving())
        return;
    g_targetViewWidth = viewWidthAtDepth(MAX_ZOOM_DEPTH);
    const float w = g_targetViewWidth;
    // Maps the press from view pixels to galaxy units around the current centre, 240 being the
    // middle of the 480-pixel view. For example, (360, 240) with width 100 lands 25 units from the
    // centre along x.
    const Vec2 point = g_viewCentre + Vec2(static_cast<float>(pressX - 240) * w / 480.0f,
                                           static_cast<float>(pressY - 240) * w / 480.0f);
    const Star c = Galaxy::linkVisibleStars(point);
    if (c.isNull())
        return;
    // Pressing a star other than the cursor's moves the cursor there. Pressing the same star again
    // goes on to travel or contact.
    if (c.position() != g_cursorStar.position()) {
        g_cursorStar = c;
        g_cursorPosition = c.position();
        return;
    }
    travelOrContact();
}

void moveCursor(int key)
{
    if (Navigator::isMoving() || Galaxy::visibleStars().empty())
        return;
    const Star old = g_cursorStar;
    // If the key's own slot leaves the cursor on the old star, the two fallback slots are tried in
    // turn.
    Star next = moveCursorStar(old, CURSOR_KEY_SLOTS[0][key]);
    if (next == old)
        next = moveCursorStar(old, CURSOR_KEY_SLOTS[1][key]);
    if (next == old)
        next = moveCursorStar(old, CURSOR_KEY_SLOTS[2][key]);
    g_cursorStar = next;
}

void centreOnOwnShip()
{
    Player* p = localPlayer();
    if (!p)
        return;
    const SectorPath old = g_sectorPath;
    const SectorPath& shipPath = p->sectorPath();
    // Only a path that differs from the ship's raises g_viewChanged. The depth, targets and cursor
    // are set in either case.
    for (int i = 0; i < SECTOR_PATH_DEPTH; ++i) {
        if (g_sectorPath[i] != shipPath[i]) {
            g_sectorPath[i] = shipPath[i];
            g_viewChanged = true;
        }
    }
    g_zoomDepth = MAX_ZOOM_DEPTH;
    g_targetViewWidth = viewWidthAtDepth(MAX_ZOOM_DEPTH);
    g_targetViewCentre = sectorCentre(shipPath, MAX_ZOOM_DEPTH);
    Galaxy::followSectorPath(old, g_sectorPath, MAX_ZOOM_DEPTH);
    g_cursorStar = p->destination();
    g_cursorSelected = true;
}

// One step of a straight move (2, 4, 6 or 8) at depth n, carrying upward.
bool moveStraight(SectorPath& path, int32_t n, int direction)
{
    // Cells follow the keypad: 7 8 9 on top, 1 2 3 at the bottom. A step off an edge wraps to the
    // opposite edge and carries the step one level up; a carry past depth 1 fails. For example,
    // going west from 5,4 at depth 2 turns 4 into 6 and the 5 into 4, giving 4,6.
    if (n <= 0)
        return false;
    int32_t& q = path[n - 1];
    if (q < 1 || q > 9)
        return false;
    switch (direction) {
    case 4:
        if (q == 1 || q == 4 || q == 7) {
            q += 2;
            return moveStraight(path, n - 1, 4);
        }
        q -= 1;
        return true;
    case 6:
        if (q == 3 || q == 6 || q == 9) {
            q -= 2;
            return moveStraight(path, n - 1, 6);
        }
        q += 1;
        return true;
    case 8:
        if (q >= 7) {
            q -= 6;
            return moveStraight(path, n - 1, 8);
        }
        q += 3;
        return true;
    case 2:
        if (q <= 3) {
            q += 6;
            return moveStraight(path, n - 1, 2);
        }
        q -= 3;
        return true;
    default:
        return true;
    }
}

}  // namespace

bool moveSectorPath(SectorPath& path, int32_t depth, int direction)
{
    if (depth <= 0 || depth > SECTOR_PATH_DEPTH)
        return false;
    switch (direction) {
    case 1:
        // A diagonal is two straight steps, and the path keeps the first even when the second
        // fails.
        return moveStraight(path, depth, 2) && moveStraight(path, depth, 4);
    case 7:
        return moveStraight(path, depth, 8) && moveStraight(path, depth, 4);
    case 9:
        return moveStraight(path, depth, 8) && moveStraight(path, depth, 6);
    case 3:
        return moveStraight(path, depth, 6) && moveStraight(path, depth, 2);
    case 2:
    case 4:
    case 6:
    case 8:
        return moveStraight(path, depth, direction);
    default:
        return true;
    }
}

int mouseCell(int x, int y)
{
    // Splits the view into a three-by-three grid at the two thresholds. Since y grows downward,
    // the top row gives 7 to 9: a press left of and above both thresholds gives 4 + 3 = 7.
    int cell = x < MOUSE_CELL_LOW ? 4 : (x > MOUSE_CELL_HIGH ? 6 : 5);
    if (y < MOUSE_CELL_LOW)
        cell += 3;
    else if (y > MOUSE_CELL_HIGH)
        cell -= 3;
    return cell;
}

void setShipUpdateSender(ShipUpdateSender sender) { g_shipUpdateSender = sender; }
void setAlienContactHandler(AlienContactHandler handler) { g_alienContactHandler = handler; }

void Navigator::update()
{
    const double dt = static_cast<double>(static_cast<float>(getFrameTime()));

    if (g_zoomDepth == MAX_ZOOM_DEPTH && g_cursorSelected && g_viewWidth == g_targetViewWidth) {
        const Vec2 s = g_cursorStar.position();
        if (g_cursorPosition != s) {
            const Vec2 d = s - g_cursorPosition;
            // A star more than CURSOR_JUMP_WIDTHS view widths away is jumped to. A nearer one
            // keeps the fraction f of the remaining offset; as f depends on dt, the glide takes
            // the same time at any frame rate.
            if (d.length() > CURSOR_JUMP_WIDTHS * g_viewWidth) {
                g_cursorPosition = s;
            } else {
                const float f = static_cast<float>(std::pow(CURSOR_EASE_BASE, -dt / CAMERA_EASE_MS));
                g_cursorPosition = s - d * f;
            }
        }
    }

    if (!g_viewChanged)
        return;

    const float target = g_targetViewWidth;
    float width = g_viewWidth;
    const Vec2 dc = g_targetViewCentre - g_viewCentre;

    if (target != width && std::fabs(1.0 - static_cast<double>(target) / width) < ZOOM_SNAP_TOLERANCE) {
        width = target;
        g_viewWidth = width;
    }

    const double ratio = static_cast<double>(target) / width;
    // The view counts as settled once the width ratio lies inside the band and the centre is
    // within 1/SETTLE_CENTRE_FRACTION of a width. It then snaps to its targets and stops
    // animating. At the deepest level it also links the cursor to the star linkVisibleStars gives,
    // or drops the selection when there is none.
    if (ratio > SETTLE_RATIO_LOW && ratio < SETTLE_RATIO_HIGH && dc.length() < width / SETTLE_CENTRE_FRACTION) {
        g_viewChanged = false;
        g_viewCentre = g_targetViewCentre;
        g_viewWidth = g_targetViewWidth;
        if (g_zoomDepth == MAX_ZOOM_DEPTH) {
            const Star c = Galaxy::linkVisibleStars(g_cursorSelected ? g_cursorStar.position() : g_targetViewCentre);
            if (!c.isNull()) {
                g_cursorStar = c;
                g_cursorSelected = true;
            } else {
                g_cursorSelected = false;
            }
        }
        return;
    }

    if (width < target) {
        // The width moves geometrically by the ratio raised to dt / CAMERA_EASE_MS, clamped at the
        // target, so a frame as long as CAMERA_EASE_MS would reach it in one step.
        double next = width * std::pow(static_cast<double>(target) / width, dt / CAMERA_EASE_MS);
        g_viewWidth = static_cast<float>(next > target ? target : next);
    } else if (width > target) {
        double next = width / std::pow(static_cast<double>(width) / target, dt / CAMERA_EASE_MS);
        g_viewWidth = static_cast<float>(next < target ? target : next);
    }

    const float f = static_cast<float>(std::pow(PAN_EASE_BASE, -dt / CAMERA_EASE_MS));
    g_viewCentre = (g_viewCentre - g_targetViewCentre) * f + g_targetViewCentre;
}

void Navigator::handleMouse(InputState input)
{
    const int action = input.mouseAction();
    if (action == MOUSE_NONE)
        return;
    if (action == MOUSE_RIGHT_CLICK || action == MOUSE_WHEEL_DOWN) {
        zoomOut();
        return;
    }
    if (action != MOUSE_LEFT_CLICK && action != MOUSE_WHEEL_UP)
        return;
    if (input.dragDirection() == DRAG_NONE) {
        if (g_zoomDepth == MAX_ZOOM_DEPTH)
            pickStar(input.pressX(), input.pressY());
        else
            zoomIn(mouseCell(input.pressX(), input.pressY()), false);
    } else if (!Navigator::isZooming()) {
        pan(input.dragDirection());
    }
}

void Navigator::handleKey(InputState input)
{
    const int key = input.keyAction();
    if (key == INPUT_ZOOM_OUT) {
        zoomOut();
    } else if (key == INPUT_HOME) {
        centreOnOwnShip();
    } else if (key == INPUT_SELECT) {
        if (g_zoomDepth == MAX_ZOOM_DEPTH && !Navigator::isMoving() && !Galaxy::visibleStars().empty())
            travelOrContact();
    } else if (isPadDigit(key)) {
        // Without Ctrl, a pad digit moves the cursor at the deepest level or zooms into that cell
        // above it. With Ctrl it pans, except 5, which has no direction.
        if (!input.ctrlHeld()) {
            if (g_zoomDepth == MAX_ZOOM_DEPTH)
                moveCursor(key);
            else
                zoomIn(key, true);
        } else if (key != INPUT_PAD_5) {
            pan(key);
        }
    }
}
