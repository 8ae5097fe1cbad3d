// Drawing on the dummy video driver: the game's window opened for a test, and its
// pixels read back. Colours are compared as the 16-bit surface stores them, so an
// expected RGBA word goes through pixelFor first.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "SDL.h"

class Screen;

namespace testsupport {

// Opens the 800 x 480 window on the dummy driver for the lifetime of the object.
class TestScreen {
public:
    TestScreen();
    ~TestScreen();
    TestScreen(const TestScreen&) = delete;
    TestScreen& operator=(const TestScreen&) = delete;

    SDL_Surface* surface() const;
    // Fills the whole window with one colour (0xRRGGBBAA; alpha ignored).
    void fill(uint32_t rgba);

private:
    std::unique_ptr<Screen> m_screen;
};

// The pixel value a colour word 0xRRGGBBAA becomes on that surface (alpha ignored).
uint32_t pixelFor(SDL_Surface* surface, uint32_t rgba);
// The raw pixel at (x, y) of a 16-, 24- or 32-bit surface; 0 outside it.
uint32_t pixelAt(SDL_Surface* surface, int x, int y);
// The pixel at (x, y) as 0xRRGGBB, as the surface's format gives it back.
uint32_t rgbAt(SDL_Surface* surface, int x, int y);
// Pixels of the rectangle (clipped to the surface) equal to the raw value.
int countPixels(SDL_Surface* surface, const SDL_Rect& area, uint32_t pixel);
// Pixels of the rectangle whose value differs from the raw value.
int countPixelsOtherThan(SDL_Surface* surface, const SDL_Rect& area, uint32_t pixel);
// The smallest rectangle holding every pixel of the area whose value differs from
// the raw value (w and h 0 when there is none).
SDL_Rect boundsOfPixelsOtherThan(SDL_Surface* surface, const SDL_Rect& area, uint32_t pixel);
// A copy of the rectangle's raw pixels, row by row (to compare two frames).
std::string pixelBytes(SDL_Surface* surface, const SDL_Rect& area);
// Writes the surface as a BMP file (to look at what a test drew); true on success.
bool saveSurface(SDL_Surface* surface, const std::string& path);

SDL_Rect rect(int x, int y, int w, int h);

}  // namespace testsupport
