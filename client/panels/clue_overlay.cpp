#include "client/panels/clue_overlay.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "SDL_gfxPrimitives.h"
#include "client/panels/minimap.h"
#include "client/views/galaxy_view.h"
#include "client/views/transform.h"
#include "world/navigation.h"
#include "world/util/vec2.h"

namespace {

const uint32_t BLACK = 0x000000ff;
const float SQRT_2 = 1.4142135f;
// The direction from a clue's position toward the area's centre adds this to the
// opposite direction.
const float HALF_TURN = 3.1415927f;
const int SECTOR_CODE_DIGITS = 7;
const int32_t LARGEST_SECTOR_CODE = 9999999;
// Sector corners beyond the area are drawn this far out, so that the polygon's
// edge lies just past the area's own.
const double SECTOR_CLAMP_FACTOR = 1.01;

SDL_Surface* g_regionLayer = nullptr;
SDL_Surface* g_outlineLayer = nullptr;
// The painting surface of one clue whose outside is excluded; kept from one clue to
// the next rather than made and freed for each (480 x 480, colour key black).
SDL_Surface* g_clueLayer = nullptr;
uint32_t g_exclusionColour = EXCLUSION_COLOUR;
int g_overlayScale = GALAXY_VIEW_OVERLAY_SCALE;
int g_overlayHalf = OVERLAY_LAYER_SIZE / 2 / GALAXY_VIEW_OVERLAY_SCALE;
float g_overlayWidth = FULL_VIEW_WIDTH;
Vec2 g_overlayCentre;
SDL_Rect g_overlayRect = {0, 0, OVERLAY_LAYER_SIZE, OVERLAY_LAYER_SIZE};

// Corner i of the area: 0 top-left, 1 bottom-left, 2 top-right, 3 bottom-right. The
// boundary is walked 1, 0, 2, 3: edge k runs from EDGE_START[k] to EDGE_END[k]
// (left, top, right, bottom); even edges are vertical.
const int EDGE_START[4] = {1, 0, 2, 3};
const int EDGE_END[4] = {0, 2, 3, 1};

void areaCorners(Vec2 corners[4])
{
    const Vec2 c = g_overlayCentre;
    const float half = g_overlayWidth / 2.0f;
    corners[0] = Vec2(c.x - half, c.y - half);
    corners[1] = Vec2(c.x - half, c.y + half);
    corners[2] = Vec2(c.x + half, c.y - half);
    corners[3] = Vec2(c.x + half, c.y + half);
}

Sint16 paintedSize() { return static_cast<Sint16>(2 * g_overlayHalf); }

// The square (0, 0)-(2h, 2h), both corners included (so the column and row just
// beyond the painted square too), clipped to the surface.
void fillPaintedSquare(SDL_Surface* s, uint32_t colour)
{
    boxColor(s, 0, 0, paintedSize(), paintedSize(), colour);
}

// The area lies wholly on one side of the clue's shape: true when that side is
// excluded. Nothing visible would reach the region layer otherwise, so nothing is
// painted in either case.
bool paintWhole(uint32_t colour) { return colour == g_exclusionColour; }

// The painting of one clue whose shape crosses the area. A shape that is itself
// excluded is drawn straight into the region layer; otherwise the shape is drawn in
// black on the clue layer, filled first with the exclusion colour, and only the
// clue layer's exclusion-coloured pixels then reach the region layer (black is its
// colour key). Either way the drawing is clipped to the painted square, and the
// region layer gains exactly the pixels the clue excludes.
class CluePainting {
public:
    explicit CluePainting(uint32_t outside)
        : m_surface(outside == BLACK ? g_regionLayer : g_clueLayer), m_direct(outside == BLACK)
    {
        if (!m_surface)
            return;
        SDL_Rect painted = {0, 0, static_cast<Uint16>(paintedSize()), static_cast<Uint16>(paintedSize())};
        SDL_SetClipRect(m_surface, &painted);
        if (!m_direct)
            SDL_FillRect(m_surface, &painted, EXCLUSION_PIXEL);
    }
    ~CluePainting()
    {
        if (!m_surface)
            return;
        SDL_SetClipRect(m_surface, nullptr);
        if (m_direct || !g_regionLayer)
            return;
        SDL_Rect painted = {0, 0, static_cast<Uint16>(paintedSize()), static_cast<Uint16>(paintedSize())};
        SDL_Rect where = {0, 0, 0, 0};
        SDL_BlitSurface(m_surface, &painted, g_regionLayer, &where);
    }
    CluePainting(const CluePainting&) = delete;
    CluePainting& operator=(const CluePainting&) = delete;

