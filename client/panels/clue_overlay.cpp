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
const int SECTOR_CODE_DIGITS = 7;
const int32_t LARGEST_SECTOR_CODE = 9999999;
// How far, in light years, the ground of a pixel is widened before a clue may rule
// it out: a few float steps of galaxy coordinates and distances (a step is at most
// 1/64 below 131072), a third of a pixel at the star level and far less above.
const double CELL_SLACK = 1.0 / 32.0;
// The most of a painted pixel that the sector slack below may span: at the star
// level (0.095 light years a pixel) CELL_SLACK is a third of one, and a quarter
// still holds the rounding of the sector sums twice over.
const double SECTOR_SLACK_PIXEL_SHARE = 0.25;

SDL_Surface* g_regionLayer = nullptr;
SDL_Surface* g_outlineLayer = nullptr;
uint32_t g_exclusionColour = EXCLUSION_COLOUR;
int g_overlayScale = GALAXY_VIEW_OVERLAY_SCALE;
int g_overlayHalf = OVERLAY_LAYER_SIZE / 2 / GALAXY_VIEW_OVERLAY_SCALE;
float g_overlayWidth = FULL_VIEW_WIDTH;
Vec2 g_overlayCentre;
SDL_Rect g_overlayRect = {0, 0, OVERLAY_LAYER_SIZE, OVERLAY_LAYER_SIZE};

// Corner i of the area: 0 top-left, 1 bottom-left, 2 top-right, 3 bottom-right.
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

// The closed range of view-pixel offsets (480 across the area, pixel 240 at its
// centre) that a pixel of the galaxy view holds: the view truncates toward zero, so
// pixel 240 + k holds [k, k + 1] for k > 0, [k - 1, k] for k < 0, and pixel 240 the
// doubled [-1, 1].
void viewPixelRange(int pixel, double& lo, double& hi)
{
    const int k = pixel - OVERLAY_LAYER_SIZE / 2;
    lo = k > 0 ? k : k - 1;
    hi = k < 0 ? k : k + 1;
}

// The ground each pixel of the painted square shows, on one axis, as closed ranges
// of galaxy coordinates widened by CELL_SLACK: on the galaxy view the range of its
// own pixel, on the minimap that of the three view pixels it reduces (x div 3).
// Both bounds grow with the pixel index.
struct PixelCells {
    std::vector<double> lo;
    std::vector<double> hi;

    PixelCells(double centre, double width, int scale, int count)
    {
        const double unit = width / OVERLAY_LAYER_SIZE;
        for (int i = 0; i < count; ++i) {
            double first = 0.0, last = 0.0, unused = 0.0;
            viewPixelRange(i * scale, first, unused);
            viewPixelRange(i * scale + scale - 1, unused, last);
            lo.push_back(centre + first * unit - CELL_SLACK);
            hi.push_back(centre + last * unit + CELL_SLACK);
        }
    }
};

// A closed convex shape, asked about horizontal bands of the area.
class ConvexShape {
public:
    virtual ~ConvexShape() = default;
    // The x range of the shape's part between y0 and y1 (y0 <= y1); false if none.
    virtual bool reach(double y0, double y1, double& a, double& b) const = 0;
    // The x range of the shape on the line y; false if none.
    virtual bool chord(double y, double& a, double& b) const = 0;
};

class DiscShape : public ConvexShape {
public:
    DiscShape(double x, double y, double r) : m_x(x), m_y(y), m_r(r) {}
    bool reach(double y0, double y1, double& a, double& b) const override
    {
        const double dy = y0 > m_y ? y0 - m_y : (y1 < m_y ? m_y - y1 : 0.0);
        return halfChord(dy, a, b);
    }
    bool chord(double y, double& a, double& b) const override { return halfChord(std::fabs(y - m_y), a, b); }

private:
    bool halfChord(double dy, double& a, double& b) const
    {
        if (!(dy <= m_r))
            return false;
        const double half = std::sqrt((m_r - dy) * (m_r + dy));
        a = m_x - half;
        b = m_x + half;
        return true;
    }
    double m_x, m_y, m_r;
};

