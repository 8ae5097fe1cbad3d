/*
 * Test helpers that open the game window through a Screen and read its SDL surface back by raw
 * pixel value. pixelAt does every read: it checks bounds and handles 2-, 3- and 4-byte pixels.
 * forEachPixel clips a rectangle to the surface for counting and copying, while
 * boundsOfPixelsOtherThan does its own checks. Expected colours must be mapped with pixelFor
 * before they are compared.
 */
#include "tests/support/drawing.h"

#include "client/screen.h"
#include "tests/support/sdl_events.h"

namespace testsupport {

TestScreen::TestScreen()
{
    initVideo();
    m_screen.reset(new Screen());
}

TestScreen::~TestScreen() = default;

// The surface comes from a static Screen member, not through m_screen.
SDL_Surface* TestScreen::surface() const { return Screen::surface(); }

void TestScreen::fill(uint32_t rgba)
{
    SDL_Surface* s = surface();
    // When there is no surface, nothing is filled.
    if (s)
        SDL_FillRect(s, nullptr, pixelFor(s, rgba));
}

uint32_t pixelFor(SDL_Surface* surface, uint32_t rgba)
{
    // Only the top three bytes are kept: 0xFF800011 maps as r=0xFF, g=0x80, b=0x00, and alpha 0x11
    // is dropped.
    return SDL_MapRGB(surface->format, static_cast<Uint8>(rgba >> 24), static_cast<Uint8>(rgba >> 16),
                      static_cast<Uint8>(rgba >> 8));
}

uint32_t pixelAt(SDL_Surface* surface, int x, int y)
{
    if (!surface || x < 0 || y < 0 || x >= surface->w || y >= surface->h)
        return 0;
    const Uint8* row = static_cast<const Uint8*>(surface->pixels) + y * surface->pitch;
    switch (surface->format->BytesPerPixel) {
    case 2:
        return reinterpret_cast<const Uint16*>(row)[x];
    case 3: {
        const Uint8* p = row + 3 * x;
        // The three bytes are read in memory order for the platform's byte order, so the value
        // matches what SDL_MapRGB gives for a 24-bit format.
        return SDL_BYTEORDER == SDL_LIL_ENDIAN ? (p[0] | p[1] << 8 | p[2] << 16) : (p[2] | p[1] << 8 | p[0] << 16);
    }
    case 4:
        return reinterpret_cast<const Uint32*>(row)[x];
    default:
        // 1-byte surfaces read as 0, like out-of-range points.
        return 0;
    }
}

uint32_t rgbAt(SDL_Surface* surface, int x, int y)
{
    Uint8 r = 0, g = 0, b = 0;
    SDL_GetRGB(pixelAt(surface, x, y), surface->format, &r, &g, &b);
    return (static_cast<uint32_t>(r) << 16) | (static_cast<uint32_t>(g) << 8) | b;
}

namespace {
template <typename F>
void forEachPixel(SDL_Surface* surface, const SDL_Rect& area, F f)
{
    // A start below 0 clamps to 0 and the end clamps to the surface size: x=-5, w=10 visits x 0 to
    // 4, and an area fully outside visits nothing.
    int x0 = area.x < 0 ? 0 : area.x, y0 = area.y < 0 ? 0 : area.y;
    int x1 = area.x + area.w, y1 = area.y + area.h;
    if (x1 > surface->w)
        x1 = surface->w;
    if (y1 > surface->h)
        y1 = surface->h;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            f(pixelAt(surface, x, y));
}
}  // namespace

int countPixels(SDL_Surface* surface, const SDL_Rect& area, uint32_t pixel)
{
    int n = 0;
    forEachPixel(surface, area, [&](uint32_t p) { n += p == pixel; });
    return n;
}

int countPixelsOtherThan(SDL_Surface* surface, const SDL_Rect& area, uint32_t pixel)
{
    int n = 0;
    forEachPixel(surface, area, [&](uint32_t p) { n += p != pixel; });
    return n;
}

SDL_Rect boundsOfPixelsOtherThan(SDL_Surface* surface, const SDL_Rect& area, uint32_t pixel)
{
    // The starts lie past the area's end and the ends are -1, so the first differing pixel sets
    // all four values; x1 stays -1 when none is found.
    int x0 = area.x + area.w, y0 = area.y + area.h, x1 = -1, y1 = -1;
    for (int y = area.y; y < area.y + area.h; ++y) {
        for (int x = area.x; x < area.x + area.w; ++x) {
            if (x < 0 || y < 0 || x >= surface->w || y >= surface->h || pixelAt(surface, x, y) == pixel)
                continue;
            x0 = x < x0 ? x : x0;
            y0 = y < y0 ? y : y0;
            x1 = x > x1 ? x : x1;
            y1 = y > y1 ? y : y1;
        }
    }
    // Differing pixels at only (3,4) and (5,7) give rect(3,4,3,4).
    return x1 < 0 ? rect(area.x, area.y, 0, 0) : rect(x0, y0, x1 - x0 + 1, y1 - y0 + 1);
}

std::string pixelBytes(SDL_Surface* surface, const SDL_Rect& area)
{
    std::string bytes;
    // Each pixel adds 4 bytes in host byte order, whatever the surface depth.
    forEachPixel(surface, area, [&](uint32_t p) { bytes.append(reinterpret_cast<const char*>(&p), sizeof p); });
    return bytes;
}

bool saveSurface(SDL_Surface* surface, const std::string& path)
{
    return surface && SDL_SaveBMP(surface, path.c_str()) == 0;
}

SDL_Rect rect(int x, int y, int w, int h)
{
    SDL_Rect r;
    // SDL_Rect's fields are 16-bit, so each value is cast to its field type.
    r.x = static_cast<Sint16>(x);
    r.y = static_cast<Sint16>(y);
    r.w = static_cast<Uint16>(w);
    r.h = static_cast<Uint16>(h);
    return r;
}

}  // namespace testsupport
