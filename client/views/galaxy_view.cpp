#include "client/views/galaxy_view.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "SDL_gfxPrimitives.h"
#include "client/fonts.h"
#include "client/screen.h"
#include "client/views/image_batch.h"
#include "client/views/transform.h"
#include "world/galaxy.h"
#include "world/navigation.h"
#include "world/player.h"
#include "world/players.h"
#include "world/prize.h"
#include "world/util/clock.h"

const char* const GALAXY_IMAGE_PATHS[GALAXY_IMAGE_COUNT] = {
    "./Sheets/Galaxy480.jpg", "./Sheets/Galaxy1440.jpg", "./Sheets/Galaxy4320.jpg", "./Sheets/Galaxy12960s.jpg"};
const double GALAXY_IMAGE_SCALES[GALAXY_IMAGE_COUNT] = {480.0, 1440.0, 4320.0, 12960.0};

namespace {

const int LAST_GRID_LEVEL = 6;
const int GRID_MIN_PIXEL = 2;
const int GRID_MAX_PIXEL = 477;
// The digits appear once the left edge of the zoomed-into sector lies left of this.
const int GRID_DIGIT_MAX_LEFT = 119;
const int GRID_DIGIT_INSET = 10;
const int MARKER_MIN_PIXEL = 1;
const int MARKER_MAX_PIXEL = 479;
// A captain's name starts this far right of the ship marker's left edge, level with its
// top, and what runs past SHIP_MARKER_WIDTH is cut off.
const int NAME_LABEL_LEFT = 20;
const int NAME_LABEL_WIDTH = SHIP_MARKER_WIDTH - NAME_LABEL_LEFT;

// A captain's name drawn once, in the built-in font and the captain's colour, onto a
// colour-keyed picture of its own (black around the glyphs, as on a cleared marker),
// with the name and colour it shows.
struct NameLabel {
    std::string name;
    uint32_t colour = 0;
    SDL_Surface* picture = nullptr;
};

void freeLabel(NameLabel& label)
{
    if (label.picture)
        SDL_FreeSurface(label.picture);
    label.picture = nullptr;
}

// The name pictures of the captains on the map, so that a name's glyphs are drawn only
// when the name or its colour changes rather than in every frame: one for each other
// captain the registry knows (their labels are dropped as soon as they leave it) and
// one for the local player.
class NameLabels {
public:
    NameLabels() = default;
    NameLabels(const NameLabels&) = delete;
    NameLabels& operator=(const NameLabels&) = delete;
    ~NameLabels()
    {
        for (auto& entry : m_remote)
            freeLabel(entry.second);
        freeLabel(m_local);
    }

    // The picture of another captain's name or of the local player's (null for an
    // empty name), composed again when the name or the colour differs from the last.
    SDL_Surface* remote(int32_t id, const Player& player) { return labelFor(m_remote[id], player); }
    SDL_Surface* local(const Player& player) { return labelFor(m_local, player); }

    // Frees the labels of captains no longer among the registry's.
    void dropLabelsNotIn(const std::map<int32_t, Player>& players)
    {
        for (auto it = m_remote.begin(); it != m_remote.end();) {
            if (players.count(it->first)) {
                ++it;
                continue;
            }
            freeLabel(it->second);
            it = m_remote.erase(it);
        }
    }

    size_t count() const
    {
        size_t n = m_local.picture ? 1 : 0;
        for (const auto& entry : m_remote)
            n += entry.second.picture ? 1 : 0;
        return n;
    }

private:
    static SDL_Surface* labelFor(NameLabel& label, const Player& player)
    {
        const std::string name = player.name();
        const uint32_t colour = player.colour();
        if (name == label.name && colour == label.colour && (label.picture || name.empty()))
            return label.picture;
        freeLabel(label);
        label.name = name;
        label.colour = colour;
        if (name.empty())
            return nullptr;
        const int width = std::min<int>(NAME_LABEL_WIDTH, static_cast<int>(name.size()) * DEFAULT_FONT_WIDTH);
        label.picture = createMarkerSurface(width, DEFAULT_FONT_HEIGHT);
        if (!label.picture)
            return nullptr;
        clearMarker(label.picture);
        FontManager::setBitmapFont(DEFAULT_BITMAP_FONT);
        stringColor(label.picture, 0, 0, name.c_str(), colour);
        return label.picture;
    }