    SDL_Surface* surface() const { return m_surface; }

    // A polygon of galaxy points, each mapped to the painted square's pixels; a
    // coordinate that comes out as 1 is taken as 0. Fewer than three points draw
    // nothing.
    void fillPolygon(const std::vector<Vec2>& points, uint32_t colour) const
    {
        std::vector<Sint16> xs, ys;
        for (const Vec2& p : points) {
            int16_t px = 0, py = 0;
            (p - g_overlayCentre).toReducedScreen(px, py, g_overlayWidth, g_overlayScale);
            xs.push_back(px == 1 ? 0 : px);
            ys.push_back(py == 1 ? 0 : py);
        }
        fillPixelPolygon(xs, ys, colour);
    }

    void fillPixelPolygon(const std::vector<Sint16>& xs, const std::vector<Sint16>& ys, uint32_t colour) const
    {
        if (m_surface && xs.size() >= 3)
            filledPolygonColor(m_surface, xs.data(), ys.data(), static_cast<int>(xs.size()), colour);
    }

private:
    SDL_Surface* m_surface;
    bool m_direct;
};

void addIfFinite(std::vector<Vec2>& points, double x, double y)
{
    if (std::isfinite(x) && std::isfinite(y))
        points.push_back(Vec2(static_cast<float>(x), static_cast<float>(y)));
}

bool strictlyBetween(double v, double lo, double hi) { return v > lo && v < hi; }

// Where the line through the apex at angle t meets the line of edge k.
void addCrossing(std::vector<Vec2>& points, const Vec2& apex, double t, int k, const Vec2 corners[4])
{
    const Vec2 cur = corners[EDGE_START[k]];
    const double tangent = std::tan(t);
    if (k % 2 == 0)
        addIfFinite(points, cur.x, apex.y + tangent * (static_cast<double>(cur.x) - apex.x));
    else
        addIfFinite(points, apex.x + (static_cast<double>(cur.y) - apex.y) / tangent, cur.y);
}

enum CornerSide { SIDE_IN_WEDGE, SIDE_A, SIDE_B };

// A sector code's digits, most significant first; false for a value that names no
// seven-digit code.
bool sectorCodeDigits(float value, int32_t digits[SECTOR_CODE_DIGITS])
{
    if (!(value >= 0.0f && value < static_cast<float>(LARGEST_SECTOR_CODE + 1)))
        return false;
    int32_t code = static_cast<int32_t>(value);
    for (int i = SECTOR_CODE_DIGITS - 1; i >= 0; --i) {
        digits[i] = code % 10;
        code /= 10;
    }
    return true;
}

// The painted-square pixel of a galaxy coordinate on one axis (no adjustment of 1).
Sint16 sectorPixel(double v, double centre)
{
    const double h = g_overlayHalf;
    const double p = h + std::trunc(2.0 * h * (v - centre) / g_overlayWidth);
    return static_cast<Sint16>(p < -32768.0 ? -32768.0 : (p > 32767.0 ? 32767.0 : p));
}

// A sector corner coordinate beyond the area's edge is drawn just past it.
double clampToArea(double v, double centre)
{
    const double half = g_overlayWidth / 2.0;
    if (v > centre + half)
        return centre + SECTOR_CLAMP_FACTOR * half;
    if (v < centre - half)
        return centre - SECTOR_CLAMP_FACTOR * half;
    return v;
}

Uint16* row(SDL_Surface* s, int y) { return reinterpret_cast<Uint16*>(static_cast<Uint8*>(s->pixels) + y * s->pitch); }

// One 5-6-5 pixel with the exclusion red blended over it at an alpha, exactly as
// SDL's blitter blends: each channel widened to 8 bits, d + ((s - d) * a + 255) / 256
// (the shift rounding toward minus infinity), narrowed again.
Uint16 tintPixel(Uint16 d, int alpha)
{
    const int sr = (EXCLUSION_PIXEL >> 11 & 31) << 3, sg = (EXCLUSION_PIXEL >> 5 & 63) << 2,
              sb = (EXCLUSION_PIXEL & 31) << 3;
    int r = (d >> 11 & 31) << 3, g = (d >> 5 & 63) << 2, b = (d & 31) << 3;
    r += ((sr - r) * alpha + 255) >> 8;
    g += ((sg - g) * alpha + 255) >> 8;
    b += ((sb - b) * alpha + 255) >> 8;
    return static_cast<Uint16>((r >> 3) << 11 | (g >> 2) << 5 | (b >> 3));
}

// The region layer blended onto a 16-bit target as its blit with colour key and
// alpha would, but touching only the excluded pixels: the library's blitter takes
// its slowest path for a keyed translucent surface.
void tintExcluded(SDL_Surface* target, int size)
{
    if (!target || target->format->BytesPerPixel != 2)
        return;
    const int w = std::min(size, std::min(target->w, g_regionLayer->w));
    const int h = std::min(size, std::min(target->h, g_regionLayer->h));
    if (SDL_LockSurface(target) != 0)
        return;
    if (SDL_LockSurface(g_regionLayer) != 0) {
        SDL_UnlockSurface(target);
        return;
    }
    for (int y = 0; y < h; ++y) {
        const Uint16* region = row(g_regionLayer, y);
        Uint16* out = row(target, y);
        for (int x = 0; x < w; ++x)
            if (region[x] == EXCLUSION_PIXEL)
                out[x] = tintPixel(out[x], REGION_LAYER_ALPHA);
    }
    SDL_UnlockSurface(g_regionLayer);
    SDL_UnlockSurface(target);
}

}  // namespace

