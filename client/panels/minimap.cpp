/*
 * Maintains the minimap panel as a persistent composed surface built from three stored layers: a
 * base with the picture, the stars and the title, and the clue overlay's region and outline
 * layers. draw rebuilds everything only when the navigator reports changed clues. Otherwise it
 * restores just the rectangles under last frame's markers from the layers, then draws ship
 * markers, the reticle, the prize marker and the two text boxes, and blits the result to the
 * screen. The marker rectangles recorded in one frame are the ones restored in the next, so the
 * order inside draw matters.
 */
#include "client/panels/minimap.h"

#include <algorithm>

#include "SDL_gfxPrimitives.h"
#include "SDL_image.h"
#include "client/fonts.h"
#include "client/panels/clue_overlay.h"
#include "client/screen.h"
#include "client/views/galaxy_view.h"
#include "client/views/transform.h"
#include "world/galaxy.h"
#include "world/navigation.h"
#include "world/player.h"
#include "world/players.h"
#include "world/prize.h"
#include "world/util/clock.h"
#include "world/util/log.h"

const char* const MINIMAP_IMAGE_PATH = "./Sheets/Galaxy160.jpg";

namespace {

// The fill used to clear a text box before its new text is painted.
const uint32_t TRANSPARENT_COLOUR = 0x000000ff;
// The minimap shows the galaxy at a third of the 480-pixel picture's scale.
const int MINIMAP_REDUCTION = 3;
// Picture pixels outside 1..479 on either axis count as off the minimap.
const int PICTURE_PIXEL_MIN = 1;
const int PICTURE_PIXEL_MAX = 479;
const char* const BOX_FONT = "9x15B.fnt";

// The composed minimap that is blitted to the screen each frame.
SDL_Surface* g_minimapSurface = nullptr;
// The picture, border, star dots and title, kept so that any area can be restored without
// redrawing stars.
SDL_Surface* g_minimapBase = nullptr;
SDL_Surface* g_minimapImage = nullptr;
// Colour-keyed layers filled by the clue overlay; the region layer is also alpha-blended.
SDL_Surface* g_minimapRegionLayer = nullptr;
SDL_Surface* g_minimapOutlineLayer = nullptr;
// Small reusable surfaces, each repainted before every blit of its marker.
SDL_Surface* g_minimapReticleSurface = nullptr;
SDL_Surface* g_minimapPrizeMarkerSurface = nullptr;
SDL_Surface* g_minimapPlayerMarkerSurface = nullptr;
SDL_Surface* g_minimapClockSurface = nullptr;
SDL_Surface* g_minimapFpsSurface = nullptr;

const SDL_Rect MARKER_START_RECT = {0, 0, MARKER_SIZE, MARKER_SIZE};
SDL_Rect g_minimapRect = {MINIMAP_SCREEN_X, MINIMAP_SCREEN_Y, MINIMAP_SIZE, MINIMAP_SIZE};
SDL_Rect g_minimapReticleRect = MARKER_START_RECT;
SDL_Rect g_minimapPrizeMarkerRect = MARKER_START_RECT;
SDL_Rect g_minimapClockRect = {115, 145, 45, 15};
SDL_Rect g_minimapFpsRect = {3, 145, 45, 15};
// Ship-marker rectangles from the last call to drawPlayerMarkers, restored before the next frame's
// markers are drawn.
std::vector<SDL_Rect> g_minimapDirtyRects;
// The texts the two box surfaces hold, so that a box is painted only when its text
// changes (empty: not painted yet).
std::string g_minimapClockText;
std::string g_minimapFpsText;

SDL_Surface* makeSurface(int w, int h, bool colourKey)
{
    // Colour key 0 makes black pixels transparent when the surface is blitted.
    SDL_Surface* s = createSurface16(w, h, SDL_HWSURFACE);
    if (s && colourKey)
        SDL_SetColorKey(s, SDL_SRCCOLORKEY, 0);
    return s;
}

// Blits a marker with its centre on the minimap pixel of a galaxy point, clipped to
// the minimap, and gives back the rectangle it covered; false when the point is not
// shown (nothing is touched then).
bool blitMarker(SDL_Surface* marker, const Vec2& position, SDL_Rect& covered)
{
    int x = 0, y = 0;
    // The point is tested before the marker is placed, so an off-picture position leaves covered
    // untouched.
    if (!marker || !g_minimapSurface || !minimapPixel(position, x, y))
        return false;
    SDL_Rect where = {static_cast<Sint16>(x - MARKER_CENTRE), static_cast<Sint16>(y - MARKER_CENTRE), 0, 0};
    SDL_BlitSurface(marker, nullptr, g_minimapSurface, &where);
    covered = where;  // as clipped by the blit
    return true;
}

// Puts the composed picture back under a rectangle: base, then the excluded region
// blended over it, then the outline, exactly as a full rebuild lays them.
void restore(const SDL_Rect& area)
{
    // The layers are blitted in the same order as a full rebuild, so the restored area matches; a
    // layer that failed to create is skipped.
    for (SDL_Surface* layer : {g_minimapBase, g_minimapRegionLayer, g_minimapOutlineLayer}) {
        if (!layer)
            continue;
        // Fresh copies for each layer, because the blit may clip and rewrite the rectangles it is
        // given.
        SDL_Rect from = area;
        SDL_Rect to = area;
        SDL_BlitSurface(layer, &from, g_minimapSurface, &to);
    }
}

// Paints the text into the box when it differs from the one the box holds, and blits
// the box; the built-in font is current afterwards either way.
void drawBox(SDL_Surface* box, const SDL_Rect& where, const std::string& text, std::string& held)
{
    if (!box || !g_minimapSurface)
        return;
    // An empty text is repainted on every call; otherwise the box is repainted only when its text
    // changes, and the text is remembered.
    if (text.empty() || text != held) {
        boxColor(box, 0, 0, MINIMAP_BOX_WIDTH + 1, MINIMAP_BOX_HEIGHT + 1, TRANSPARENT_COLOUR);
        FontManager::setBitmapFont(BOX_FONT);
        stringColor(box, 0, 0, text.c_str(), MINIMAP_TEXT_COLOUR);
        held = text;
    }
    // The default font is restored whether or not the box was repainted, so later text elsewhere
    // is drawn with it.
    FontManager::setBitmapFont(DEFAULT_BITMAP_FONT);
    SDL_Rect to = where;
    SDL_BlitSurface(box, nullptr, g_minimapSurface, &to);
}

// The last two characters of the padding followed by the number.
std::string twoCharacters(const std::string& padding, int value)
{
    // Takes the last two characters: padding "00" and 7 give "007" and then "07"; 123 gives
    // "00123" and then "23".
    const std::string text = padding + std::to_string(value);
    return text.substr(text.size() - 2);
}

}  // namespace