    std::map<int32_t, NameLabel> m_remote;
    NameLabel m_local;
};

SDL_Surface* g_galaxySurface = nullptr;
SDL_Surface* g_playerMarkerSurface = nullptr;
SDL_Surface* g_cursorSurface = nullptr;
SDL_Surface* g_prizeMarkerSurface = nullptr;
SDL_Surface* g_galaxyImages[GALAXY_IMAGE_COUNT] = {nullptr, nullptr, nullptr, nullptr};
// The images still being decoded; each is taken from here when a layer first needs it.
ImageBatch* g_pendingImages = nullptr;
NameLabels* g_nameLabels = nullptr;
SDL_Rect g_viewRect = {0, 0, GALAXY_VIEW_SIZE, GALAXY_VIEW_SIZE};
GalaxyOverlayHook g_overlayHook = nullptr;

Sint16 clamp16(long long v)
{
    return static_cast<Sint16>(v < -32768 ? -32768 : (v > 32767 ? 32767 : v));
}

int clampInt(double v)
{
    return static_cast<int>(v < -1.0e9 ? -1.0e9 : (v > 1.0e9 ? 1.0e9 : v));
}

// The pixel of galaxy coordinate p in image k, truncated toward zero.
int imagePixel(float p, int k)
{
    double v = std::trunc((static_cast<double>(p) + 50000.0) * GALAXY_IMAGE_SCALES[k] / 100000.0);
    if (k == GALAXY_IMAGE_COUNT - 1)
        v -= GALAXY_DETAIL_WINDOW_ORIGIN;
    return clampInt(v);
}

// Image k, taken from the decoder when it is first needed (waiting for it if the
// decoder has not reached it yet, so a layer is never drawn without its picture).
SDL_Surface* galaxyImage(int k)
{
    if (g_pendingImages && !g_galaxyImages[k])
        g_galaxyImages[k] = g_pendingImages->take(static_cast<size_t>(k));
    return g_galaxyImages[k];
}

// Draws one layer of image k. A missing image gives a black layer, as an empty crop
// would; the part of a crop beyond the image is black too.
void drawLayer(int k, const ScaledRegion& r)
{
    if (SDL_Surface* image = galaxyImage(k)) {
        drawScaledRegion16(image, r, g_galaxySurface, 0);
        return;
    }
    double x0 = std::max(0.0, std::ceil(r.destX - 0.5));
    double y0 = std::max(0.0, std::ceil(r.destY - 0.5));
    double x1 = std::min<double>(GALAXY_VIEW_SIZE, std::ceil(r.destX + r.destWidth - 0.5));
    double y1 = std::min<double>(GALAXY_VIEW_SIZE, std::ceil(r.destY + r.destHeight - 0.5));
    if (!(x1 > x0 && y1 > y0))
        return;
    SDL_Rect rect = {static_cast<Sint16>(x0), static_cast<Sint16>(y0), static_cast<Uint16>(x1 - x0),
                     static_cast<Uint16>(y1 - y0)};
    SDL_FillRect(g_galaxySurface, &rect, 0);
}

// The image's picture of the whole current view. Its source extent is the view's
// exact width in image pixels, so the layer always covers all 480 columns and rows.
void drawBaseLayer(int k, float w, const Vec2& c)
{
    const double s = viewWidthAtDepth(k);
    const Vec2 corner = c - Vec2(w / 2.0f, w / 2.0f);
    const double size = static_cast<double>(w) * GALAXY_VIEW_SIZE / s;
    drawLayer(k, {static_cast<double>(imagePixel(corner.x, k)), static_cast<double>(imagePixel(corner.y, k)), size,
                  size, 0.0, 0.0, static_cast<double>(GALAXY_VIEW_SIZE), static_cast<double>(GALAXY_VIEW_SIZE)});
}

// The target sector at the image's full detail, where it lies on the way into place.
// Only the part inside the view is ever computed, however far it is enlarged.
void drawSectorLayer(int k, float w, const Vec2& c, const Vec2& t, bool onlyInsideWindow)
{
    const float s = viewWidthAtDepth(k);
    const Vec2 corner = t - Vec2(s / 2.0f, s / 2.0f);
    const int cropX = imagePixel(corner.x, k);
    const int cropY = imagePixel(corner.y, k);
    if (onlyInsideWindow && (cropX < 0 || cropX >= GALAXY_DETAIL_WINDOW_SIZE || cropY < 0 ||
                             cropY >= GALAXY_DETAIL_WINDOW_SIZE))
        return;
    int sx = 0, sy = 0;
    (corner - c).toScreen(sx, sy, w);
    const double size = GALAXY_VIEW_SIZE * static_cast<double>(s) / w;
    drawLayer(k, {static_cast<double>(cropX), static_cast<double>(cropY), static_cast<double>(GALAXY_VIEW_SIZE),
                  static_cast<double>(GALAXY_VIEW_SIZE), static_cast<double>(sx), static_cast<double>(sy), size,
                  size});
}

void drawBackground(int32_t d, float w, const Vec2& c, const Vec2& t)
{
    if (d == 0 || d == 1)
        drawBaseLayer(0, w, c);
    if (d == 1)
        drawSectorLayer(1, w, c, t, false);
    if (d == 2) {
        drawBaseLayer(1, w, c);
        drawSectorLayer(2, w, c, t, false);
    }
    if (d == 3) {
        drawBaseLayer(2, w, c);
        drawSectorLayer(3, w, c, t, true);
    }
}

void drawStars(const std::vector<Star>& stars, float w, const Vec2& c)
{
    for (auto it = stars.rbegin(); it != stars.rend(); ++it) {
        int x = 0, y = 0;
        (it->position() - c).toScreen(x, y, w);
        filledCircleColor(g_galaxySurface, clamp16(x), clamp16(y), clamp16(it->dotRadiusAtViewDepth()),
                          it->colourAtViewDepth());
    }
}

int screenColumn(float value, float centre, float w)
{
    int px = 0, unused = 0;
    Vec2(value - centre, 0.0f).toScreen(px, unused, w);
    return px;
}

bool onGridPixel(int v) { return v >= GRID_MIN_PIXEL && v <= GRID_MAX_PIXEL; }

// A line from a to b (a <= b) along the other axis: clamped to the view, or none
// when it lies wholly outside, so no coordinate ever leaves 16-bit range.
bool clampSpan(int a, int b, Sint16& from, Sint16& to)
{
    if (b < 0 || a > GALAXY_VIEW_SIZE - 1)
        return false;
    from = static_cast<Sint16>(a < 0 ? 0 : a);
    to = static_cast<Sint16>(b > GALAXY_VIEW_SIZE - 1 ? GALAXY_VIEW_SIZE - 1 : b);
    return true;
}

void drawDigit(int x, int y, char digit)
{
    // A glyph wholly outside the view would be clipped anyway; skipping it keeps
    // far-off positions out of the library's 16-bit parameters.
    if (x <= -DEFAULT_FONT_WIDTH || x >= GALAXY_VIEW_SIZE || y <= -DEFAULT_FONT_HEIGHT || y >= GALAXY_VIEW_SIZE)
        return;
    characterColor(g_galaxySurface, static_cast<Sint16>(x), static_cast<Sint16>(y), digit, GRID_DIGIT_COLOUR);
}

void drawGrid(int32_t d, float w, const Vec2& c)
{
    const SectorPath& path = Navigator::sectorPath();
    Vec2 o(0.0f, 0.0f);
    for (int32_t level = 0; level <= d; ++level) {
        const float s = viewWidthAtDepth(level);
        if (level > 0) {
            o += keypadOffset(path[level - 1], s);
        }
        if (level < d - 2 || level > LAST_GRID_LEVEL)
            continue;
        const float offsets[4] = {-s / 2.0f, -s / 6.0f, s / 6.0f, s / 2.0f};
        int xs[4], ys[4];
        for (int i = 0; i < 4; ++i) {
            xs[i] = screenColumn(o.x + offsets[i], c.x, w);
            ys[i] = screenColumn(o.y + offsets[i], c.y, w);
        }
        Sint16 from = 0, to = 0;
        for (int i = 0; i < 4; ++i) {
            if (onGridPixel(xs[i]) && clampSpan(ys[0], ys[3], from, to))
                vlineColor(g_galaxySurface, static_cast<Sint16>(xs[i]), from, to, GRID_COLOUR);
            if (onGridPixel(ys[i]) && clampSpan(xs[0], xs[3], from, to))
                hlineColor(g_galaxySurface, from, to, static_cast<Sint16>(ys[i]), GRID_COLOUR);
        }
        if (level == d && xs[0] <= GRID_DIGIT_MAX_LEFT) {
            const int rows[3] = {ys[3], ys[2], ys[1]};  // digits 1-3, 4-6, 7-9
            for (int row = 0; row < 3; ++row)
                for (int col = 0; col < 3; ++col)
                    drawDigit(xs[col + 1] - GRID_DIGIT_INSET, rows[row] - GRID_DIGIT_INSET,
                              static_cast<char>('1' + row * 3 + col));
        }
    }
}

// The pixel of a galaxy point in the current view, if a marker may stand there.
bool markerPixel(const Vec2& position, int& x, int& y)
{
    (position - Navigator::viewCentre()).toScreen(x, y, Navigator::viewWidth());
    return x >= MARKER_MIN_PIXEL && x <= MARKER_MAX_PIXEL && y >= MARKER_MIN_PIXEL && y <= MARKER_MAX_PIXEL;
}

// Blits a marker surface with its point (10, 10) on the pixel, and the name label,
// if any, at its place to the right, never past the view.
void blitMarker(SDL_Surface* marker, int x, int y, SDL_Surface* label = nullptr)
{
    SDL_Surface* screen = Screen::surface();
    if (!screen || !marker)
        return;
    SDL_Rect oldClip;
    SDL_GetClipRect(screen, &oldClip);
    SDL_SetClipRect(screen, &g_viewRect);
    SDL_Rect where = {static_cast<Sint16>(x - MARKER_CENTRE), static_cast<Sint16>(y - MARKER_CENTRE), 0, 0};
    SDL_BlitSurface(marker, nullptr, screen, &where);
    if (label) {
        SDL_Rect at = {static_cast<Sint16>(x - MARKER_CENTRE + NAME_LABEL_LEFT), static_cast<Sint16>(y - MARKER_CENTRE),
                       0, 0};
        SDL_BlitSurface(label, nullptr, screen, &at);
    }
    SDL_SetClipRect(screen, &oldClip);
}

int currentPhase() { return markerPhase(currentTicks()); }

}  // namespace

