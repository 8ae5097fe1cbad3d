/*
 * Draws the local player's radar over the galaxy view on its own colour-keyed, alpha-blended
 * surface. scan works out everything for the frame: whether the radar shows, its aim and
 * half-width, whether it sweeps or pulses, and which visible artifact and alien stars it detects.
 * draw uses that result to paint a wedge or an expanding ring around the ship, and level-gated
 * marks and ripples at each detected star. It plays a sound for each kind of find. While painting
 * it grows a DrawnArea, and only that rectangle is blitted, which gives the same screen as
 * blitting the whole transparent surface.
 */
#include "client/panels/radar.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "SDL_gfxPrimitives.h"
#include "client/fonts.h"
#include "client/screen.h"
#include "client/sound.h"
#include "client/views/transform.h"
#include "world/artifact.h"
#include "world/galaxy.h"
#include "world/navigation.h"
#include "world/player.h"
#include "world/util/clock.h"
#include "world/util/vec2.h"

namespace {

// pi as the wedge's half-width is worked out with it.
const float RADAR_PI_F = 3.1415927f;
// Double-precision constants for angular arithmetic, separate from the float pi used for the
// half-width.
const double TWO_PI = TWO_PI_F;
const double PI = TWO_PI / 2.0;
const char* const RADAR_FONT = "10x20.fnt";
// The ripple cycles every 800 ms in four 200 ms phases, each drawing one row of RIPPLE_RADII.
const int RIPPLE_PERIOD_MS = 800;
const int RIPPLE_STEP_MS = 200;
// Radii of the ripple arcs drawn in each of the four phases.
const int RIPPLE_RADII[4][3] = {{3, 6, 9}, {6, 9, 12}, {3, 9, 12}, {3, 6, 12}};
// Indexed by rarity and by race after boundedIndex clamps them to 0..2.
const char* const RARITY_MARKS[3] = {"$", "$$", "$$$"};
const char* const RACE_LETTERS[3] = {"A", "I", "F"};
// Levels from which each marker shows.
const int32_t ARTIFACT_RARITY_LEVEL = 8;
const int32_t ARTIFACT_RACE_LEVEL = 7;
const int32_t ALIEN_RACE_LEVEL = 6;
const int32_t ARTIFACT_RIPPLE_LEVEL = 5;
const int32_t ALIEN_RIPPLE_LEVEL = 4;
// From this level, at the star level every visible artifact and alien star is detected, whatever
// the aim.
const int32_t DETECT_ALL_LEVEL = 9;
// Everything a marker draws lies within these offsets of its star's pixel: the race
// letter 20 pixels up and left, the rarity mark up to 40 pixels right, the alien
// letter 20 pixels down; the ripples reach 12 pixels.
const int MARK_REACH_LEFT = 21;
const int MARK_REACH_UP = 21;
const int MARK_REACH_RIGHT = 41;
const int MARK_REACH_DOWN = 21;
// Slack around the wedge's corners for the library's rounding.
const int WEDGE_SLACK = 2;

// The smallest rectangle holding everything a frame drew, so that only it is
// blended onto the screen.
class DrawnArea {
public:
    // Grows the box to include the rectangle; inverted starting bounds make the first add set it
    // exactly.
    void add(int x0, int y0, int x1, int y1)
    {
        m_x0 = std::min(m_x0, x0);
        m_y0 = std::min(m_y0, y0);
        m_x1 = std::max(m_x1, x1);
        m_y1 = std::max(m_y1, y1);
    }
    // Clipped to the surface; empty when nothing was drawn on it.
    SDL_Rect rect() const
    {
        // Clipped to the surface; a box that was never added to, or that lies wholly outside,
        // gives an empty rectangle.
        const int x0 = std::max(m_x0, 0), y0 = std::max(m_y0, 0);
        const int x1 = std::min(m_x1, RADAR_SIZE - 1), y1 = std::min(m_y1, RADAR_SIZE - 1);
        if (x1 < x0 || y1 < y0)
            return SDL_Rect{0, 0, 0, 0};
        return SDL_Rect{static_cast<Sint16>(x0), static_cast<Sint16>(y0), static_cast<Uint16>(x1 - x0 + 1),
                        static_cast<Uint16>(y1 - y0 + 1)};
    }

private:
    int m_x0 = RADAR_SIZE;
    int m_y0 = RADAR_SIZE;
    int m_x1 = -1;
    int m_y1 = -1;
};

// The pie's bounding box: its centre, both ends of its arc and every axis point the
// arc passes.
void addWedge(DrawnArea& area, int cx, int cy, int fromDegrees, int toDegrees)
{
    // Adds the point on the wedge's arc at the given angle, padded by WEDGE_SLACK.
    auto addAt = [&](double degrees) {
        const double a = degrees * PI / 180.0;
        const int x = cx + static_cast<int>(std::lround(RADAR_WEDGE_RADIUS * std::cos(a)));
        const int y = cy + static_cast<int>(std::lround(RADAR_WEDGE_RADIUS * std::sin(a)));
        area.add(x - WEDGE_SLACK, y - WEDGE_SLACK, x + WEDGE_SLACK, y + WEDGE_SLACK);
    };
    area.add(cx - WEDGE_SLACK, cy - WEDGE_SLACK, cx + WEDGE_SLACK, cy + WEDGE_SLACK);
    addAt(fromDegrees);
    addAt(toDegrees);
    // The first multiple of 90 at or after the start angle; each axis crossing up to the end is an
    // extreme of the arc. From -20 to 40, only 0 is added.
    const int firstAxis = static_cast<int>(std::ceil(fromDegrees / 90.0)) * 90;
    for (int axis = firstAxis; axis <= toDegrees; axis += 90)
        addAt(axis);
}

// Limits a coordinate to the 16-bit range the drawing calls take.
Sint16 clamp16(int v) { return static_cast<Sint16>(std::max(-32768, std::min(32767, v))); }

// Maps a star's offset from the view centre to a radar pixel; stars more than one radar size
// beyond any edge are skipped.
bool starPixel(const Star& star, int& x, int& y)
{
    (star.position() - Navigator::viewCentre()).toScreen(x, y, Navigator::viewWidth());
    // A visible star lies in the view; anything else stays out of the drawing.
    return x > -RADAR_SIZE && x < 2 * RADAR_SIZE && y > -RADAR_SIZE && y < 2 * RADAR_SIZE;
}

void drawText(SDL_Surface* s, int x, int y, const char* text, uint32_t colour)
{
    stringColor(s, clamp16(x), clamp16(y), text, colour);
}

void drawRipples(SDL_Surface* s, int x, int y)
{
    // Picks the ripple phase from the clock: 1250 ms gives 450 % 800 / 200 = phase 2, radii 3, 9
    // and 12.
    const int phase = static_cast<int>(currentTicks() % RIPPLE_PERIOD_MS) / RIPPLE_STEP_MS;
    for (int radius : RIPPLE_RADII[phase]) {
        const Sint16 r = static_cast<Sint16>(radius);
        // Two opposite arcs per radius, 135 to 225 degrees and 315 to 45 degrees, not a full
        // circle.
        arcColor(s, clamp16(x), clamp16(y), r, 135, 225, RADAR_RIPPLE_COLOUR);
        arcColor(s, clamp16(x), clamp16(y), r, 315, 45, RADAR_RIPPLE_COLOUR);
    }
}

// Clamps any race or rarity to 0..2 so the three-entry tables are never read out of range.
int boundedIndex(int v) { return std::max(0, std::min(2, v)); }

}  // namespace