bool minimapPixel(const Vec2& point, int& x, int& y)
{
    int px = 0, py = 0;
    // Maps the point onto a picture of the whole galaxy at FULL_VIEW_WIDTH, then divides by three:
    // picture pixel 240 becomes minimap pixel 80, and 479 becomes 159.
    point.toScreen(px, py, FULL_VIEW_WIDTH);
    if (px < PICTURE_PIXEL_MIN || px > PICTURE_PIXEL_MAX || py < PICTURE_PIXEL_MIN || py > PICTURE_PIXEL_MAX)
        return false;
    x = px / MINIMAP_REDUCTION;
    y = py / MINIMAP_REDUCTION;
    return true;
}

std::string minimapClockText(int playSeconds)
{
    // 425 seconds gives m = 7 and s = 5, so the text is "07:05".
    const int s = playSeconds % 60;
    const int m = playSeconds / 60;
    if (m <= 99)
        return twoCharacters("00", m) + ":" + twoCharacters("00", s);
    // Past 99 minutes: 6000 seconds gives m = 100, so 1 hour padded with spaces and 40 minutes, "
    // 1h40".
    return twoCharacters("  ", m / 60) + "h" + twoCharacters("00", m % 60);
}

std::string minimapFpsText(int fps) { return std::to_string(fps) + "fps"; }