void setGalaxyOverlayHook(GalaxyOverlayHook hook) { g_overlayHook = hook; }

GalaxyView::GalaxyView()
{
    g_galaxySurface = createSurface16(GALAXY_VIEW_SIZE, GALAXY_VIEW_SIZE, SDL_HWSURFACE);
    g_playerMarkerSurface = createMarkerSurface(MARKER_SIZE, MARKER_SIZE);
    delete g_nameLabels;
    g_nameLabels = new NameLabels();
    g_cursorSurface = createMarkerSurface(MARKER_SIZE, MARKER_SIZE);
    g_prizeMarkerSurface = createMarkerSurface(MARKER_SIZE, MARKER_SIZE);
    g_viewRect = {0, 0, GALAXY_VIEW_SIZE, GALAXY_VIEW_SIZE};
    // The files are read now; decoding the largest picture takes a few hundred
    // milliseconds, so the pictures are decoded on a worker while the client starts
    // and the menu runs.
    delete g_pendingImages;
    const std::vector<std::string> paths(GALAXY_IMAGE_PATHS, GALAXY_IMAGE_PATHS + GALAXY_IMAGE_COUNT);
    g_pendingImages = new ImageBatch(paths);
}

GalaxyView::~GalaxyView()
{
    delete g_pendingImages;
    g_pendingImages = nullptr;
    delete g_nameLabels;
    g_nameLabels = nullptr;
    SDL_Surface** owned[] = {&g_galaxySurface, &g_playerMarkerSurface, &g_cursorSurface, &g_prizeMarkerSurface};
    for (SDL_Surface** s : owned) {
        if (*s)
            SDL_FreeSurface(*s);
        *s = nullptr;
    }
    for (SDL_Surface*& image : g_galaxyImages) {
        if (image)
            SDL_FreeSurface(image);
        image = nullptr;
    }
}

