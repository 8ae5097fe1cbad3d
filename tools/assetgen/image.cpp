/*
 * Paints RGB pictures in floating point and writes them as BMP or JPEG, with hash-based noise for
 * textures. Canvas holds one float Rgb per pixel, row by row. set and fillRect overwrite pixels,
 * blend and the antialiased shapes mix by coverage, and add and glow accumulate without limit.
 * Channels are clamped only in toBytes, which packs the 8-bit RGB that both writers expect.
 */
#include "tools/assetgen/image.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include <jpeglib.h>

Rgb rgbFromWord(uint32_t rgba)
{
    // Red comes from the top byte, then green and blue, and the low byte is ignored. For example,
    // 0xFF800000 gives (1, about 0.502, 0).
    return Rgb{static_cast<float>((rgba >> 24) & 0xff) / 255.0f,
               static_cast<float>((rgba >> 16) & 0xff) / 255.0f,
               static_cast<float>((rgba >> 8) & 0xff) / 255.0f};
}

Rgb mixRgb(const Rgb& a, const Rgb& b, float t)
{
    // t is not clamped: 0 gives a, 1 gives b, and values outside 0..1 extrapolate.
    return Rgb{a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

Rgb scaleRgb(const Rgb& c, float f) { return Rgb{c.r * f, c.g * f, c.b * f}; }

Canvas::Canvas(int width, int height, const Rgb& fill)
    : m_width(width), m_height(height),
      m_pixels(static_cast<size_t>(width) * static_cast<size_t>(height), fill)
{
}

Rgb Canvas::get(int x, int y) const
{
    // Reads outside the canvas return black, and paste relies on this for source areas past the
    // edge.
    if (x < 0 || y < 0 || x >= m_width || y >= m_height)
        return Rgb{0, 0, 0};
    return m_pixels[static_cast<size_t>(y) * m_width + x];
}

void Canvas::set(int x, int y, const Rgb& c)
{
    if (x < 0 || y < 0 || x >= m_width || y >= m_height)
        return;
    m_pixels[static_cast<size_t>(y) * m_width + x] = c;
}

void Canvas::blend(int x, int y, const Rgb& c, float coverage)
{
    if (x < 0 || y < 0 || x >= m_width || y >= m_height || coverage <= 0.0f)
        return;
    Rgb& p = m_pixels[static_cast<size_t>(y) * m_width + x];
    // Coverage above 1 is capped, so the colour at most replaces the pixel. A coverage of 0.25
    // moves the pixel a quarter of the way toward c.
    p = mixRgb(p, c, std::min(coverage, 1.0f));
}

void Canvas::add(int x, int y, const Rgb& c)
{
    if (x < 0 || y < 0 || x >= m_width || y >= m_height)
        return;
    Rgb& p = m_pixels[static_cast<size_t>(y) * m_width + x];
    // Sums are not capped here; channels above 1 are clamped only when toBytes runs.
    p.r += c.r;
    p.g += c.g;
    p.b += c.b;
}

void Canvas::fillEllipse(float cx, float cy, float rx, float ry, const Rgb& c, float opacity)
{
    const int x0 = static_cast<int>(std::floor(cx - rx - 1));
    const int x1 = static_cast<int>(std::ceil(cx + rx + 1));
    const int y0 = static_cast<int>(std::floor(cy - ry - 1));
    const int y1 = static_cast<int>(std::ceil(cy + ry + 1));
    const float rmin = std::min(rx, ry);
    for (int y = y0; y <= y1; ++y) {
        for (int x = x0; x <= x1; ++x) {
            const float dx = (static_cast<float>(x) - cx) / rx;
            const float dy = (static_cast<float>(y) - cy) / ry;
            // Signed distance to the edge in pixels, approximated through the smaller radius.
            const float d = (std::sqrt(dx * dx + dy * dy) - 1.0f) * rmin;
            // A pixel centre exactly on the edge gets 0.5, and full cover starts half a pixel
            // inside. For a circle of radius 2 at the origin, pixel (1, 0) has d = -1 and full
            // cover, (2, 0) has d = 0 and half cover, and (3, 0) has d = 1 and none.
            const float cover = std::clamp(0.5f - d, 0.0f, 1.0f);
            blend(x, y, c, cover * opacity);
        }
    }
}

void Canvas::fillCircle(float cx, float cy, float r, const Rgb& c, float opacity)
{
    fillEllipse(cx, cy, r, r, c, opacity);
}

void Canvas::fillRect(int x0, int y0, int x1, int y1, const Rgb& c)
{
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x)
            set(x, y, c);
}

void Canvas::line(float x0, float y0, float x1, float y1, float thickness, const Rgb& c)
{
    const float half = thickness * 0.5f;
    const int bx0 = static_cast<int>(std::floor(std::min(x0, x1) - half - 1));
    const int bx1 = static_cast<int>(std::ceil(std::max(x0, x1) + half + 1));
    const int by0 = static_cast<int>(std::floor(std::min(y0, y1) - half - 1));
    const int by1 = static_cast<int>(std::ceil(std::max(y0, y1) + half + 1));
    const float vx = x1 - x0;
    const float vy = y1 - y0;
    // The floor keeps a zero-length line from dividing by zero; such a line draws a round dot of
    // radius half.
    const float len2 = std::max(vx * vx + vy * vy, 1e-6f);
    for (int y = by0; y <= by1; ++y) {
        for (int x = bx0; x <= bx1; ++x) {
            const float px = static_cast<float>(x) - x0;
            const float py = static_cast<float>(y) - y0;
            // t projects the pixel onto the segment and is clamped to its ends. d is therefore the
            // distance to the nearest point of the segment, which makes the ends rounded.
            const float t = std::clamp((px * vx + py * vy) / len2, 0.0f, 1.0f);
            const float dx = px - t * vx;
            const float dy = py - t * vy;
            const float d = std::sqrt(dx * dx + dy * dy) - half;
            blend(x, y, c, std::clamp(0.5f - d, 0.0f, 1.0f));
        }
    }
}

void Canvas::glow(float cx, float cy, float sigma, const Rgb& c, float intensity)
{
    // Beyond 3.5 sigma the Gaussian is below about 0.22% of its peak, so pixels farther out are
    // skipped.
    const float reach = sigma * 3.5f;
    const int x0 = static_cast<int>(std::floor(cx - reach));
    const int x1 = static_cast<int>(std::ceil(cx + reach));
    const int y0 = static_cast<int>(std::floor(cy - reach));
    const int y1 = static_cast<int>(std::ceil(cy + reach));
    const float k = -1.0f / (2.0f * sigma * sigma);
    for (int y = std::max(y0, 0); y <= std::min(y1, m_height - 1); ++y) {
        for (int x = std::max(x0, 0); x <= std::min(x1, m_width - 1); ++x) {
            const float dx = static_cast<float>(x) - cx;
            const float dy = static_cast<float>(y) - cy;
            // A pixel one sigma from the centre receives about 0.61 of the intensity, and
            // overlapping glows add up.
            const float f = intensity * std::exp((dx * dx + dy * dy) * k);
            add(x, y, scaleRgb(c, f));
        }
    }
}

void Canvas::paste(const Canvas& from, int sx, int sy, int w, int h, int dx, int dy)
{
    // Reads outside the source return black and writes outside this canvas are dropped, so the
    // copied block needs no clipping.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            set(dx + x, dy + y, from.get(sx + x, sy + y));
}

std::vector<uint8_t> Canvas::toBytes(bool keepBlack) const
{
    std::vector<uint8_t> out(m_pixels.size() * 3);
    for (size_t i = 0; i < m_pixels.size(); ++i) {
        const Rgb& p = m_pixels[i];
        uint8_t v[3];
        const float ch[3] = {p.r, p.g, p.b};
        for (int k = 0; k < 3; ++k)
            v[k] = static_cast<uint8_t>(std::lround(std::clamp(ch[k], 0.0f, 1.0f) * 255.0f));
        // In 5-6-5 a channel below 8 (red, blue) or 4 (green) vanishes, so lift the
        // darkest pixels enough to survive the conversion when black must not appear.
        if (!keepBlack && v[0] < 8 && v[1] < 4 && v[2] < 8)
            v[1] = 4;
        out[i * 3] = v[0];
        out[i * 3 + 1] = v[1];
        out[i * 3 + 2] = v[2];
    }
    return out;
}

static void putLe32(std::vector<uint8_t>& b, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b.push_back(static_cast<uint8_t>((v >> (8 * i)) & 0xff));
}

static void putLe16(std::vector<uint8_t>& b, uint16_t v)
{
    b.push_back(static_cast<uint8_t>(v & 0xff));
    b.push_back(static_cast<uint8_t>(v >> 8));
}

bool writeBmp(const std::string& path, int width, int height, const std::vector<uint8_t>& rgb)
{
    // Rows are padded to a multiple of four bytes; for example, a width of 5 needs 15 bytes and is
    // stored in 16.
    const uint32_t rowBytes = (static_cast<uint32_t>(width) * 3 + 3) & ~3u;
    const uint32_t dataBytes = rowBytes * static_cast<uint32_t>(height);
    std::vector<uint8_t> b;
    b.reserve(54 + dataBytes);
    b.push_back('B');
    b.push_back('M');
    // The file size counts the 14-byte file header and the 40-byte info header ahead of the pixel
    // data.
    putLe32(b, 54 + dataBytes);
    putLe32(b, 0);
    putLe32(b, 54);
    putLe32(b, 40);
    putLe32(b, static_cast<uint32_t>(width));
    putLe32(b, static_cast<uint32_t>(height));
    putLe16(b, 1);
    putLe16(b, 24);
    putLe32(b, 0);
    putLe32(b, dataBytes);
    putLe32(b, 2835);
    putLe32(b, 2835);
    putLe32(b, 0);
    putLe32(b, 0);
    // Bottom-up rows of blue, green, red.
    for (int y = height - 1; y >= 0; --y) {
        for (int x = 0; x < width; ++x) {
            // rgb is read as width * height * 3 bytes with rows top-down, which is the layout
            // toBytes produces.
            const size_t i = (static_cast<size_t>(y) * width + x) * 3;
            b.push_back(rgb[i + 2]);
            b.push_back(rgb[i + 1]);
            b.push_back(rgb[i]);
        }
        for (uint32_t pad = static_cast<uint32_t>(width) * 3; pad < rowBytes; ++pad)
            b.push_back(0);
    }
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) {
        std::printf("Cannot write %s\n", path.c_str());
        return false;
    }
    const bool ok = std::fwrite(b.data(), 1, b.size(), f) == b.size();
    return std::fclose(f) == 0 && ok;
}