ClueOverlay::ClueOverlay()
{
    g_overlayHalf = OVERLAY_LAYER_SIZE / 2;
    g_overlayScale = GALAXY_VIEW_OVERLAY_SCALE;
    g_overlayWidth = FULL_VIEW_WIDTH;
    g_overlayCentre = Vec2();
    g_regionLayer = createSurface16(OVERLAY_LAYER_SIZE, OVERLAY_LAYER_SIZE, SDL_HWSURFACE);
    g_outlineLayer = createSurface16(OVERLAY_LAYER_SIZE, OVERLAY_LAYER_SIZE, SDL_HWSURFACE);
    if (g_regionLayer) {
        SDL_SetColorKey(g_regionLayer, SDL_SRCCOLORKEY, 0);
        SDL_SetAlpha(g_regionLayer, SDL_SRCALPHA, REGION_LAYER_ALPHA);
    }
    g_clueLayer = createSurface16(OVERLAY_LAYER_SIZE, OVERLAY_LAYER_SIZE, SDL_HWSURFACE);
    for (SDL_Surface* layer : {g_outlineLayer, g_clueLayer})
        if (layer)
            SDL_SetColorKey(layer, SDL_SRCCOLORKEY, 0);
    g_overlayRect = {0, 0, static_cast<Uint16>(2 * g_overlayHalf), static_cast<Uint16>(2 * g_overlayHalf)};
    g_exclusionColour = EXCLUSION_COLOUR;
}

ClueOverlay::~ClueOverlay()
{
    for (SDL_Surface** s : {&g_regionLayer, &g_outlineLayer, &g_clueLayer}) {
        if (*s)
            SDL_FreeSurface(*s);
        *s = nullptr;
    }
}

SDL_Surface* ClueOverlay::regionLayer() { return g_regionLayer; }
SDL_Surface* ClueOverlay::outlineLayer() { return g_outlineLayer; }

void ClueOverlay::updateForGalaxyView() { update(false); }

