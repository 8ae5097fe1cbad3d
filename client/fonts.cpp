/*
 * Keeps a program-wide cache of three TrueType faces and three bitmap glyph tables, each held in a
 * file-scope slot that matches the name's position in the fixed lists and is filled the first time
 * that name is asked for. getFont hands out the TrueType pointers. setBitmapFont passes a glyph
 * table to SDL_gfx and records its glyph size for the size getters. renderText and drawText turn a
 * string into a surface, and drawText also blits it. resetForTests closes and empties every slot
 * and zeroes the open counter, so the next request reads its file again.
 */
#include "client/fonts.h"

#include <cstdio>
#include <vector>

#include "SDL_gfxPrimitives.h"
#include "world/util/log.h"

const char* const TTF_FONT_NAMES[3] = {"Burtinomatic.ttf", "Incognitype.ttf", "HookedUp.ttf"};
const int TTF_FONT_SIZES[3] = {30, 20, 30};
const char* const BITMAP_FONT_NAMES[3] = {"10x20.fnt", "9x15B.fnt", "9x18B.fnt"};
const int BITMAP_FONT_WIDTHS[3] = {10, 9, 9};
const int BITMAP_FONT_HEIGHTS[3] = {20, 15, 18};
const char* const DEFAULT_BITMAP_FONT = "default";

namespace {

const char* const FONT_FOLDER = "Fonts/";

TTF_Font* g_ttfFonts[3] = {nullptr, nullptr, nullptr};
// A filled slot holds the whole glyph table (256 glyphs); empty until first use.
std::vector<unsigned char> g_bitmapFonts[3];
int g_currentWidth = DEFAULT_FONT_WIDTH;
int g_currentHeight = DEFAULT_FONT_HEIGHT;
int g_fileOpens = 0;

size_t bitmapFontBytes(int slot)
{
    // Each glyph row is padded to whole bytes: a width of 9 or 10 gives (9 + 7) / 8 = 2 or (10 +
    // 7) / 8 = 2. The 10x20 table is therefore 256 x 20 x 2 = 10240 bytes.
    const int rowBytes = (BITMAP_FONT_WIDTHS[slot] + 7) / 8;
    return static_cast<size_t>(256 * BITMAP_FONT_HEIGHTS[slot] * rowBytes);
}

// Reads a glyph table; whatever the file lacks stays zero (blank glyphs), so the
// drawing library never reads past the buffer it is given.
void readBitmapFont(int slot)
{
    std::vector<unsigned char>& buffer = g_bitmapFonts[slot];
    // Zero-filling before the read is what leaves missing bytes blank.
    buffer.assign(bitmapFontBytes(slot), 0);
    const std::string path = std::string(FONT_FOLDER) + BITMAP_FONT_NAMES[slot];
    // The open is counted even when it fails.
    ++g_fileOpens;
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) {
        logLine("Unable to open bitmap font " + path + ": its text stays blank");
        return;
    }
    // A short read keeps the bytes it got, and the rest of the buffer stays zero.
    size_t got = std::fread(buffer.data(), 1, buffer.size(), file);
    std::fclose(file);
    if (got != buffer.size()) {
        logLine("Bitmap font " + path + " has " + std::to_string(got) + " of " + std::to_string(buffer.size()) +
                " bytes: the rest stays blank");
    }
}

Uint8 channel(Uint32 colour, int shift) { return static_cast<Uint8>((colour >> shift) & 0xff); }

}  // namespace

void FontManager::init()
{
    TTF_Init();
}

TTF_Font* FontManager::getFont(const std::string& name)
{
    // Names must match a list entry exactly; any other name falls through and gives null.
    for (int slot = 0; slot < 3; ++slot) {
        if (name != TTF_FONT_NAMES[slot])
            continue;
        if (!g_ttfFonts[slot]) {
            // The library may not be started when a caller comes early; starting it
            // twice is harmless (it counts).
            if (!TTF_WasInit())
                TTF_Init();
            const std::string path = std::string(FONT_FOLDER) + name;
            ++g_fileOpens;
            g_ttfFonts[slot] = TTF_OpenFont(path.c_str(), TTF_FONT_SIZES[slot]);
            // A failed open leaves the slot null, so the next call tries the file again.
            if (!g_ttfFonts[slot]) {
                logLine("Unable to open font " + path + ": " + TTF_GetError());
            }
        }
        return g_ttfFonts[slot];
    }
    return nullptr;
}