double angularDistance(float a, float b)
{
    // The smaller angle between two headings: 0.1 and 6.2 differ by 6.1, which is more than pi, so
    // the result is 2 pi - 6.1, about 0.18.
    const double d = std::fmod(std::fabs(static_cast<double>(a) - static_cast<double>(b)), TWO_PI);
    return d > PI ? TWO_PI - d : d;
}

Radar::Radar()
    : m_surface(createSurface16(RADAR_SIZE, RADAR_SIZE, SDL_HWSURFACE)), m_destination{0, 0, RADAR_SIZE, RADAR_SIZE}
{
    if (!m_surface)
        return;
    // Colour key 0 makes the cleared background transparent, and the surface alpha blends every
    // drawn pixel at RADAR_ALPHA.
    SDL_SetColorKey(m_surface, SDL_SRCCOLORKEY, 0);
    SDL_SetAlpha(m_surface, SDL_SRCALPHA, RADAR_ALPHA);
}

Radar::~Radar()
{
    if (m_surface)
        SDL_FreeSurface(m_surface);
}

RadarScan Radar::scan()
{
    RadarScan result;
    const Player* player = localPlayer();
    if (!player)
        return result;
    const int32_t level = player->radarLevel();
    const bool atStars = Navigator::settledAtStars();
    const bool atDepth6 = Navigator::settledAtDepth6();
    // The radar shows only when settled at the star level, or settled at depth 6 with at least
    // RADAR_TOP_LEVEL.
    if (!atStars && !(atDepth6 && level >= RADAR_TOP_LEVEL))
        return result;
    result.level = level;
    result.atDepth6 = atDepth6;
    // Levels up to RADAR_WIDE_LEVELS get the wide half-width except at depth 6; the rest get the
    // narrow one.
    result.halfWidthDegrees = (level <= RADAR_WIDE_LEVELS && !atDepth6) ? RADAR_WIDE_HALF_WIDTH : RADAR_NARROW_HALF_WIDTH;
    // Degrees to radians: 30 degrees gives about 0.5236.
    result.halfWidth = static_cast<float>(result.halfWidthDegrees) / 360.0f * 2.0f * RADAR_PI_F;

    const Vec2 ship = player->position();
    (ship - Navigator::viewCentre()).toScreen(result.shipX, result.shipY, Navigator::viewWidth());
    // A ship pixel outside 0..RADAR_SIZE ends the scan before shown is set and before any star is
    // checked.
    if (result.shipX < 0 || result.shipX > RADAR_SIZE || result.shipY < 0 || result.shipY > RADAR_SIZE)
        return result;
    result.shown = true;

    const Vec2 toCursor = Navigator::cursorPosition() - ship;
    // Sweeps at level 1, at depth 6, or at wedge levels when the cursor is within
    // RADAR_MIN_DISTANCE of the ship, where the cursor gives no usable direction.
    result.sweeping = level == 1 || (level <= RADAR_LAST_WEDGE_LEVEL && toCursor.length() < RADAR_MIN_DISTANCE) ||
                      atDepth6;
    if (result.sweeping) {
        // Counts down through each sweep period, so the aim falls from 2 pi toward 0 and then
        // jumps back.
        const uint32_t left = RADAR_SWEEP_MS - currentTicks() % RADAR_SWEEP_MS;
        result.aim = static_cast<float>(static_cast<double>(left) * TWO_PI / RADAR_SWEEP_MS);
    } else {
        result.aim = toCursor.angle();
    }
    // Truncated toward zero: an aim of 1.0 radian gives 57 degrees.
    result.aimDegrees = static_cast<int>(std::trunc(static_cast<double>(result.aim) * 180.0 / PI));
    // Levels above RADAR_LAST_WEDGE_LEVEL pulse a ring instead of drawing a wedge, except at depth
    // 6.
    result.pulse = !(level <= RADAR_LAST_WEDGE_LEVEL || atDepth6);

    const bool detectAll = atStars && level >= DETECT_ALL_LEVEL;
    auto detected = [&](const Star& star) {
        const Vec2 d = star.position() - ship;
        // Otherwise a star must lie within the half-width of the aim and farther than
        // RADAR_MIN_DISTANCE, which leaves out a star the ship sits on.
        return detectAll || (angularDistance(result.aim, d.angle()) <= result.halfWidth && d.length() > RADAR_MIN_DISTANCE);
    };
    for (const Star& star : Galaxy::visibleArtifactStars())
        if (detected(star))
            result.artifactStars.push_back(star);
    for (const Star& star : Galaxy::visibleAlienStars())
        if (detected(star))
            result.alienStars.push_back(star);
    result.artifactDetected = !result.artifactStars.empty();
    result.alienDetected = !result.alienStars.empty();
    // The wedge colour shows what was found: both kinds, artifacts only or aliens only; with no
    // find it keeps the scan's default.
    if (result.artifactDetected && result.alienDetected)
        result.wedgeColour = RADAR_BOTH_COLOUR;
    else if (result.artifactDetected)
        result.wedgeColour = RADAR_ARTIFACT_COLOUR;
    else if (result.alienDetected)
        result.wedgeColour = RADAR_ALIEN_COLOUR;
    return result;
}

