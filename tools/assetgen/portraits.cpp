/*
 * Paints the game's cargo icons, the cargo-hold strip and two talking portraits on a Canvas, and
 * saves each as a BMP. Each picture is built back to front by a function that returns a fresh
 * Canvas, so later shapes cover earlier ones and the call order decides what shows. Animated
 * strips repaint a whole portrait once per frame and paste the same small window from each frame
 * into side-by-side slots of one narrow picture. writePortraitBitmap maps a name to one of these
 * painters and writes the result through save.
 */
#include "tools/assetgen/portraits.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>

#include "tools/assetgen/image.h"

namespace {

// Race colours as the game uses them (RGBA words): Ancient, Industrialist, Futurist.
const uint32_t RACE_COLOURS[3] = {0xbf007fff, 0x007fbfff, 0x7fbf00ff};

// Icon tiles are 30 pixels square, with nine in a row. The hold has ten 32-pixel slots, and
// portraits are 160 pixels square.
const int ICON_SIZE = 30;
const int HOLD_WIDTH = 320;
const int HOLD_HEIGHT = 34;
const int PANEL_SIZE = 160;
// Where the animated strips go on the 160 x 160 portraits (screen rectangle minus the
// panel's corner at 480, 0).
const int FACE_X = 69, FACE_Y = 38, FACE_W = 39, FACE_H = 53, FACE_FRAMES = 4;
// Each strip is frames x w wide and h tall, so the face strip is 156 x 53 and the jaw strip is 99
// x 25.
const int JAW_X = 62, JAW_Y = 71, JAW_W = 33, JAW_H = 25, JAW_FRAMES = 3;

const float PI = 3.14159265f;

// An ellipse lit from the upper left, as if it were a rounded body.
void shadedEllipse(Canvas& c, float cx, float cy, float rx, float ry, const Rgb& colour, float shine = 0.35f)
{
    // Bounding box with one pixel of margin for the soft edge.
    const int x0 = static_cast<int>(cx - rx - 1), x1 = static_cast<int>(cx + rx + 1);
    const int y0 = static_cast<int>(cy - ry - 1), y1 = static_cast<int>(cy + ry + 1);
    for (int y = y0; y <= y1; ++y) {
        for (int x = x0; x <= x1; ++x) {
            const float nx = (static_cast<float>(x) - cx) / rx;
            const float ny = (static_cast<float>(y) - cy) / ry;
            const float r2 = nx * nx + ny * ny;
            // Roughly how far the pixel lies outside the outline, in pixels, scaled by the smaller
            // radius. cover = 0.5 - edge gives 0.5 on the outline and full cover half a pixel
            // inside: with rx = ry = 8, a pixel 7.5 from the centre has edge -0.5 and cover 1.
            const float edge = (std::sqrt(r2) - 1.0f) * std::min(rx, ry);
            const float cover = std::clamp(0.5f - edge, 0.0f, 1.0f);
            if (cover <= 0.0f)
                continue;
            // Treats the ellipse as a hemisphere: nz is the surface height, so the normal tilts
            // outward toward the rim.
            const float nz = std::sqrt(std::max(0.0f, 1.0f - r2));
            // Diffuse light from the upper left and in front; the power of 24 below gives a small
            // highlight offset the same way.
            const float lambert = std::max(0.0f, -0.45f * nx - 0.55f * ny + 0.70f * nz);
            const float highlight = std::pow(std::max(0.0f, -0.3f * nx - 0.4f * ny + 0.86f * nz), 24.0f);
            // Brightness runs from 0.25 of the colour in shadow to 1.1 where the surface faces the
            // light, then the highlight mixes toward white in proportion to shine.
            Rgb p = scaleRgb(colour, 0.25f + 0.85f * lambert);
            p = mixRgb(p, Rgb{1, 1, 1}, highlight * shine);
            c.blend(x, y, p, cover);
        }
    }
}

// Bounds are inclusive. t runs from 0 at y0 to 1 at y1, and a single row gets the top colour.
void verticalGradient(Canvas& c, int x0, int y0, int x1, int y1, const Rgb& top, const Rgb& bottom)
{
    for (int y = y0; y <= y1; ++y) {
        const float t = y1 > y0 ? static_cast<float>(y - y0) / static_cast<float>(y1 - y0) : 0.0f;
        for (int x = x0; x <= x1; ++x)
            c.set(x, y, mixRgb(top, bottom, t));
    }
}

// One-pixel border around the whole canvas.
void frame(Canvas& c, const Rgb& colour)
{
    for (int i = 0; i < c.width(); ++i) {
        c.set(i, 0, colour);
        c.set(i, c.height() - 1, colour);
    }
    for (int j = 0; j < c.height(); ++j) {
        c.set(0, j, colour);
        c.set(c.width() - 1, j, colour);
    }
}

// Teeth are thick spokes from 0.7 to 1.15 of r. They are drawn before the disc, which covers their
// inner ends so only the tips show; the hub uses the same colour at 0.35 brightness.
void gear(Canvas& c, float cx, float cy, float r, int teeth, const Rgb& colour, float phase)
{
    for (int t = 0; t < teeth; ++t) {
        const float a = phase + 2.0f * PI * t / teeth;
        c.line(cx + std::cos(a) * r * 0.7f, cy + std::sin(a) * r * 0.7f, cx + std::cos(a) * r * 1.15f,
               cy + std::sin(a) * r * 1.15f, r * 0.35f, colour);
    }
    c.fillCircle(cx, cy, r, colour);
    c.fillCircle(cx, cy, r * 0.35f, scaleRgb(colour, 0.35f));
}

// ---- Cargo icons: one artifact per race, more ornate with rarity ----

void ancientIcon(Canvas& c, int ox, int rarity, const Rgb& race)
{
    // ox is the left edge of the 30-pixel tile, and shapes are placed about its centre column.
    const float cx = ox + 15.0f;
    // An urn: body, neck, lip; rarer ones gain handles and a gold band.
    shadedEllipse(c, cx, 19.0f, 8.5f, 8.0f, race);
    c.fillRect(ox + 12, 7, ox + 18, 12, scaleRgb(race, 0.8f));
    c.fillEllipse(cx, 7.0f, 5.5f, 1.8f, scaleRgb(race, 1.1f));
    c.fillRect(ox + 10, 26, ox + 20, 27, scaleRgb(race, 0.6f));
    if (rarity >= 1) {
        c.line(cx - 7, 11, cx - 10, 17, 1.5f, Rgb{0.9f, 0.75f, 0.3f});
        c.line(cx + 7, 11, cx + 10, 17, 1.5f, Rgb{0.9f, 0.75f, 0.3f});
        c.line(cx - 8, 19, cx + 8, 19, 1.6f, Rgb{0.95f, 0.8f, 0.3f});
    }
    if (rarity >= 2) {
        c.fillCircle(cx, 19.0f, 2.2f, Rgb{0.3f, 1.0f, 0.9f});
        c.glow(cx, 19.0f, 3.0f, Rgb{0.3f, 1.0f, 0.9f}, 0.35f);
    }
}

void industrialistIcon(Canvas& c, int ox, int rarity, const Rgb& race)
{
    // For rarer pieces the main cog moves 3 left and 2 down to make room for the smaller cog at
    // its upper right.
    const float cx = ox + 15.0f;
    // A cog; rarer ones a second cog and a glowing power cell.
    gear(c, cx - (rarity >= 1 ? 3.0f : 0.0f), 15.0f + (rarity >= 1 ? 2.0f : 0.0f), 7.5f, 8, mixRgb(race, Rgb{0.8f, 0.85f, 0.9f}, 0.3f), 0.1f);
    if (rarity >= 1)
        gear(c, cx + 7.0f, 8.0f, 4.5f, 6, Rgb{0.75f, 0.75f, 0.7f}, 0.4f);
    if (rarity >= 2) {
        c.fillRect(ox + 19, 18, ox + 26, 27, Rgb{0.2f, 0.25f, 0.3f});
        c.fillRect(ox + 20, 20, ox + 25, 26, Rgb{1.0f, 0.7f, 0.1f});
        c.glow(ox + 22.5f, 23.0f, 3.0f, Rgb{1.0f, 0.6f, 0.1f}, 0.3f);
    }
}

void futuristIcon(Canvas& c, int ox, int rarity, const Rgb& race)
{
    const float cx = ox + 15.0f;
    // A crystal; rarer ones orbited by rings and sparks.
    const Rgb light = mixRgb(race, Rgb{1, 1, 1}, 0.4f);
    for (int y = 5; y <= 25; ++y) {
        const float t = static_cast<float>(y - 5) / 20.0f;
        // Half-width grows from 0 at y 5 to 7 at t 0.35 (y 12), then narrows to 0 at y 25, giving
        // a kite. Columns left of centre take the lighter shade, so the crystal looks faceted.
        const float half = (t < 0.35f ? t / 0.35f : (1.0f - t) / 0.65f) * 7.0f;
        for (int x = static_cast<int>(cx - half); x <= static_cast<int>(cx + half); ++x)
            c.set(x, y, static_cast<float>(x) < cx ? light : race);
    }
    if (rarity >= 1) {
        // 48 points on an 11 x 4 ellipse, truncated to whole pixels, make a flat ring.
        for (int k = 0; k < 48; ++k) {
            const float a = 2.0f * PI * k / 48.0f;
            c.blend(static_cast<int>(cx + std::cos(a) * 11.0f), static_cast<int>(15.0f + std::sin(a) * 4.0f), Rgb{0.8f, 1.0f, 0.6f}, 0.9f);
        }
    }
    if (rarity >= 2) {
        c.glow(cx, 12.0f, 3.5f, Rgb{0.9f, 1.0f, 0.7f}, 0.5f);
        c.fillCircle(ox + 5.0f, 6.0f, 1.2f, Rgb{1, 1, 1});
        c.fillCircle(ox + 25.0f, 24.0f, 1.2f, Rgb{1, 1, 1});
    }
}

Canvas cargoIcons()
{
    // Nine tiles in one row, grouped by race: ox = 90 * race + 30 * rarity, so race 1 at rarity 2
    // starts at x 150.
    Canvas c(ICON_SIZE * 9, ICON_SIZE);
    for (int race = 0; race < 3; ++race) {
        const Rgb colour = rgbFromWord(RACE_COLOURS[race]);
        for (int rarity = 0; rarity < 3; ++rarity) {
            const int ox = 90 * race + 30 * rarity;
            // A dark tile tinted by the race, brighter for rarer pieces.
            const Rgb tile = mixRgb(Rgb{0.05f, 0.05f, 0.08f}, colour, 0.12f + 0.08f * rarity);
            verticalGradient(c, ox, 0, ox + 29, 29, scaleRgb(tile, 1.4f), scaleRgb(tile, 0.6f));
            // Lighter top and left edges with darker bottom and right edges bevel the tile
            // outward.
            for (int i = 0; i < 30; ++i) {
                c.set(ox + i, 0, scaleRgb(colour, 0.6f));
                c.set(ox + i, 29, scaleRgb(colour, 0.3f));
                c.set(ox, i, scaleRgb(colour, 0.6f));
                c.set(ox + 29, i, scaleRgb(colour, 0.3f));
            }
            if (race == 0)
                ancientIcon(c, ox, rarity, colour);
            else if (race == 1)
                industrialistIcon(c, ox, rarity, colour);
            else
                futuristIcon(c, ox, rarity, colour);
            // Rarity pips in the corner.
            for (int p = 0; p <= rarity; ++p)
                c.fillCircle(ox + 4.0f + 4.0f * p, 26.0f, 1.3f, Rgb{1.0f, 0.9f, 0.4f});
        }
    }
    return c;
}

Canvas cargoHold()
{
    Canvas c(HOLD_WIDTH, HOLD_HEIGHT);
    verticalGradient(c, 0, 0, HOLD_WIDTH - 1, HOLD_HEIGHT - 1, Rgb{0.16f, 0.17f, 0.22f}, Rgb{0.06f, 0.06f, 0.09f});
    for (int slot = 0; slot < 10; ++slot) {
        const int x = 32 * slot;
        // A recessed bay under each icon position (1 + 32i, 2, 30 x 30).
        c.fillRect(x + 1, 2, x + 30, 31, Rgb{0.04f, 0.04f, 0.06f});
        // Dark top and left edges with light bottom and right edges make each bay look sunken, the
        // reverse of the icon tiles' bevel.
        for (int i = 0; i < 30; ++i) {
            c.set(x + 1 + i, 2, Rgb{0.02f, 0.02f, 0.03f});
            c.set(x + 1 + i, 31, Rgb{0.25f, 0.27f, 0.33f});
            c.set(x + 1, 2 + i, Rgb{0.02f, 0.02f, 0.03f});
            c.set(x + 30, 2 + i, Rgb{0.25f, 0.27f, 0.33f});
        }
        // Rivets between bays.
        c.fillCircle(x + 0.5f, 6.0f, 0.8f, Rgb{0.4f, 0.42f, 0.5f});
        c.fillCircle(x + 0.5f, 28.0f, 0.8f, Rgb{0.4f, 0.42f, 0.5f});
    }
    return c;
}

// ---- Industrialist: a blue-skinned foreman in goggles before a smoky works ----

// mouth 0 closed, 1 half open, 2 wide open; blink closes the eyes.
Canvas industrialist(int mouth, bool blink)
{
    // The race colour moved a quarter of the way toward a pale blue.
    const Rgb skin = mixRgb(rgbFromWord(RACE_COLOURS[1]), Rgb{0.6f, 0.8f, 0.9f}, 0.25f);
    Canvas c(PANEL_SIZE, PANEL_SIZE);
    verticalGradient(c, 0, 0, 159, 159, Rgb{0.30f, 0.18f, 0.10f}, Rgb{0.05f, 0.04f, 0.05f});
    // Chimneys and smoke of the works behind.
    for (int k = 0; k < 3; ++k) {
        // Chimneys stand at x 12, 34 and 56 with tops at y 40, 52 and 64. Each puff rises 7,
        // drifts 3 right and grows 1 in radius, drawn at 0.35 opacity.
        const int x = 12 + 22 * k;
        c.fillRect(x, 40 + 12 * k, x + 8, 159, Rgb{0.12f, 0.09f, 0.08f});
        for (int p = 0; p < 5; ++p)
            c.fillCircle(x + 4.0f + 3.0f * p, 34.0f + 12.0f * k - 7.0f * p, 4.0f + p, Rgb{0.35f, 0.3f, 0.3f}, 0.35f);
    }
    // The background cogs come before the figure, so it covers them.
    gear(c, 140.0f, 30.0f, 14.0f, 10, Rgb{0.22f, 0.18f, 0.15f}, 0.2f);
    gear(c, 18.0f, 140.0f, 12.0f, 9, Rgb{0.2f, 0.16f, 0.13f}, 0.5f);
    // Shoulders in overalls with brass buttons.
    shadedEllipse(c, 86.0f, 165.0f, 62.0f, 42.0f, Rgb{0.25f, 0.3f, 0.4f}, 0.1f);
    c.fillCircle(70.0f, 145.0f, 2.5f, Rgb{0.85f, 0.7f, 0.3f});
    c.fillCircle(102.0f, 145.0f, 2.5f, Rgb{0.85f, 0.7f, 0.3f});
    // Neck with a breathing tube.
    shadedEllipse(c, 88.0f, 112.0f, 16.0f, 18.0f, scaleRgb(skin, 0.8f));
    c.line(104.0f, 96.0f, 128.0f, 140.0f, 4.0f, Rgb{0.3f, 0.3f, 0.3f});
    // Head: a tall cranium with ear fins.
    shadedEllipse(c, 62.0f, 66.0f, 7.0f, 12.0f, scaleRgb(skin, 0.85f));
    shadedEllipse(c, 114.0f, 66.0f, 7.0f, 12.0f, scaleRgb(skin, 0.85f));
    // The head is painted after both ear fins, so it overlaps their inner halves.
    shadedEllipse(c, 88.0f, 60.0f, 28.0f, 42.0f, skin);
    // Helmet band across the brow with a lamp.
    c.fillRect(60, 30, 116, 36, Rgb{0.5f, 0.42f, 0.25f});
    c.fillCircle(88.0f, 28.0f, 5.0f, Rgb{1.0f, 0.9f, 0.5f});
    c.glow(88.0f, 28.0f, 5.0f, Rgb{1.0f, 0.8f, 0.4f}, 0.3f);
    // Goggled eyes.
    const float eyeY = 54.0f;
    // side -1 and 1 place the goggles at x 78 and 98.
    for (int side = -1; side <= 1; side += 2) {
        const float ex = 88.0f + side * 10.0f;
        c.fillCircle(ex, eyeY, 8.0f, Rgb{0.55f, 0.45f, 0.25f});
        // A blink fills the lens with darker skin and draws the shut lid as a line instead of the
        // iris and pupil.
        if (blink) {
            c.fillCircle(ex, eyeY, 6.0f, scaleRgb(skin, 0.75f));
            c.line(ex - 5, eyeY + 1, ex + 5, eyeY + 1, 1.5f, Rgb{0.05f, 0.1f, 0.15f});
        } else {
            c.fillCircle(ex, eyeY, 6.0f, Rgb{0.9f, 0.95f, 0.8f});
            c.fillCircle(ex + 1.0f, eyeY + 0.5f, 3.0f, Rgb{0.8f, 0.3f, 0.05f});
            c.fillCircle(ex + 1.0f, eyeY + 0.5f, 1.4f, Rgb{0.02f, 0.02f, 0.02f});
            c.fillCircle(ex - 1.5f, eyeY - 2.0f, 1.0f, Rgb{1, 1, 1});
        }
    }
    c.line(82.0f, eyeY, 94.0f, eyeY, 2.0f, Rgb{0.4f, 0.32f, 0.2f});
    // Nose slits.
    c.line(85.0f, 66.0f, 86.0f, 70.0f, 1.2f, scaleRgb(skin, 0.4f));
    c.line(91.0f, 66.0f, 90.0f, 70.0f, 1.2f, scaleRgb(skin, 0.4f));
    // Mouth.
    const float mouthY = 80.0f;
    // Mouth 0 is a line. Otherwise a dark ellipse 3 or 6 tall gets a band of teeth along its top:
    // for mouth 2 the ellipse centres on y 81.8 and the teeth start at row 75.
    if (mouth == 0) {
        c.line(78.0f, mouthY, 98.0f, mouthY, 2.0f, Rgb{0.05f, 0.1f, 0.2f});
    } else {
        const float open = mouth == 1 ? 3.0f : 6.0f;
        c.fillEllipse(88.0f, mouthY + open * 0.3f, 10.0f, open, Rgb{0.08f, 0.02f, 0.05f});
        c.fillRect(81, static_cast<int>(mouthY - open * 0.7f), 95, static_cast<int>(mouthY - open * 0.7f) + 1, Rgb{0.9f, 0.9f, 0.8f});
    }
    // The same blue frame is used on both portraits.
    frame(c, Rgb{0.25f, 0.25f, 1.0f});
    return c;
}

// ---- Futurist: a green, smooth-skulled being with a visor before the stars ----

// jaw 0 closed, 1 and 2 ever more open.
Canvas futurist(int jaw)
{
    // The race colour moved a fifth of the way toward a pale green.
    const Rgb skin = mixRgb(rgbFromWord(RACE_COLOURS[2]), Rgb{0.85f, 1.0f, 0.7f}, 0.2f);
    Canvas c(PANEL_SIZE, PANEL_SIZE);
    verticalGradient(c, 0, 0, 159, 159, Rgb{0.02f, 0.05f, 0.12f}, Rgb{0.0f, 0.0f, 0.02f});
    // hash01 keyed by the star index and 1, 2 or 3 gives x, y and a brightness of 0.3..0.9.
    for (int k = 0; k < 70; ++k) {
        const float x = hash01(static_cast<uint32_t>(k), 1u) * 160.0f;
        const float y = hash01(static_cast<uint32_t>(k), 2u) * 160.0f;
        c.glow(x, y, 0.6f, Rgb{0.8f, 0.9f, 1.0f}, 0.3f + 0.6f * hash01(static_cast<uint32_t>(k), 3u));
    }
    // A ringed planet behind the head.
    shadedEllipse(c, 28.0f, 128.0f, 22.0f, 22.0f, Rgb{0.5f, 0.3f, 0.6f}, 0.1f);
    c.line(0.0f, 136.0f, 58.0f, 118.0f, 1.5f, Rgb{0.8f, 0.7f, 0.9f});
    // Collar of a suit.
    shadedEllipse(c, 78.0f, 168.0f, 58.0f, 40.0f, Rgb{0.7f, 0.75f, 0.8f}, 0.6f);
    c.line(40.0f, 140.0f, 116.0f, 140.0f, 2.0f, rgbFromWord(RACE_COLOURS[2]));
    // Neck and the smooth, wide skull with two antennae.
    shadedEllipse(c, 78.0f, 106.0f, 14.0f, 26.0f, scaleRgb(skin, 0.8f));
    c.line(64.0f, 26.0f, 52.0f, 6.0f, 1.5f, Rgb{0.7f, 0.8f, 0.7f});
    c.line(92.0f, 26.0f, 104.0f, 6.0f, 1.5f, Rgb{0.7f, 0.8f, 0.7f});
    c.glow(52.0f, 6.0f, 2.0f, Rgb{0.7f, 1.0f, 0.4f}, 0.9f);
    c.glow(104.0f, 6.0f, 2.0f, Rgb{0.7f, 1.0f, 0.4f}, 0.9f);
    shadedEllipse(c, 78.0f, 55.0f, 38.0f, 34.0f, skin, 0.5f);
    // The jaw hangs below the skull and drops as it talks.
    const float drop = jaw == 0 ? 0.0f : (jaw == 1 ? 2.5f : 5.0f);
    if (drop > 0.0f)
        c.fillEllipse(78.0f, 80.0f + drop * 0.5f, 11.0f, 3.0f + drop * 0.6f, Rgb{0.05f, 0.02f, 0.04f});
    shadedEllipse(c, 78.0f, 84.0f + drop, 14.0f, 7.0f, scaleRgb(skin, 0.9f), 0.3f);
    // A dark mouth line on the closed jaw.
    if (drop == 0.0f)
        c.line(70.0f, 78.5f, 86.0f, 78.5f, 1.2f, scaleRgb(skin, 0.35f));
    // Visor across the eyes.
    for (int y = 44; y <= 58; ++y) {
        for (int x = 48; x <= 108; ++x) {
            const float nx = (static_cast<float>(x) - 78.0f) / 31.0f;
            const float ny = (static_cast<float>(y) - 51.0f) / 7.5f;
            // A superellipse, |nx|^4 + ny^2 <= 1, flatter at the sides than an ellipse. It shades
            // from cyan at row 44 to dark teal at row 58.
            if (nx * nx * nx * nx + ny * ny <= 1.0f) {
                const float t = static_cast<float>(y - 44) / 14.0f;
                c.set(x, y, mixRgb(Rgb{0.5f, 1.0f, 0.9f}, Rgb{0.0f, 0.2f, 0.3f}, t));
            }
        }
    }
    // The glint and the two red eyes are painted over the visor.
    c.line(56.0f, 47.0f, 72.0f, 47.0f, 1.0f, Rgb{0.9f, 1.0f, 1.0f});
    c.fillCircle(66.0f, 52.0f, 2.0f, Rgb{1.0f, 0.3f, 0.2f});
    c.fillCircle(90.0f, 52.0f, 2.0f, Rgb{1.0f, 0.3f, 0.2f});
    frame(c, Rgb{0.25f, 0.25f, 1.0f});
    return c;
}

// Repaints a full portrait for each frame and copies its w x h window at (x, y) to x = w * f. The
// jaw strip, for example, takes 33 x 25 from (62, 71) of futurist(0), (1) and (2).
Canvas strip(int frames, int x, int y, int w, int h, Canvas (*paint)(int))
{
    Canvas out(w * frames, h);
    for (int f = 0; f < frames; ++f)
        out.paste(paint(f), x, y, w, h, w * f, 0);
    return out;
}

// Frames 0 to 2 open the mouth step by step with the eyes open; frame 3 closes the mouth and
// blinks.
Canvas industrialistFrame(int f) { return f == 3 ? industrialist(0, true) : industrialist(f, false); }
Canvas futuristFrame(int f) { return futurist(f); }

// toBytes with its default keeps pure black pixels black.
bool save(const Canvas& c, const std::string& path) { return writeBmp(path, c.width(), c.height(), c.toBytes()); }

}  // namespace

// The still portraits are frame 0: mouth or jaw closed and eyes open.
bool writePortraitBitmap(const std::string& name, const std::string& path)
{
    if (name == "cargo-icons")
        return save(cargoIcons(), path);
    if (name == "cargo-hold")
        return save(cargoHold(), path);
    if (name == "industrialist")
        return save(industrialist(0, false), path);
    if (name == "industrialist-face")
        return save(strip(FACE_FRAMES, FACE_X, FACE_Y, FACE_W, FACE_H, industrialistFrame), path);
    if (name == "futurist")
        return save(futurist(0), path);
    if (name == "futurist-jaw")
        return save(strip(JAW_FRAMES, JAW_X, JAW_Y, JAW_W, JAW_H, futuristFrame), path);
    std::printf("Unknown bitmap %s\n", name.c_str());
    return false;
}
