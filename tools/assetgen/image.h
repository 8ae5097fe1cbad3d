// Plain RGB pictures for the asset generator: a float canvas to paint on, and writers
// for the two file formats the game loads (24-bit BMP and baseline JPEG).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct Rgb {
    float r;
    float g;
    float b;
};

Rgb rgbFromWord(uint32_t rgba);
Rgb mixRgb(const Rgb& a, const Rgb& b, float t);
Rgb scaleRgb(const Rgb& c, float f);

class Canvas {
public:
    Canvas(int width, int height, const Rgb& fill = Rgb{0, 0, 0});

    int width() const { return m_width; }
    int height() const { return m_height; }
    Rgb get(int x, int y) const;
    void set(int x, int y, const Rgb& c);
    // Paints c over the pixel with the given coverage (0..1); outside pixels are ignored.
    void blend(int x, int y, const Rgb& c, float coverage);
    void add(int x, int y, const Rgb& c);

    // Shapes with soft (anti-aliased) edges; coordinates are pixel centres.
    void fillEllipse(float cx, float cy, float rx, float ry, const Rgb& c, float opacity = 1.0f);
    void fillCircle(float cx, float cy, float r, const Rgb& c, float opacity = 1.0f);
    void fillRect(int x0, int y0, int x1, int y1, const Rgb& c);
    void line(float x0, float y0, float x1, float y1, float thickness, const Rgb& c);
    // Additive radial glow: intensity * exp(-d^2 / (2 sigma^2)).
    void glow(float cx, float cy, float sigma, const Rgb& c, float intensity);

    // Whole-pixel copy of the region into this canvas at (dx, dy).
    void paste(const Canvas& from, int sx, int sy, int w, int h, int dx, int dy);

    // Bytes R, G, B per pixel, rows top to bottom, values clamped to 0..255. Pixels that
    // would round to pure black stay black only where they are black; keepBlack false
    // lifts near-black pixels to value 1 so colour-keyed blits never punch holes.
    std::vector<uint8_t> toBytes(bool keepBlack = true) const;

private:
    int m_width;
    int m_height;
    std::vector<Rgb> m_pixels;
};

// Both return false (and say why on standard output) when the file cannot be written.
bool writeBmp(const std::string& path, int width, int height, const std::vector<uint8_t>& rgb);
bool writeJpeg(const std::string& path, int width, int height, const std::vector<uint8_t>& rgb,
               int quality);

// A fixed hash of integers to 0..1, for textures that must come out the same every build.
float hash01(uint32_t a, uint32_t b, uint32_t c = 0);
// Smooth value noise of period-free lattice scale 1 at (x, y), 0..1.
float valueNoise(float x, float y, uint32_t seed);
// Sum of octaves of value noise, roughly 0..1.
float fractalNoise(float x, float y, uint32_t seed, int octaves);
