/*
 * Draws the alien dialog over the galaxy view, one frame per draw call. draw asks
 * AlienDialog::takeDirty whether anything changed. Only then does it fetch the text and the
 * options again, text first, and reset the frame counter so the typing starts over. Each frame it
 * blits the veil surface onto the screen and clears the canvas to black. It then types the text in
 * the race's TrueType font, draws the options in the bitmap font and blits the canvas on top. A
 * file-level flag records whether the last text drawn by drawText stopped before its end.
 */
#include "client/screens/alien_dialog_view.h"

#include "SDL_gfxPrimitives.h"
#include "SDL_ttf.h"
#include "client/fonts.h"
#include "client/screen.h"
#include "client/screens/alien_dialog.h"
#include "client/sound.h"
#include "world/player.h"

const Uint32 DIALOG_RACE_COLOURS[3] = {0xbf007fff, 0x007fbfff, 0x7fbf00ff};
const char* const DIALOG_RACE_FONTS[3] = {"Burtinomatic.ttf", "Incognitype.ttf", "HookedUp.ttf"};
const char* const DIALOG_OPTION_FONT = "9x18B.fnt";

namespace {

bool g_textTyping = false;

const char COLOUR_PREFIX = '@';
const size_t COLOUR_PREFIX_LENGTH = 2;
const char* const SELECTED_MARKER = "> ";
const char* const UNSELECTED_MARKER = "  ";
const char* const WRAP_INDENT = "   ";

// The race of the aliens at the ship's star; -1 without a local player.
int dialogRace()
{
    const Player* player = localPlayer();
    // The local player's destination star gives the race, cast from its enum to an index for the
    // font and colour tables.
    return player ? static_cast<int>(player->destination().alienRace()) : -1;
}

TTF_Font* raceFont(int race)
{
    // An index outside 0..2, including the -1 given without a player, yields no font, so drawText
    // draws nothing.
    if (race < 0 || race >= 3)
        return nullptr;
    return FontManager::getFont(DIALOG_RACE_FONTS[race]);
}

SDL_Surface* createDialogSurface()
{
    // With all four masks zero, SDL picks its default 16-bit layout; either surface may be null,
    // and every use checks.
    return SDL_CreateRGBSurface(SDL_HWSURFACE, DIALOG_VIEW_SIZE, DIALOG_VIEW_SIZE, 16, 0, 0, 0, 0);
}

Uint32 mapColour(SDL_Surface* surface, Uint32 rgba)
{
    // Colours are packed as one byte each of red, green, blue and alpha, highest first; 0x00007fff
    // splits into 0, 0, 0x7f, 0xff.
    return SDL_MapRGBA(surface->format, static_cast<Uint8>(rgba >> 24), static_cast<Uint8>(rgba >> 16),
                       static_cast<Uint8>(rgba >> 8), static_cast<Uint8>(rgba));
}

void blitAt(SDL_Surface* source, SDL_Surface* target, const SDL_Rect& where)
{
    // A missing surface makes the blit a no-op, so the view degrades to drawing nothing.
    if (!source || !target)
        return;
    SDL_Rect destination = where;  // the blit writes the clipped size back
    SDL_BlitSurface(source, nullptr, target, &destination);
}

// A text row in the bitmap font; rows outside the canvas are not drawn.
void drawOptionRow(SDL_Surface* canvas, const std::string& text, int top, int row, Uint32 colour)
{
    const int y = top + DIALOG_OPTION_ROW_HEIGHT * row;
    // stringColor takes a Sint16, so rows outside its range are skipped rather than wrapped by the
    // cast; top 110 and row 3 give y 170.
    if (y < -32768 || y > 32767)
        return;
    stringColor(canvas, DIALOG_OPTION_X, static_cast<Sint16>(y), text.c_str(), colour);
}

}  // namespace

AlienDialogView::AlienDialogView()
    : m_canvas(createDialogSurface()), m_shade(createDialogSurface()), m_destination(), m_frame(0)
{
    m_destination.x = 0;
    m_destination.y = 0;
    m_destination.w = DIALOG_VIEW_SIZE;
    m_destination.h = DIALOG_VIEW_SIZE;
    // The canvas is filled with black each frame and black is the colour key, so only drawn pixels
    // cover the veil.
    if (m_canvas)
        SDL_SetColorKey(m_canvas, SDL_SRCCOLORKEY, 0);
    if (m_shade) {
        // Per-surface alpha 127 blends the opaque veil at about half strength over whatever the
        // screen already holds.
        SDL_SetAlpha(m_shade, SDL_SRCALPHA, DIALOG_VEIL_ALPHA);
        SDL_FillRect(m_shade, nullptr, mapColour(m_shade, DIALOG_VEIL_COLOUR));
    }
}

AlienDialogView::~AlienDialogView()
{
    if (m_canvas)
        SDL_FreeSurface(m_canvas);
    if (m_shade)
        SDL_FreeSurface(m_shade);
}