SDL_Surface* GalaxyView::surface() { return g_galaxySurface; }

bool GalaxyView::imagesDecoded()
{
    if (!g_pendingImages)
        return true;
    for (int k = 0; k < GALAXY_IMAGE_COUNT; ++k) {
        if (!g_galaxyImages[k] && !g_pendingImages->isReady(static_cast<size_t>(k)))
            return false;
    }
    return true;
}

void GalaxyView::compose()
{
    if (!g_galaxySurface)
        return;
    FontManager::setBitmapFont(DEFAULT_BITMAP_FONT);
    SDL_FillRect(g_galaxySurface, nullptr, 0);
    if (!Navigator::settledAtStars())
        Galaxy::updateVisibleStars();
    const std::vector<Star> stars = Galaxy::visibleStars();
    const float w = Navigator::viewWidth();
    const Vec2 c = Navigator::viewCentre();
    const Vec2 t = Navigator::targetViewCentre();
    const int32_t d = Navigator::zoomDepth();
    drawBackground(d, w, c, t);
    drawStars(stars, w, c);
    drawGrid(d, w, c);
}

void GalaxyView::draw()
{
    if (Navigator::viewChanged() || Navigator::cluesChanged())
        compose();
    if (g_overlayHook)
        g_overlayHook();
    SDL_Surface* screen = Screen::surface();
    if (screen && g_galaxySurface) {
        SDL_Rect where = g_viewRect;
        SDL_BlitSurface(g_galaxySurface, nullptr, screen, &where);
    }
    drawPlayerMarkers();
    if (Navigator::zoomDepth() == MAX_ZOOM_DEPTH && Navigator::viewWidth() == Navigator::targetViewWidth())
        drawCursor();
    if (isPrizeFound())
        drawPrizeMarker();
}