bool writeJpeg(const std::string& path, int width, int height, const std::vector<uint8_t>& rgb,
               int quality)
{
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) {
        std::printf("Cannot write %s\n", path.c_str());
        return false;
    }
    jpeg_compress_struct info;
    jpeg_error_mgr err;
    // libjpeg's standard error manager handles failures, and its default error exit ends the
    // program instead of returning here.
    info.err = jpeg_std_error(&err);
    jpeg_create_compress(&info);
    jpeg_stdio_dest(&info, f);
    info.image_width = static_cast<JDIMENSION>(width);
    info.image_height = static_cast<JDIMENSION>(height);
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, quality, TRUE);
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height) {
        // libjpeg only reads the rows passed for compression, so casting away const is needed only
        // to satisfy the JSAMPROW type.
        JSAMPROW row = const_cast<JSAMPROW>(&rgb[static_cast<size_t>(info.next_scanline) * width * 3]);
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    return std::fclose(f) == 0;
}

float hash01(uint32_t a, uint32_t b, uint32_t c)
{
    // The three inputs are combined and then scrambled with shifts and multiplications. The result
    // takes the top 24 bits over 2^24, which a float holds exactly, so it lies in [0, 1).
    uint32_t h = a * 0x9E3779B1u ^ (b + 0x7F4A7C15u) * 0x85EBCA77u ^ (c + 0x165667B1u) * 0xC2B2AE3Du;
    h ^= h >> 15;
    h *= 0x2C1B3C6Du;
    h ^= h >> 12;
    h *= 0x297A2D39u;
    h ^= h >> 15;
    return static_cast<float>(h >> 8) / 16777216.0f;
}