// The points v with n.v <= c for each half-plane (n, c).
class HalfPlanesShape : public ConvexShape {
public:
    struct HalfPlane {
        double nx, ny, c;
    };
    HalfPlanesShape(std::vector<HalfPlane> planes, double left, double right)
        : m_planes(std::move(planes)), m_left(left), m_right(right)
    {
    }
    bool reach(double y0, double y1, double& a, double& b) const override
    {
        // The band between left and right, clipped by each half-plane in turn.
        std::vector<double> xs = {m_left, m_right, m_right, m_left}, ys = {y0, y0, y1, y1};
        for (const HalfPlane& p : m_planes) {
            std::vector<double> nx, ny;
            for (size_t i = 0; i < xs.size(); ++i) {
                const size_t j = (i + 1) % xs.size();
                const double di = p.nx * xs[i] + p.ny * ys[i] - p.c, dj = p.nx * xs[j] + p.ny * ys[j] - p.c;
                if (di <= 0.0) {
                    nx.push_back(xs[i]);
                    ny.push_back(ys[i]);
                }
                if ((di < 0.0 && dj > 0.0) || (di > 0.0 && dj < 0.0)) {
                    const double t = di / (di - dj);
                    nx.push_back(xs[i] + t * (xs[j] - xs[i]));
                    ny.push_back(ys[i] + t * (ys[j] - ys[i]));
                }
            }
            xs.swap(nx);
            ys.swap(ny);
            if (xs.empty())
                return false;
        }
        const auto range = std::minmax_element(xs.begin(), xs.end());
        a = *range.first;
        b = *range.second;
        return true;
    }
    bool chord(double y, double& a, double& b) const override
    {
        a = m_left;
        b = m_right;
        for (const HalfPlane& p : m_planes) {
            const double limit = p.c - p.ny * y;
            if (p.nx > 0.0)
                b = std::min(b, limit / p.nx);
            else if (p.nx < 0.0)
                a = std::max(a, limit / p.nx);
            else if (limit < 0.0)
                return false;
        }
        return a <= b;
    }

private:
    std::vector<HalfPlane> m_planes;
    double m_left, m_right;
};

// Paints one clue whose shape crosses the area into the region layer, pixel row by
// pixel row, and only where the prize certainly cannot be: with the prize inside
// the shape, the pixels whose ground misses it altogether; with the prize outside,
// the pixels whose ground lies wholly inside it. A pixel's ground is widened by
// CELL_SLACK, so that float rounding of positions, distances and angles never
// tints the pixel of a prize that lies on the shape's edge.
void paintExcluded(const ConvexShape& shape, bool prizeInside)
{
    if (!g_regionLayer)
        return;
    const int count = std::min<int>(paintedSize(), std::min(g_regionLayer->w, g_regionLayer->h));
    const PixelCells columns(g_overlayCentre.x, g_overlayWidth, g_overlayScale, count);
    const PixelCells rows(g_overlayCentre.y, g_overlayWidth, g_overlayScale, count);
    if (SDL_LockSurface(g_regionLayer) != 0)
        return;
    for (int y = 0; y < count; ++y) {
        Uint16* out = reinterpret_cast<Uint16*>(static_cast<Uint8*>(g_regionLayer->pixels) + y * g_regionLayer->pitch);
        const double y0 = rows.lo[y], y1 = rows.hi[y];
        double a = 0.0, b = 0.0;
        if (prizeInside) {
            // Excluded: the columns ending before a and those starting after b.
            int from = count, to = count;
            if (shape.reach(y0, y1, a, b)) {
                from = static_cast<int>(std::lower_bound(columns.hi.begin(), columns.hi.end(), a) - columns.hi.begin());
                to = static_cast<int>(std::upper_bound(columns.lo.begin(), columns.lo.end(), b) - columns.lo.begin());
            }
            std::fill(out, out + from, EXCLUSION_PIXEL);
            std::fill(out + std::max(from, to), out + count, EXCLUSION_PIXEL);
        } else {
            // Excluded: the columns lying within the chords at both edges of the row.
            double a1 = 0.0, b1 = 0.0;
            if (!shape.chord(y0, a, b) || !shape.chord(y1, a1, b1))
                continue;
            a = std::max(a, a1);
            b = std::min(b, b1);
            const int from =
                static_cast<int>(std::lower_bound(columns.lo.begin(), columns.lo.end(), a) - columns.lo.begin());
            const int to =
                static_cast<int>(std::upper_bound(columns.hi.begin(), columns.hi.end(), b) - columns.hi.begin());
            if (from < to)
                std::fill(out + from, out + to, EXCLUSION_PIXEL);
        }
    }
    SDL_UnlockSurface(g_regionLayer);
}