void Radar::draw()
{
    const RadarScan found = scan();
    if (!found.shown || !m_surface)
        return;
    // Filling with the colour key makes last frame's drawing transparent.
    SDL_FillRect(m_surface, nullptr, 0);
    FontManager::setBitmapFont(RADAR_FONT);
    // A sound plays for each kind of find on every frame that detects it.
    if (found.artifactDetected)
        SoundManager::playSound(SOUND_RADAR_ARTIFACT);
    if (found.alienDetected)
        SoundManager::playSound(SOUND_RADAR_ALIEN);

    DrawnArea area;
    const int sx = found.shipX, sy = found.shipY;
    if (!found.pulse) {
        // The wedge spans the aim plus 1, widened by the half-width each way: an aim of 57 with a
        // half-width of 30 gives 28 to 88 degrees.
        const int from = found.aimDegrees + 1 - found.halfWidthDegrees;
        const int to = found.aimDegrees + 1 + found.halfWidthDegrees;
        filledPieColor(m_surface, static_cast<Sint16>(sx), static_cast<Sint16>(sy), RADAR_WEDGE_RADIUS,
                       static_cast<Sint16>(from), static_cast<Sint16>(to), found.wedgeColour);
        addWedge(area, sx, sy, from, to);
    } else {
        // The ring's radius grows 4 pixels every 5 ms and wraps at RADAR_PULSE_PERIOD_PIXELS.
        const uint32_t r = (4u * currentTicks() / 5u) % RADAR_PULSE_PERIOD_PIXELS;
        const Sint16 radius = static_cast<Sint16>(r);
        filledCircleColor(m_surface, static_cast<Sint16>(sx), static_cast<Sint16>(sy), radius, RADAR_NOTHING_COLOUR);
        // Once the radius passes the pulse width, the inside is painted over in
        // RADAR_CLEAR_COLOUR, leaving a band RADAR_PULSE_WIDTH wide in RADAR_NOTHING_COLOUR.
        if (r > static_cast<uint32_t>(RADAR_PULSE_WIDTH))
            filledCircleColor(m_surface, static_cast<Sint16>(sx), static_cast<Sint16>(sy),
                              static_cast<Sint16>(radius - RADAR_PULSE_WIDTH), RADAR_CLEAR_COLOUR);
        // One pixel of margin around the ring for the drawing's rounding.
        area.add(sx - radius - 1, sy - radius - 1, sx + radius + 1, sy + radius + 1);
    }

    for (const Star& star : found.artifactStars) {
        int x = 0, y = 0;
        if (!starPixel(star, x, y))
            continue;
        const Artifact artifact = star.artifact();
        // Higher levels add marks: ripples from level 5, the race letter from 7 and the rarity
        // mark from 8. Each star still adds its full mark reach to the drawn area.
        if (found.level >= ARTIFACT_RARITY_LEVEL)
            drawText(m_surface, x + 10, y - 20, RARITY_MARKS[boundedIndex(artifact.rarity())], RADAR_ARTIFACT_MARK_COLOUR);
        if (found.level >= ARTIFACT_RACE_LEVEL)
            drawText(m_surface, x - 20, y - 20, RACE_LETTERS[boundedIndex(artifact.race())], RADAR_ARTIFACT_MARK_COLOUR);
        if (found.level >= ARTIFACT_RIPPLE_LEVEL)
            drawRipples(m_surface, x, y);
        area.add(x - MARK_REACH_LEFT, y - MARK_REACH_UP, x + MARK_REACH_RIGHT, y + MARK_REACH_DOWN);
    }
    for (const Star& star : found.alienStars) {
        int x = 0, y = 0;
        if (!starPixel(star, x, y))
            continue;
        if (found.level >= ALIEN_RACE_LEVEL)
            drawText(m_surface, x + 10, y, RACE_LETTERS[boundedIndex(star.alienRace())], RADAR_ALIEN_MARK_COLOUR);
        if (found.level >= ALIEN_RIPPLE_LEVEL)
            drawRipples(m_surface, x, y);
        area.add(x - MARK_REACH_LEFT, y - MARK_REACH_UP, x + MARK_REACH_RIGHT, y + MARK_REACH_DOWN);
    }

    // Everything outside the drawn area is transparent: blending only the area gives
    // the same screen as blending the whole surface.
    SDL_Surface* screen = Screen::surface();
    // An empty area, with nothing on the surface, skips the blit.
    SDL_Rect drawn = area.rect();
    if (screen && drawn.w > 0 && drawn.h > 0) {
        SDL_Rect to = {static_cast<Sint16>(m_destination.x + drawn.x), static_cast<Sint16>(m_destination.y + drawn.y),
                       0, 0};
        SDL_BlitSurface(m_surface, &drawn, screen, &to);
    }
}