float valueNoise(float x, float y, uint32_t seed)
{
    const float fx = std::floor(x);
    const float fy = std::floor(y);
    // Casting through int32_t gives negative cells their own wrapped unsigned values, so cell -1
    // and cell 0 hash differently.
    const uint32_t ix = static_cast<uint32_t>(static_cast<int32_t>(fx));
    const uint32_t iy = static_cast<uint32_t>(static_cast<int32_t>(fy));
    float tx = x - fx;
    float ty = y - fy;
    // The smoothstep 3t^2 - 2t^3 makes the blend flat at cell edges, and at t = 0.5 it stays 0.5.
    tx = tx * tx * (3.0f - 2.0f * tx);
    ty = ty * ty * (3.0f - 2.0f * ty);
    const float a = hash01(ix, iy, seed);
    const float b = hash01(ix + 1, iy, seed);
    const float c = hash01(ix, iy + 1, seed);
    const float d = hash01(ix + 1, iy + 1, seed);
    return (a + (b - a) * tx) + ((c + (d - c) * tx) - (a + (b - a) * tx)) * ty;
}

float fractalNoise(float x, float y, uint32_t seed, int octaves)
{
    float sum = 0.0f;
    float amp = 0.5f;
    float norm = 0.0f;
    for (int i = 0; i < octaves; ++i) {
        sum += valueNoise(x, y, seed + static_cast<uint32_t>(i) * 101u) * amp;
        norm += amp;
        // Each octave raises the frequency by 2.03 and halves the weight. Dividing by the summed
        // weights keeps the result in [0, 1); for example, three octaves weigh 0.5, 0.25 and
        // 0.125, for a total of 0.875.
        x *= 2.03f;
        y *= 2.03f;
        amp *= 0.5f;
    }
    return sum / norm;
}
