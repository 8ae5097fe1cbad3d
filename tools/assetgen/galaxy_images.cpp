#include "tools/assetgen/galaxy_images.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "tools/assetgen/image.h"
#include "world/galaxy.h"

namespace {

const double HALF_WIDTH = 50000.0;
// The smooth light of the galaxy is kept on a grid this many cells across.
const int FIELD_CELLS = 1440;
const double CELL_LY = 100000.0 / FIELD_CELLS;

const Rgb ARM_LIGHT{0.50f, 0.62f, 1.00f};
const Rgb BULGE_LIGHT{1.00f, 0.80f, 0.50f};
const Rgb HALO_LIGHT{0.85f, 0.55f, 0.55f};

// Light of the galaxy as a whole (arms, bulge, halo), three channels per cell.
struct Field {
    std::vector<float> r, g, b;

    Field() : r(FIELD_CELLS * FIELD_CELLS, 0.0f), g(r), b(r) {}

    void splat(double x, double y, double sigmaLy, const Rgb& c, float amount)
    {
        const double cx = (x + HALF_WIDTH) / CELL_LY - 0.5;
        const double cy = (y + HALF_WIDTH) / CELL_LY - 0.5;
        const double sigma = sigmaLy / CELL_LY;
        const int reach = static_cast<int>(std::ceil(sigma * 3.0));
        const int x0 = std::max(0, static_cast<int>(cx) - reach);
        const int x1 = std::min(FIELD_CELLS - 1, static_cast<int>(cx) + reach);
        const int y0 = std::max(0, static_cast<int>(cy) - reach);
        const int y1 = std::min(FIELD_CELLS - 1, static_cast<int>(cy) + reach);
        const double k = -1.0 / (2.0 * sigma * sigma);
        for (int j = y0; j <= y1; ++j) {
            for (int i = x0; i <= x1; ++i) {
                const double dx = i - cx;
                const double dy = j - cy;
                const float f = amount * static_cast<float>(std::exp((dx * dx + dy * dy) * k));
                const size_t n = static_cast<size_t>(j) * FIELD_CELLS + i;
                r[n] += c.r * f;
                g[n] += c.g * f;
                b[n] += c.b * f;
            }
        }
    }

    Rgb sample(double x, double y) const
    {
        const double fx = std::clamp((x + HALF_WIDTH) / CELL_LY - 0.5, 0.0, FIELD_CELLS - 1.001);
        const double fy = std::clamp((y + HALF_WIDTH) / CELL_LY - 0.5, 0.0, FIELD_CELLS - 1.001);
        const int i = static_cast<int>(fx);
        const int j = static_cast<int>(fy);
        const float tx = static_cast<float>(fx - i);
        const float ty = static_cast<float>(fy - j);
        auto at = [&](const std::vector<float>& ch) {
            const size_t n = static_cast<size_t>(j) * FIELD_CELLS + i;
            const float top = ch[n] + (ch[n + 1] - ch[n]) * tx;
            const float bottom = ch[n + FIELD_CELLS] + (ch[n + FIELD_CELLS + 1] - ch[n + FIELD_CELLS]) * tx;
            return top + (bottom - top) * ty;
        };
        return Rgb{at(r), at(g), at(b)};
    }
};

int groupOf(size_t storeIndex) { return static_cast<int>(storeIndex / STARS_PER_GROUP); }

Field buildField()
{
    Field field;
    const std::vector<Star>& stars = *Galaxy::stars();
    for (size_t n = 0; n < stars.size() && n < static_cast<size_t>(LEVEL0_STAR_COUNT); ++n) {
        const Vec2 p = stars[n].position();
        const int group = groupOf(n);
        if (group < 8) {
            field.splat(p.getX(), p.getY(), 650.0, ARM_LIGHT, 0.042f);
            field.splat(p.getX(), p.getY(), 2200.0, ARM_LIGHT, 0.012f);
        } else if (group == 8) {
            field.splat(p.getX(), p.getY(), 900.0, BULGE_LIGHT, 0.05f);
        } else {
            field.splat(p.getX(), p.getY(), 1800.0, HALO_LIGHT, 0.010f);
        }
    }
    return field;
}

// The bulge as a smooth ellipse along the same tilt as its stars, twice as long as wide.
float bulgeLight(double x, double y)
{
    const double s = std::sqrt(0.5);
    const double major = (-x + y) * s;
    const double minor = (x + y) * s;
    const double a = 5200.0;
    const double q = (major * major) / (a * a) + (minor * minor) / (0.25 * a * a);
    return static_cast<float>(0.45 * std::exp(-q * 0.5) + 0.25 * std::exp(-q * 4.0));
}

// Dusty, zero-mean texture; finer octaves only add detail a finer picture can show.
float dust(double x, double y, int octaves)
{
    float sum = 0.5f;
    float amp = 0.55f;
    double fx = x / 6000.0;
    double fy = y / 6000.0;
    for (int i = 0; i < octaves; ++i) {
        sum += amp * (valueNoise(static_cast<float>(fx + 1000.0), static_cast<float>(fy + 1000.0), 17u + 31u * i) - 0.5f);
        fx *= 2.0;
        fy *= 2.0;
        amp *= 0.55f;
    }
    return std::clamp(sum, 0.0f, 1.0f);
}

float tone(float v) { return 1.0f - std::exp(-v); }

Rgb starTint(const Star& star)
{
    // Between the pale dot of the wide map and the class colour of the deep views.
    return mixRgb(rgbFromWord(star.colour(0)), rgbFromWord(star.colour(3)), 0.5f);
}

}  // namespace

