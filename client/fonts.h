// The font cache: three TrueType faces for the story texts (dialog, menu screens,
// end screen) and three bitmap fonts for SDL_gfx's text drawing (panels, labels,
// lists), all from "Fonts/" below the working directory. Fonts are opened on first
// use and kept for the whole run.
#pragma once

#include <string>

#include "SDL.h"
#include "SDL_ttf.h"

// Names of the fixed font list.
extern const char* const TTF_FONT_NAMES[3];     // "Burtinomatic.ttf", "Incognitype.ttf", "HookedUp.ttf"
extern const int TTF_FONT_SIZES[3];             // 30, 20, 30 points
extern const char* const BITMAP_FONT_NAMES[3];  // "10x20.fnt", "9x15B.fnt", "9x18B.fnt"
extern const int BITMAP_FONT_WIDTHS[3];         // 10, 9, 9
extern const int BITMAP_FONT_HEIGHTS[3];        // 20, 15, 18
extern const char* const DEFAULT_BITMAP_FONT;   // "default": SDL_gfx's built-in 8 x 8 font
const int DEFAULT_FONT_WIDTH = 8;
const int DEFAULT_FONT_HEIGHT = 8;

class FontManager {
public:
    // Starts the TrueType library; called once by the client's start-up.
    static void init();

    // The TrueType font of that exact name, opened at its size on first use; null
    // for a name outside the list or a file that cannot be opened (tried again at
    // the next call).
    static TTF_Font* getFont(const std::string& name);

    // Makes a bitmap font current for SDL_gfx's text drawing. "default" is the
    // built-in font; a listed ".fnt" is read on first use; any other name leaves
    // the current font as it is. A missing or short file is reported once and
    // gives a blank font of the right size.
    static void setBitmapFont(const std::string& name);

    // Glyph width and height of the current bitmap font (8 x 8 until one is set).
    static int currentBitmapFontWidth();
    static int currentBitmapFontHeight();

    // Renders text blended in the colour (0xRRGGBBAA); null for a null font or an
    // empty text, which the TrueType library cannot render. The caller frees it.
    static SDL_Surface* renderText(TTF_Font* font, const std::string& text, Uint32 colour);
    // Renders and blits text with its top-left at (x, y); nothing for an empty text
    // or a null font. Returns the rendered width (0 when nothing was drawn).
    static int drawText(SDL_Surface* target, TTF_Font* font, const std::string& text, Uint32 colour,
                        int x, int y);

    // Closes every cached font and forgets the bitmap buffers (tests).
    static void resetForTests();
    // How often a font file was opened since the last reset (tests).
    static int fileOpenCountForTests();
};