void ClueOverlay::update(bool minimap)
{
    if (!minimap && !Navigator::viewChanged() && !Navigator::cluesChanged())
        return;
    if (!g_regionLayer || !g_outlineLayer)
        return;
    if (minimap) {
        g_overlayScale = MINIMAP_OVERLAY_SCALE;
        g_overlayCentre = Vec2(0.0f, 0.0f);
        g_overlayWidth = FULL_VIEW_WIDTH;
    } else {
        g_overlayScale = GALAXY_VIEW_OVERLAY_SCALE;
        g_overlayCentre = Navigator::viewCentre();
        g_overlayWidth = Navigator::viewWidth();
    }
    g_overlayHalf = OVERLAY_LAYER_SIZE / 2 / g_overlayScale;
    fillPaintedSquare(g_regionLayer, BLACK);
    fillPaintedSquare(g_outlineLayer, BLACK);

    const std::vector<Information> clues = copyInformationList();
    bool wholeAreaExcluded = false;
    for (size_t i = 0; i < clues.size() && !wholeAreaExcluded; ++i) {
        const Information& clue = clues[i];
        switch (clue.type()) {
        case CLUE_NOT_WITHIN: wholeAreaExcluded = drawDistanceClue(clue, false); break;
        case CLUE_WITHIN: wholeAreaExcluded = drawDistanceClue(clue, true); break;
        case CLUE_IN_DIRECTION: wholeAreaExcluded = drawDirectionClue(clue, true); break;
        case CLUE_NOT_IN_DIRECTION: wholeAreaExcluded = drawDirectionClue(clue, false); break;
        case CLUE_NOT_IN_SECTOR: wholeAreaExcluded = drawSectorClue(clue, false); break;
        case CLUE_IN_SECTOR: wholeAreaExcluded = drawSectorClue(clue, true); break;
        default: break;  // no such clue: nothing to paint
        }
        if (wholeAreaExcluded) {
            fillPaintedSquare(g_regionLayer, g_exclusionColour);
            fillPaintedSquare(g_outlineLayer, BLACK);
            moveInformationToFront(static_cast<int>(i));
        }
    }
    if (!wholeAreaExcluded)
        outlineExcludedRegion();

    if (!minimap) {
        SDL_Surface* target = GalaxyView::surface();
        if (!target)
            return;
        tintExcluded(target, g_overlayRect.w);
        SDL_Rect where = g_overlayRect;
        SDL_BlitSurface(g_outlineLayer, nullptr, target, &where);
        return;
    }
    SDL_Surface* region = Minimap::regionLayer();
    SDL_Surface* outline = Minimap::outlineLayer();
    if (!region || !outline)
        return;
    fillPaintedSquare(region, BLACK);
    fillPaintedSquare(outline, BLACK);
    SDL_Rect painted = {0, 0, static_cast<Uint16>(paintedSize()), static_cast<Uint16>(paintedSize())};
    SDL_Rect where = {0, 0, 0, 0};
    SDL_BlitSurface(g_regionLayer, &painted, region, &where);
    where = {0, 0, 0, 0};
    SDL_BlitSurface(g_outlineLayer, &painted, outline, &where);
}

