/*
 * Draws the quit box from two surfaces of the box's size, blitted to the same spot. The shade is
 * blended at alpha 127. On the text surface black is colour-keyed out. draw repaints both on every
 * call, has renderText add the frame and the question, then blits the shade and then the text over
 * it.
 */
#include "client/screens/quit_dialog.h"

#include <cstring>

#include "SDL_gfxPrimitives.h"
#include "client/fonts.h"
#include "client/screen.h"
#include "client/views/transform.h"

const char* const QUIT_QUESTION = "Do you want to quit? (Y/N)";

namespace {
const char* const QUIT_FONT = "9x18B.fnt";
const int GLYPH_WIDTH = 9;
const int GLYPH_HEIGHT = 18;
}  // namespace

QuitDialog::QuitDialog()
    : m_text(createSurface16(QUIT_DIALOG_WIDTH, QUIT_DIALOG_HEIGHT, SDL_HWSURFACE)),
      m_shade(createSurface16(QUIT_DIALOG_WIDTH, QUIT_DIALOG_HEIGHT, SDL_HWSURFACE))
{
    // Black is the text surface's transparent colour: only the frame and the letters show.
    if (m_text)
        SDL_SetColorKey(m_text, SDL_SRCCOLORKEY, 0);
    if (m_shade)
        SDL_SetAlpha(m_shade, SDL_SRCALPHA, QUIT_DIALOG_SHADE_ALPHA);
    m_destination.x = QUIT_DIALOG_X;
    m_destination.y = QUIT_DIALOG_Y;
    m_destination.w = QUIT_DIALOG_WIDTH;
    m_destination.h = QUIT_DIALOG_HEIGHT;
}

QuitDialog::~QuitDialog()
{
    if (m_text)
        SDL_FreeSurface(m_text);
    if (m_shade)
        SDL_FreeSurface(m_shade);
}

void QuitDialog::draw()
{
    SDL_Surface* screen = Screen::surface();
    if (!m_text || !m_shade || !screen)
        return;
    // Black fill makes the whole text surface transparent again before the frame and question go
    // on.
    boxColor(m_text, 0, 0, 480, 480, 0x000000ff);
    boxColor(m_shade, 0, 0, 480, 480, QUIT_DIALOG_SHADE_COLOUR);
    renderText();
    SDL_Rect where = m_destination;
    // SDL_BlitSurface writes the clipped rectangle back into its destination, so the rectangle is
    // copied fresh for each blit.
    SDL_BlitSurface(m_shade, nullptr, screen, &where);
    where = m_destination;
    SDL_BlitSurface(m_text, nullptr, screen, &where);
}

void QuitDialog::renderText()
{
    FontManager::setBitmapFont(QUIT_FONT);
    const int w = m_destination.w;
    const int h = m_destination.h;
    rectangleColor(m_text, 0, 0, static_cast<Sint16>(w - 1), static_cast<Sint16>(h - 1), QUIT_DIALOG_TEXT_COLOUR);
    const int length = static_cast<int>(std::strlen(QUIT_QUESTION));
    // Centres on 9 by 18 glyphs: 26 characters give x = 150 - 117 = 33, and y = 50 - 9 = 41.
    const int x = w / 2 - length * GLYPH_WIDTH / 2;
    const int y = h / 2 - GLYPH_HEIGHT / 2;
    stringColor(m_text, static_cast<Sint16>(x), static_cast<Sint16>(y), QUIT_QUESTION, QUIT_DIALOG_TEXT_COLOUR);
    FontManager::setBitmapFont(DEFAULT_BITMAP_FONT);
}