void FontManager::setBitmapFont(const std::string& name)
{
    if (name == DEFAULT_BITMAP_FONT) {
        gfxPrimitivesSetFont(nullptr, DEFAULT_FONT_WIDTH, DEFAULT_FONT_HEIGHT);
        g_currentWidth = DEFAULT_FONT_WIDTH;
        g_currentHeight = DEFAULT_FONT_HEIGHT;
        return;
    }
    for (int slot = 0; slot < 3; ++slot) {
        if (name != BITMAP_FONT_NAMES[slot])
            continue;
        // A table whose file was missing is still a non-empty, zeroed buffer, so the file is not
        // read again; this is why the problem is logged only once per slot.
        if (g_bitmapFonts[slot].empty())
            readBitmapFont(slot);
        // SDL_gfx is handed the vector's own storage. Only resetForTests empties it, and that
        // function sets the built-in font straight afterwards.
        gfxPrimitivesSetFont(g_bitmapFonts[slot].data(), BITMAP_FONT_WIDTHS[slot], BITMAP_FONT_HEIGHTS[slot]);
        g_currentWidth = BITMAP_FONT_WIDTHS[slot];
        g_currentHeight = BITMAP_FONT_HEIGHTS[slot];
        return;
    }
}

int FontManager::currentBitmapFontWidth() { return g_currentWidth; }
int FontManager::currentBitmapFontHeight() { return g_currentHeight; }

SDL_Surface* FontManager::renderText(TTF_Font* font, const std::string& text, Uint32 colour)
{
    if (!font || text.empty())
        return nullptr;
    SDL_Color c;
    // Colour 0x3f3fffff gives r 0x3f, g 0x3f and b 0xff; the low alpha byte is not used.
    c.r = channel(colour, 24);
    c.g = channel(colour, 16);
    c.b = channel(colour, 8);
    c.unused = 0;
    return TTF_RenderText_Blended(font, text.c_str(), c);
}

int FontManager::drawText(SDL_Surface* target, TTF_Font* font, const std::string& text, Uint32 colour,
                          int x, int y)
{
    if (!target)
        return 0;
    SDL_Surface* rendered = renderText(font, text, colour);
    if (!rendered)
        return 0;
    // SDL_Rect holds 16-bit positions, so x and y are clamped into that range first; for example,
    // 40000 becomes 32767. The blit ignores w and h.
    SDL_Rect where;
    where.x = static_cast<Sint16>(x < -32768 ? -32768 : (x > 32767 ? 32767 : x));
    where.y = static_cast<Sint16>(y < -32768 ? -32768 : (y > 32767 ? 32767 : y));
    where.w = 0;
    where.h = 0;
    SDL_BlitSurface(rendered, nullptr, target, &where);
    // The width is read before the surface is freed.
    const int width = rendered->w;
    SDL_FreeSurface(rendered);
    return width;
}

void FontManager::resetForTests()
{
    for (int slot = 0; slot < 3; ++slot) {
        // A font is closed only while the TrueType library is still started; otherwise its pointer
        // is just dropped.
        if (g_ttfFonts[slot] && TTF_WasInit())
            TTF_CloseFont(g_ttfFonts[slot]);
        g_ttfFonts[slot] = nullptr;
        g_bitmapFonts[slot].clear();
    }
    gfxPrimitivesSetFont(nullptr, DEFAULT_FONT_WIDTH, DEFAULT_FONT_HEIGHT);
    g_currentWidth = DEFAULT_FONT_WIDTH;
    g_currentHeight = DEFAULT_FONT_HEIGHT;
    g_fileOpens = 0;
}

int FontManager::fileOpenCountForTests() { return g_fileOpens; }