// Whether the ray from the apex at angle t meets the area (corners 0 and 3 are its
// top-left and bottom-right).
bool rayMeetsArea(const Vec2& apex, double t, const Vec2 corners[4])
{
    const double d[2] = {std::cos(t), std::sin(t)};
    const double from[2] = {apex.x, apex.y};
    const double lo[2] = {corners[0].x, corners[0].y}, hi[2] = {corners[3].x, corners[3].y};
    double enter = 0.0, leave = HUGE_VAL;
    for (int axis = 0; axis < 2; ++axis) {
        if (d[axis] == 0.0) {
            if (from[axis] < lo[axis] || from[axis] > hi[axis])
                return false;
            continue;
        }
        double t0 = (lo[axis] - from[axis]) / d[axis], t1 = (hi[axis] - from[axis]) / d[axis];
        if (t0 > t1)
            std::swap(t0, t1);
        enter = std::max(enter, t0);
        leave = std::min(leave, t1);
    }
    return enter <= leave;
}

// How far, in light years, the area may reach past a sector's edge and still count
// as lying inside it, or its ground overlap the sector and still count as outside:
// the rounding of the float sums that place sectors and views, and nothing more. A
// view centred on a sector or on one of its cells by the sums of its path, as
// zooming and sectorCentre place it, strays from the sector's square by less than
// 0.01, so a view zoomed into a sector's edge cell lies inside it, and the ground of
// one on its neighbour only touches it; ground that truly reaches across an edge,
// however little and however small the sector, is painted pixel by pixel.
// CELL_SLACK, or a share of a painted pixel where that is less.
double sectorEdgeSlack()
{
    return std::min(CELL_SLACK, SECTOR_SLACK_PIXEL_SHARE * g_overlayWidth / paintedSize());
}

// The far bounds of the band a polygon shape is clipped to: well past the area.
void areaReach(double& left, double& right)
{
    const double w = g_overlayWidth;
    left = g_overlayCentre.x - w;
    right = g_overlayCentre.x + w;
}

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
    if (g_outlineLayer)
        SDL_SetColorKey(g_outlineLayer, SDL_SRCCOLORKEY, 0);
    g_overlayRect = {0, 0, static_cast<Uint16>(2 * g_overlayHalf), static_cast<Uint16>(2 * g_overlayHalf)};
    g_exclusionColour = EXCLUSION_COLOUR;
}