void GalaxyView::drawPlayerMarkers()
{
    if (!g_nameLabels)
        return;
    const std::map<int32_t, Player>& players = remotePlayers();
    g_nameLabels->dropLabelsNotIn(players);
    for (const auto& entry : players)
        drawPlayerMarker(entry.second, g_nameLabels->remote(entry.first, entry.second));
    if (Player* local = localPlayer())
        drawPlayerMarker(*local, g_nameLabels->local(*local));
}

void GalaxyView::drawPlayerMarker(const Player& player, SDL_Surface* nameLabel)
{
    int x = 0, y = 0;
    if (!g_playerMarkerSurface || !markerPixel(player.position(), x, y))
        return;
    paintShipMarker(g_playerMarkerSurface, player.colour(), currentPhase());
    blitMarker(g_playerMarkerSurface, x, y, nameLabel);
}

size_t GalaxyView::nameLabelCount() { return g_nameLabels ? g_nameLabels->count() : 0; }

void GalaxyView::drawCursor()
{
    int x = 0, y = 0;
    if (!g_cursorSurface || !markerPixel(Navigator::cursorPosition(), x, y))
        return;
    paintCursorMarker(g_cursorSurface, currentPhase());
    blitMarker(g_cursorSurface, x, y);
}

void GalaxyView::drawPrizeMarker()
{
    int x = 0, y = 0;
    if (!g_prizeMarkerSurface || !markerPixel(getPrizeStar().position(), x, y))
        return;
    paintPrizeMarker(g_prizeMarkerSurface, currentPhase());
    blitMarker(g_prizeMarkerSurface, x, y);
}