bool ClueOverlay::drawDistanceClue(Information clue, bool prizeWithin)
{
    const uint32_t inside = prizeWithin ? BLACK : g_exclusionColour;
    const uint32_t outside = prizeWithin ? g_exclusionColour : BLACK;
    const Vec2 p = clue.position();
    const float r = clue.value1();
    const Vec2 c = g_overlayCentre;
    const float w = g_overlayWidth;
    const float a = (p - c).angle() + HALF_TURN;
    const double l0 = (p - c).length();

    Vec2 corners[4];
    areaCorners(corners);
    float d[4];
    bool allInside = true, allOutside = true;
    for (int i = 0; i < 4; ++i) {
        d[i] = (corners[i] - p).length();
        if (r > d[i])
            allOutside = false;
        else
            allInside = false;
    }
    if (allInside)
        return paintWhole(inside);
    if (allOutside && l0 > static_cast<double>(w) / 2.0 * SQRT_2 + r)
        return paintWhole(outside);

    // In double, so that no radius however large wraps round into a small circle.
    const double h = g_overlayHalf;
    const double rp = std::trunc(2.0 * h * r / w);
    CluePainting painting(outside);
    if (rp < DISC_POLYGON_RADIUS) {
        int16_t cx = 0, cy = 0;
        (p - c).toReducedScreen(cx, cy, w, g_overlayScale);
        if (painting.surface() && rp >= 0.0)  // a negative radius is no disc
            filledCircleColor(painting.surface(), cx, cy, static_cast<Sint16>(rp), inside);
        return false;
    }

    // The disc's edge taken as its tangent at the circle point nearest the centre.
    const double qx = p.x + r * std::cos(static_cast<double>(a));
    const double qy = p.y + r * std::sin(static_cast<double>(a));
    const double tx = qx - c.x, ty = qy - c.y;
    const double ta = std::tan(static_cast<double>(a));
    const double half = static_cast<double>(w) / 2.0;
    const double left = c.x - half, right = c.x + half, top = c.y - half, bottom = c.y + half;
    std::vector<Vec2> points;
    if (d[1] <= r)
        points.push_back(corners[1]);
    const double leftY = qy + (tx + half) / ta;
    if (strictlyBetween(leftY, top, bottom))
        addIfFinite(points, left, leftY);
    if (d[0] <= r)
        points.push_back(corners[0]);
    const double topX = qx + (ty + half) * ta;
    if (strictlyBetween(topX, left, right))
        addIfFinite(points, topX, top);
    if (d[2] <= r)
        points.push_back(corners[2]);
    const double rightY = qy - (half - tx) / ta;
    if (strictlyBetween(rightY, top, bottom))
        addIfFinite(points, right, rightY);
    if (d[3] <= r)
        points.push_back(corners[3]);
    const double bottomX = qx - (half - ty) * ta;
    if (strictlyBetween(bottomX, left, right))
        addIfFinite(points, bottomX, bottom);
    painting.fillPolygon(points, inside);
    return false;
}

bool ClueOverlay::drawDirectionClue(Information clue, bool prizeInside)
{
    const uint32_t wedgeColour = prizeInside ? BLACK : g_exclusionColour;
    const uint32_t outside = prizeInside ? g_exclusionColour : BLACK;
    const float s = clue.value1();
    const float e = clue.value2();
    const Vec2 p = clue.position();
    const float opp = oppositeBisector(s, e);
    const double l0 = (p - g_overlayCentre).length();

    Vec2 corners[4];
    areaCorners(corners);
    float a[4];
    CornerSide side[4];
    bool anyIn = false, anyA = false, anyB = false;
    for (int i = 0; i < 4; ++i) {
        a[i] = (corners[i] - p).angle();
        if (angleInArc(a[i], opp, s))
            side[i] = SIDE_A;
        else if (angleInArc(a[i], e, opp))
            side[i] = SIDE_B;
        else
            side[i] = SIDE_IN_WEDGE;
        anyIn |= side[i] == SIDE_IN_WEDGE;
        anyA |= side[i] == SIDE_A;
        anyB |= side[i] == SIDE_B;
    }
    if (!anyA && !anyB)
        return paintWhole(wedgeColour);
    if (!anyIn && l0 > static_cast<double>(g_overlayWidth) / 2.0 * SQRT_2)
        return paintWhole(outside);

    // Each edge can add a crossing of either ray, the apex and its end corner, so
    // the polygon can grow past eight points: it is kept in a vector.
    std::vector<Vec2> points;
    if (anyIn && (anyA != anyB)) {
        const float t = anyA ? s : e;
        for (int k = 0; k < 4; ++k) {
            const bool curIn = side[EDGE_START[k]] == SIDE_IN_WEDGE;
            const bool nextIn = side[EDGE_END[k]] == SIDE_IN_WEDGE;
            if (curIn != nextIn)
                addCrossing(points, p, t, k, corners);
            if (nextIn)
                points.push_back(corners[EDGE_END[k]]);
        }
    } else {
        for (int k = 0; k < 4; ++k) {
            const float from = a[EDGE_START[k]];
            const float to = a[EDGE_END[k]];
            if (angleInArc(s, from, to))
                addCrossing(points, p, s, k, corners);
            if (angleInArc(e, from, to)) {
                addCrossing(points, p, e, k, corners);
                points.push_back(p);
            }
            if (side[EDGE_END[k]] == SIDE_IN_WEDGE)
                points.push_back(corners[EDGE_END[k]]);
        }
    }
    CluePainting painting(outside);
    painting.fillPolygon(points, wedgeColour);
    return false;
}