ClueOverlay::~ClueOverlay()
{
    for (SDL_Surface** s : {&g_regionLayer, &g_outlineLayer}) {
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
    const double l0 = (p - c).length();

    Vec2 corners[4];
    areaCorners(corners);
    bool allInside = true, allOutside = true;
    for (int i = 0; i < 4; ++i) {
        if (r > (corners[i] - p).length())
            allOutside = false;
        else
            allInside = false;
    }
    if (allInside)
        return paintWhole(inside);
    if (allOutside && l0 > static_cast<double>(w) / 2.0 * SQRT_2 + r)
        return paintWhole(outside);
    // A negative radius is no disc: nothing lies within it.
    paintExcluded(DiscShape(p.x, p.y, std::max(0.0, static_cast<double>(r))), prizeWithin);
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
    // The wedge's opening, as angleInArc measures it from s on to e.
    double opening = static_cast<double>(e) - static_cast<double>(s);
    for (int i = 0; opening < 0.0 && i < 64; ++i)
        opening += static_cast<double>(TWO_PI_F);
    const bool convex = opening <= static_cast<double>(PI_F);

    Vec2 corners[4];
    areaCorners(corners);
    bool anyIn = false, anyA = false, anyB = false;
    for (int i = 0; i < 4; ++i) {
        const float a = (corners[i] - p).angle();
        const bool sideA = angleInArc(a, opp, s);
        const bool sideB = !sideA && angleInArc(a, e, opp);
        anyIn |= !sideA && !sideB;
        anyA |= sideA;
        anyB |= sideB;
    }
    // A convex wedge holding every corner holds the area.
    if (!anyA && !anyB && convex)
        return paintWhole(wedgeColour);
    // Seen from outside the area's circle, the area spans less than a half turn: with
    // no corner in the wedge it lies on one side of it, or reaches round the opposite
    // direction, or has the wedge between its corners (then the area lies on neither
    // side alone and the opposite ray misses it).
    if (!anyIn && l0 > static_cast<double>(g_overlayWidth) / 2.0 * SQRT_2 &&
        (anyA != anyB || rayMeetsArea(p, opp, corners)))
        return paintWhole(outside);

    // The convex wedge from s to e, or for a wider one the convex wedge from e to s
    // beside it, with the sides swapped: each is the meeting of two half-planes
    // through the apex, left of its first ray and right of its second.
    const double first = convex ? s : e, second = convex ? e : s;
    const double fx = std::cos(first), fy = std::sin(first), sx = std::cos(second), sy = std::sin(second);
    const std::vector<HalfPlanesShape::HalfPlane> planes = {{fy, -fx, fy * p.x - fx * p.y},
                                                            {-sy, sx, -sy * p.x + sx * p.y}};
    double left = 0.0, right = 0.0;
    areaReach(left, right);
    paintExcluded(HalfPlanesShape(planes, left, right), convex ? prizeInside : !prizeInside);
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
    const double slack = sectorEdgeSlack();
    if (dx + w / 2.0 <= sectorHalf + slack && dy + w / 2.0 <= sectorHalf + slack)
        return paintWhole(sectorColour);
    // Outside when the sector misses, on either axis, the ground the painted pixels
    // show: the area and, on its low side, one view pixel more (the view truncates
    // toward zero, so its first column and row show the pixel beyond the area's west
    // and north edges). A sector that only touches that ground covers none of it.
    const double unit = w / OVERLAY_LAYER_SIZE;
    const auto missesGround = [w, unit, sectorHalf, slack](double areaCentre, double sectorMiddle) {
        return sectorMiddle + sectorHalf <= areaCentre - w / 2.0 - unit + slack ||
               sectorMiddle - sectorHalf >= areaCentre + w / 2.0 - slack;
    };
    if (missesGround(c.x, centre.x) || missesGround(c.y, centre.y))
        return paintWhole(outside);

    const std::vector<HalfPlanesShape::HalfPlane> planes = {{-1.0, 0.0, -(centre.x - sectorHalf)},
                                                            {1.0, 0.0, centre.x + sectorHalf},
                                                            {0.0, -1.0, -(centre.y - sectorHalf)},
                                                            {0.0, 1.0, centre.y + sectorHalf}};
    double left = 0.0, right = 0.0;
    areaReach(left, right);
    paintExcluded(HalfPlanesShape(planes, left, right), prizeInside);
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