Minimap::Minimap()
{
    // The composed surface and the base are opaque; the two clue layers and the three markers use
    // colour key 0.
    g_minimapSurface = makeSurface(MINIMAP_SIZE, MINIMAP_SIZE, false);
    g_minimapBase = makeSurface(MINIMAP_SIZE, MINIMAP_SIZE, false);
    g_minimapRegionLayer = makeSurface(MINIMAP_SIZE, MINIMAP_SIZE, true);
    // The region layer is blended at MINIMAP_REGION_ALPHA wherever it is blitted, in a rebuild or
    // a restore.
    if (g_minimapRegionLayer)
        SDL_SetAlpha(g_minimapRegionLayer, SDL_SRCALPHA, MINIMAP_REGION_ALPHA);
    g_minimapOutlineLayer = makeSurface(MINIMAP_SIZE, MINIMAP_SIZE, true);
    g_minimapReticleSurface = makeSurface(MARKER_SIZE, MARKER_SIZE, true);
    g_minimapPrizeMarkerSurface = makeSurface(MARKER_SIZE, MARKER_SIZE, true);
    g_minimapPlayerMarkerSurface = makeSurface(MARKER_SIZE, MARKER_SIZE, true);
    g_minimapClockSurface = makeSurface(MINIMAP_BOX_WIDTH, MINIMAP_BOX_HEIGHT, false);
    g_minimapFpsSurface = makeSurface(MINIMAP_BOX_WIDTH, MINIMAP_BOX_HEIGHT, false);
    // Clears both clue layers to the colour key, so they show nothing until the clue overlay
    // paints them.
    for (SDL_Surface* layer : {g_minimapRegionLayer, g_minimapOutlineLayer})
        if (layer)
            SDL_FillRect(layer, nullptr, 0);

    // The rectangles, the dirty list and the remembered texts are reset, so a minimap built again
    // starts like the first one.
    g_minimapRect = {MINIMAP_SCREEN_X, MINIMAP_SCREEN_Y, MINIMAP_SIZE, MINIMAP_SIZE};
    g_minimapReticleRect = MARKER_START_RECT;
    g_minimapPrizeMarkerRect = MARKER_START_RECT;
    g_minimapClockRect = {115, 145, 45, 15};
    g_minimapFpsRect = {3, 145, 45, 15};
    g_minimapDirtyRects.clear();
    g_minimapClockText.clear();
    g_minimapFpsText.clear();

    // When the picture fails to load, the failure is logged and the base is built on black.
    SDL_Surface* loaded = IMG_Load(MINIMAP_IMAGE_PATH);
    if (loaded) {
        // The loaded image is converted to the 5-6-5 format before the loaded copy is freed.
        g_minimapImage = convertTo565(loaded);
        SDL_FreeSurface(loaded);
    } else {
        logLine(std::string("Unable to load ") + MINIMAP_IMAGE_PATH + ": " + IMG_GetError());
    }
    // Reads the galaxy's stars, so the level-0 stars must exist before construction.
    redrawBase();
}

Minimap::~Minimap()
{
    // Frees every surface and nulls its pointer, so the accessors and draw see no minimap
    // afterwards.
    for (SDL_Surface** s : {&g_minimapSurface, &g_minimapBase, &g_minimapImage, &g_minimapRegionLayer,
                            &g_minimapOutlineLayer, &g_minimapReticleSurface, &g_minimapPrizeMarkerSurface,
                            &g_minimapPlayerMarkerSurface, &g_minimapClockSurface, &g_minimapFpsSurface}) {
        if (*s)
            SDL_FreeSurface(*s);
        *s = nullptr;
    }
    g_minimapDirtyRects.clear();
    g_minimapClockText.clear();
    g_minimapFpsText.clear();
}

SDL_Surface* Minimap::regionLayer() { return g_minimapRegionLayer; }
SDL_Surface* Minimap::outlineLayer() { return g_minimapOutlineLayer; }
SDL_Surface* Minimap::surface() { return g_minimapSurface; }
const std::vector<SDL_Rect>& Minimap::dirtyRects() { return g_minimapDirtyRects; }

void Minimap::redrawBase()
{
    if (!g_minimapBase || !g_minimapSurface)
        return;
    // Clears to black, so the area stays black wherever the picture is missing or smaller than the
    // panel.
    SDL_FillRect(g_minimapBase, nullptr, 0);
    if (g_minimapImage) {
        SDL_Rect at = {0, 0, 0, 0};
        SDL_BlitSurface(g_minimapImage, nullptr, g_minimapBase, &at);
    }
    rectangleColor(g_minimapBase, 0, 0, MINIMAP_SIZE - 1, MINIMAP_SIZE - 1, MINIMAP_BORDER_COLOUR);
    const std::vector<Star>* stars = Galaxy::stars();
    if (stars) {
        // Draws at most LEVEL0_STAR_COUNT stars, fewer if the list is shorter.
        const int count = std::min<int>(LEVEL0_STAR_COUNT, static_cast<int>(stars->size()));
        // Iterates backwards, so lower-indexed stars are drawn last and end up on top where dots
        // overlap.
        for (int i = count - 1; i >= 0; --i) {
            const Star& star = (*stars)[i];
            int x = 0, y = 0;
            if (!minimapPixel(star.position(), x, y))
                continue;
            const uint32_t colour = star.colour(0);
            // Keeps the colour but only the low bits of its alpha, so each dot blends faintly onto
            // the picture.
            const uint32_t faint = (colour & 0xffffff00u) | (colour & MINIMAP_STAR_ALPHA_MASK);
            // A star's depth-0 dot radius is divided by three like the positions: a radius of 5
            // draws a 1-pixel dot.
            filledCircleColor(g_minimapBase, static_cast<Sint16>(x), static_cast<Sint16>(y),
                              static_cast<Sint16>(star.dotRadius(0) / MINIMAP_REDUCTION), faint);
        }
    }
    FontManager::setBitmapFont(DEFAULT_BITMAP_FONT);
    stringColor(g_minimapBase, MINIMAP_TITLE_X, MINIMAP_TITLE_Y, "Minimap", MINIMAP_TEXT_COLOUR);
    SDL_Rect at = {0, 0, 0, 0};
    SDL_BlitSurface(g_minimapBase, nullptr, g_minimapSurface, &at);
}