void AlienDialogView::draw()
{
    if (AlienDialog::takeDirty()) {
        // Restarting at frame 0 makes new text type out from its first character.
        m_frame = 0;
        m_lines = AlienDialog::buildText();
        m_options = AlienDialog::buildOptions();
    }
    // The veil goes onto the screen before the canvas, so the text sits above the darkened map.
    SDL_Surface* screen = Screen::surface();
    blitAt(m_shade, screen, m_destination);
    if (m_canvas)
        SDL_FillRect(m_canvas, nullptr, mapColour(m_canvas, 0x000000ff));

    // Replayed whenever its channel has fallen silent: a loop for as long as the
    // dialog shows.
    SoundManager::pauseMusic();
    SoundManager::playSound(dialogRace());

    drawText();
    drawOptions();
    blitAt(m_canvas, screen, m_destination);
    ++m_frame;
}

void AlienDialogView::drawText()
{
    TTF_Font* font = raceFont(dialogRace());
    if (!font || !m_canvas)
        return;
    // Two characters per frame: frame 0 shows nothing and frame 5 shows the first 10 characters,
    // counted across lines.
    const size_t budget = static_cast<size_t>(DIALOG_TYPING_RATE) * static_cast<size_t>(m_frame);

    int top = AlienDialog::textTop();
    if (top == DIALOG_CENTRED) {
        int w = 0;
        int h = 0;
        TTF_SizeText(font, "X", &w, &h);
        // The height of "X" plus the gap, times the line count, is split around the middle; h 20
        // and 5 lines give 480/2 - 110/2 = 185.
        top = DIALOG_VIEW_SIZE / 2 - ((h + DIALOG_LINE_GAP) * static_cast<int>(m_lines.size())) / 2;
    }

    g_textTyping = false;
    size_t shown = 0;
    for (size_t i = 0; i < m_lines.size(); ++i) {
        const std::string& line = m_lines[i];
        int w = 0;
        int h = 0;
        TTF_SizeText(font, line.c_str(), &w, &h);
        // Each line is centred on its full width.
        const int x = (DIALOG_VIEW_SIZE - w) / 2;
        const int y = (h + DIALOG_LINE_GAP) * static_cast<int>(i) + top;
        // With lines "Hello" and "there" and a budget of 8, the first line is drawn whole and the
        // second shows "the".
        if (shown + line.size() > budget) {
            // The line grows from its left end in place; drawText frees the rendering.
            FontManager::drawText(m_canvas, font, line.substr(0, budget - shown), DIALOG_TEXT_COLOUR, x, y);
            // Set only when a line is cut; a budget reaching exactly to the end leaves the flag
            // false.
            g_textTyping = true;
            return;
        }
        FontManager::drawText(m_canvas, font, line, DIALOG_TEXT_COLOUR, x, y);
        shown += line.size();
    }
}

void AlienDialogView::drawOptions()
{
    if (m_options.empty() || !m_canvas)
        return;
    const int selected = AlienDialog::selectedOption();
    const int top = AlienDialog::optionsTop();
    FontManager::setBitmapFont(DIALOG_OPTION_FONT);
    int extra = 0;
    for (size_t i = 0; i < m_options.size(); ++i) {
        std::string option = m_options[i];
        Uint32 colour = DIALOG_TEXT_COLOUR;
        // "@" followed by 0..2 picks that race's colour; any other second character keeps white,
        // but two characters are still removed.
        if (!option.empty() && option[0] == COLOUR_PREFIX) {
            if (option.size() > 1 && option[1] >= '0' && option[1] <= '2')
                colour = DIALOG_RACE_COLOURS[option[1] - '0'];
            option.erase(0, COLOUR_PREFIX_LENGTH);
        }
        const std::string text =
            (static_cast<int>(i) == selected ? SELECTED_MARKER : UNSELECTED_MARKER) + option;
        const int row = static_cast<int>(i) + extra;
        // Only text longer than the wrap width is split, at its last space at index 45 or before;
        // without such a space the option stays on one row.
        const size_t space = text.size() > DIALOG_OPTION_WRAP ? text.rfind(' ', DIALOG_OPTION_WRAP - 1)
                                                              : std::string::npos;
        if (space != std::string::npos) {
            drawOptionRow(m_canvas, text.substr(0, space), top, row, colour);
            ++extra;
            // The second row keeps the space it was cut at after the indent, and it is never
            // wrapped again.
            drawOptionRow(m_canvas, WRAP_INDENT + text.substr(space), top, row + 1, colour);
        } else {
            drawOptionRow(m_canvas, text, top, row, colour);
        }
    }
    // The default bitmap font is restored for the other screens that draw with stringColor.
    FontManager::setBitmapFont(DEFAULT_BITMAP_FONT);
}

bool AlienDialogView::isTextTyping() { return g_textTyping; }

void AlienDialogView::resetTyping() { g_textTyping = false; }