bool ClueOverlay::drawSectorClue(Information clue, bool prizeInside)
{
    const uint32_t sectorColour = prizeInside ? BLACK : g_exclusionColour;
    const uint32_t outside = prizeInside ? g_exclusionColour : BLACK;
    int32_t digits[SECTOR_CODE_DIGITS];
    if (!sectorCodeDigits(clue.value1(), digits))
        return false;  // names no sector: nothing to paint
    SectorPath path;
    int32_t n = 0;
    while (n < SECTOR_CODE_DIGITS && digits[n] != 0) {
        path[n] = digits[n];
        ++n;
    }
    const Vec2 centre = sectorCentre(path, n);
    const double sectorHalf = static_cast<double>(viewWidthAtDepth(n)) / 2.0;
    const Vec2 c = g_overlayCentre;
    const double w = g_overlayWidth;
    const double dx = std::fabs(static_cast<double>(c.x) - centre.x);
    const double dy = std::fabs(static_cast<double>(c.y) - centre.y);

    // Inside only when the whole area is, on both axes: a view whose centre lies in
    // the sector can still reach past its edge while the camera pans or zooms.
    const double tolerance = SECTOR_EDGE_TOLERANCE_PIXELS * w / (2.0 * g_overlayHalf);
    if (dx + w / 2.0 <= sectorHalf + tolerance && dy + w / 2.0 <= sectorHalf + tolerance)
        return paintWhole(sectorColour);
    // Likewise a sector that only touches the area covers none of its pixels.
    if (!(dx < sectorHalf + w / 2.0 - tolerance && dy < sectorHalf + w / 2.0 - tolerance))
        return paintWhole(outside);

    const double x0 = clampToArea(centre.x - sectorHalf, c.x), x1 = clampToArea(centre.x + sectorHalf, c.x);
    const double y0 = clampToArea(centre.y - sectorHalf, c.y), y1 = clampToArea(centre.y + sectorHalf, c.y);
    // Bottom-left, top-left, top-right, bottom-right.
    const std::vector<Sint16> xs = {sectorPixel(x0, c.x), sectorPixel(x0, c.x), sectorPixel(x1, c.x),
                                    sectorPixel(x1, c.x)};
    const std::vector<Sint16> ys = {sectorPixel(y1, c.y), sectorPixel(y0, c.y), sectorPixel(y0, c.y),
                                    sectorPixel(y1, c.y)};
    CluePainting painting(outside);
    painting.fillPixelPolygon(xs, ys, sectorColour);
    return false;
}

void ClueOverlay::outlineExcludedRegion()
{
    if (!g_regionLayer || !g_outlineLayer)
        return;
    boxColor(g_outlineLayer, 0, 0, OVERLAY_LAYER_SIZE, OVERLAY_LAYER_SIZE, BLACK);
    if (SDL_LockSurface(g_outlineLayer) != 0)
        return;
    if (SDL_LockSurface(g_regionLayer) != 0) {
        SDL_UnlockSurface(g_outlineLayer);
        return;
    }
    const int w = g_regionLayer->w, h = g_regionLayer->h;
    for (int y = 0; y < h; ++y) {
        const Uint16* here = row(g_regionLayer, y);
        const Uint16* above = y > 0 ? row(g_regionLayer, y - 1) : nullptr;
        const Uint16* below = y + 1 < h ? row(g_regionLayer, y + 1) : nullptr;
        Uint16* out = row(g_outlineLayer, y);
        for (int x = 0; x < w; ++x) {
            if (here[x] != EXCLUSION_PIXEL)
                continue;
            if ((x + 1 < w && here[x + 1] == 0) || (x > 0 && here[x - 1] == 0) || (below && below[x] == 0) ||
                (above && above[x] == 0))
                out[x] = OUTLINE_PIXEL;
        }
    }
    SDL_UnlockSurface(g_regionLayer);
    SDL_UnlockSurface(g_outlineLayer);
}