void Minimap::draw()
{
    if (!g_minimapSurface)
        return;
    // When the clues changed: rebuild the base, ask the clue overlay to update its layers, then
    // lay both layers over the base, covering every old marker.
    if (Navigator::cluesChanged()) {
        redrawBase();
        ClueOverlay::update(true);
        for (SDL_Surface* layer : {g_minimapRegionLayer, g_minimapOutlineLayer}) {
            SDL_Rect at = {0, 0, 0, 0};
            if (layer)
                SDL_BlitSurface(layer, nullptr, g_minimapSurface, &at);
        }
    } else {
        // Restores the rectangles recorded last frame; drawPlayerMarkers clears that list, so the
        // restore must come before it.
        for (const SDL_Rect& r : g_minimapDirtyRects)
            restore(r);
        restore(g_minimapReticleRect);
        restore(g_minimapPrizeMarkerRect);
    }
    // The markers are drawn after all restores, so none is erased in the same frame.
    drawPlayerMarkers();
    drawCursorReticle();
    if (isPrizeFound())
        drawPrizeMarker();
    drawClockBox();
    drawFpsBox();
    SDL_Surface* screen = Screen::surface();
    if (screen) {
        SDL_Rect to = g_minimapRect;
        SDL_BlitSurface(g_minimapSurface, nullptr, screen, &to);
    }
}

void Minimap::drawPlayerMarkers()
{
    // Starts the frame's list of covered rectangles afresh; remote ships are drawn first and the
    // local ship last, on top.
    g_minimapDirtyRects.clear();
    for (const auto& entry : remotePlayers())
        drawPlayerMarker(entry.second);
    if (Player* local = localPlayer())
        drawPlayerMarker(*local);
}

void Minimap::drawPlayerMarker(const Player& player)
{
    SDL_Surface* marker = g_minimapPlayerMarkerSurface;
    int x = 0, y = 0;
    // Ships off the picture get no marker and no rectangle.
    if (!marker || !minimapPixel(player.position(), x, y))
        return;
    // One marker surface is shared by all ships, so it is repainted in the ship's colour right
    // before each blit.
    paintShipMarker(marker, player.colour(), markerPhase(currentTicks()));
    SDL_Rect covered;
    if (blitMarker(marker, player.position(), covered))
        g_minimapDirtyRects.push_back(covered);
}

void Minimap::drawCursorReticle()
{
    SDL_Surface* marker = g_minimapReticleSurface;
    int x = 0, y = 0;
    if (!marker || !minimapPixel(Navigator::viewCentre(), x, y))
        return;
    paintCursorMarker(marker, markerPhase(currentTicks()));
    // The reticle's covered rectangle replaces last frame's; when the view centre is off the
    // picture the old rectangle stays and is restored again next frame.
    blitMarker(marker, Navigator::viewCentre(), g_minimapReticleRect);
}

void Minimap::drawPrizeMarker()
{
    SDL_Surface* marker = g_minimapPrizeMarkerSurface;
    // The prize star's marker is drawn only once isPrizeFound is true.
    const Vec2 prize = getPrizeStar().position();
    int x = 0, y = 0;
    if (!marker || !minimapPixel(prize, x, y))
        return;
    paintPrizeMarker(marker, markerPhase(currentTicks()));
    blitMarker(marker, prize, g_minimapPrizeMarkerRect);
}

void Minimap::drawClockBox()
{
    // The clock box is repainted only when the formatted play time changes.
    drawBox(g_minimapClockSurface, g_minimapClockRect, minimapClockText(getPlaySeconds()), g_minimapClockText);
}

void Minimap::drawFpsBox() { drawBox(g_minimapFpsSurface, g_minimapFpsRect, minimapFpsText(getFps()), g_minimapFpsText); }