bool writeGalaxyImage(const std::string& path, int across, int window, int offset)
{
    if (Galaxy::stars()->empty())
        Galaxy::generate();
    const Field field = buildField();
    const int size = window > 0 ? window : across;
    const int origin = window > 0 ? offset : 0;
    const double lyPerPixel = 100000.0 / across;
    int octaves = 3;
    float exposure = 1.3f;
    float ceiling = 1.0f;
    // Deeper pictures are seen up close, with many more star dots over them: keep them
    // darker, the bright core most of all, so that the dots stand out.
    for (int n = 480; n < across && octaves < 9; n *= 3) {
        octaves += 2;
        exposure *= 0.75f;
        ceiling *= 0.72f;
    }

    Canvas canvas(size, size);
    for (int py = 0; py < size; ++py) {
        const double y = (origin + py + 0.5) * lyPerPixel - HALF_WIDTH;
        for (int px = 0; px < size; ++px) {
            const double x = (origin + px + 0.5) * lyPerPixel - HALF_WIDTH;
            Rgb light = field.sample(x, y);
            const float d = dust(x, y, octaves);
            const float lanes = 0.15f + 1.7f * d;
            const float bulge = bulgeLight(x, y);
            light.r = light.r * lanes + BULGE_LIGHT.r * bulge;
            light.g = light.g * lanes + BULGE_LIGHT.g * bulge;
            light.b = light.b * lanes + BULGE_LIGHT.b * bulge;
            // A whisper of deep-space blue so the black is not flat.
            const float sky = 0.02f * fractalNoise(static_cast<float>(x / 9000.0), static_cast<float>(y / 9000.0), 5u, 3);
            canvas.set(px, py, Rgb{ceiling * tone(light.r * exposure), ceiling * tone(light.g * exposure),
                                   ceiling * tone(light.b * exposure) + sky});
        }
    }

    // Each star's own glow, the same few pixels wide at every scale, centred where the
    // game maps the star: pixel trunc((p + 50000) * N / 100000).
    const std::vector<Star>& stars = *Galaxy::stars();
    const float strength = across <= 160 ? 0.25f : (across <= 480 ? 0.45f : 0.9f);
    const float halo = across <= 160 ? 0.9f : (across <= 480 ? 1.2f : 2.2f);
    for (size_t n = 0; n < stars.size() && n < static_cast<size_t>(LEVEL0_STAR_COUNT); ++n) {
        const Vec2 p = stars[n].position();
        const float cx = static_cast<float>(std::trunc((p.getX() + HALF_WIDTH) * across / 100000.0)) - origin;
        const float cy = static_cast<float>(std::trunc((p.getY() + HALF_WIDTH) * across / 100000.0)) - origin;
        if (cx < -20 || cy < -20 || cx > size + 20 || cy > size + 20)
            continue;
        const Rgb tint = starTint(stars[n]);
        canvas.glow(cx, cy, halo, tint, strength * 0.35f);
        canvas.glow(cx, cy, 0.6f, Rgb{1, 1, 1}, strength);
        if (across >= 4320)
            canvas.glow(cx, cy, halo * 3.0f, tint, 0.08f);
    }
    return writeJpeg(path, size, size, canvas.toBytes(), 88);
}
