/*
 * Draws the chat panel's message area and input line. Pending log messages are promoted one at a
 * time: each promotion sets a shared scroll counter to 0, and the counter rises by one row per
 * frame until it reaches CHAT_SCROLL_IDLE. Only then can the next pending message be promoted. All
 * log lines are drawn off-screen into a lines picture that is cached against the last list of
 * texts and colours. Each frame, a window of that picture chosen by the counter is copied to the
 * message surface and then to the screen. The input line is repainted only when its text or colour
 * changes.
 */
#include "client/panels/chat_panel.h"

#include <string>

#include "SDL_gfxPrimitives.h"
#include "client/fonts.h"
#include "client/panels/text_entry.h"
#include "client/screen.h"
#include "client/views/transform.h"
#include "world/message_log.h"
#include "world/player.h"

namespace {

// This counter is shared by every panel and is reset by each constructor.
int32_t g_messageScroll = CHAT_SCROLL_IDLE;
ChatLineObserver g_lineObserver = nullptr;

const char* const CHAT_FONT = "9x18B.fnt";
const int GLYPH_WIDTH = 9;
const int TEXT_LEFT = 5;
const int INPUT_RIGHT_END = 311;
// From a line's slot to the top of its text.
const int LINE_TEXT_OFFSET = 14;

SDL_Rect makeRect(int x, int y, int w, int h)
{
    SDL_Rect r;
    r.x = static_cast<Sint16>(x);
    r.y = static_cast<Sint16>(y);
    r.w = static_cast<Uint16>(w);
    r.h = static_cast<Uint16>(h);
    return r;
}

}  // namespace

void setChatLineObserver(ChatLineObserver observer) { g_lineObserver = observer; }

ChatPanel::ChatPanel()
    : m_messageSurface(createSurface16(CHAT_MESSAGES_WIDTH, CHAT_MESSAGE_SURFACE_HEIGHT, SDL_HWSURFACE)),
      m_linesSurface(createSurface16(CHAT_MESSAGES_WIDTH, CHAT_MESSAGE_SURFACE_HEIGHT, SDL_HWSURFACE)),
      m_inputSurface(createSurface16(CHAT_MESSAGES_WIDTH, CHAT_INPUT_HEIGHT, SDL_HWSURFACE)),
      m_messageDestination(makeRect(CHAT_MESSAGES_X, CHAT_MESSAGES_Y, CHAT_MESSAGES_WIDTH, CHAT_MESSAGES_HEIGHT)),
      m_messageSource(makeRect(0, 0, CHAT_MESSAGES_WIDTH, CHAT_MESSAGES_HEIGHT)),
      m_inputDestination(makeRect(CHAT_INPUT_X, CHAT_INPUT_Y, CHAT_MESSAGES_WIDTH, CHAT_INPUT_HEIGHT)),
      m_linesComposed(false),
      m_inputPainted(false),
      m_inputColour(0)
{
    // Starting idle lets a new panel promote the first pending message on its first frame.
    g_messageScroll = CHAT_SCROLL_IDLE;
}

ChatPanel::~ChatPanel()
{
    if (m_messageSurface)
        SDL_FreeSurface(m_messageSurface);
    if (m_linesSurface)
        SDL_FreeSurface(m_linesSurface);
    if (m_inputSurface)
        SDL_FreeSurface(m_inputSurface);
}

int32_t ChatPanel::scroll() { return g_messageScroll; }

int ChatPanel::inputLineX(int length)
{
    // Longer lines are right-aligned so the cursor stays in view. A 40-character line that exceeds
    // CHAT_INPUT_FIT starts at 311 - 9 x 40 = -49, and its first characters are clipped.
    return length > CHAT_INPUT_FIT ? INPUT_RIGHT_END - GLYPH_WIDTH * length : TEXT_LEFT;
}

void ChatPanel::draw()
{
    drawMessageLines();
    drawInputLine();
}

void ChatPanel::drawMessageLines()
{
    // While idle with nothing pending, the method returns without blitting anything.
    if (g_messageScroll >= CHAT_SCROLL_IDLE) {
        if (MessageLog::pendingCount() < 1)
            return;
        MessageLog::promotePendingMessage();
        g_messageScroll = 0;
        // The observer gets the last log line, which is the one just promoted.
        if (g_lineObserver)
            g_lineObserver(MessageLog::lineText(MessageLog::lineCount() - 1));
    } else {
        ++g_messageScroll;
    }
    SDL_Surface* s = m_messageSurface;
    if (!s || !m_linesSurface)
        return;
    composeLines();
    // composeLines may have switched SDL_gfx to the chat font, so the built-in font is set back
    // for later drawing.
    FontManager::setBitmapFont(DEFAULT_BITMAP_FONT);
    // Scrolled by g_messageScroll, the message area shows the lines picture's rows from
    // there down.
    SDL_Rect rows = makeRect(0, g_messageScroll, CHAT_MESSAGES_WIDTH, CHAT_MESSAGES_HEIGHT);
    SDL_Rect top = makeRect(0, 0, 0, 0);
    SDL_BlitSurface(m_linesSurface, &rows, s, &top);
    // The outline is drawn after the blit, so scrolling never moves it.
    rectangleColor(s, 0, 0, CHAT_MESSAGES_WIDTH - 1, CHAT_MESSAGES_HEIGHT - 1, CHAT_OUTLINE_COLOUR);
    SDL_Surface* screen = Screen::surface();
    if (screen) {
        // These are copies because SDL_BlitSurface rewrites its rectangles.
        SDL_Rect source = m_messageSource;
        SDL_Rect where = m_messageDestination;
        SDL_BlitSurface(s, &source, screen, &where);
    }
}

void ChatPanel::composeLines()
{
    const int32_t n = MessageLog::lineCount();
    std::vector<std::pair<std::string, uint32_t>> lines;
    lines.reserve(static_cast<size_t>(n > 0 ? n : 0));
    for (int32_t i = 0; i < n; ++i)
        lines.emplace_back(MessageLog::lineText(i), MessageLog::lineColour(i));
    // The picture is redrawn only when the number of lines, or any line's text or colour, differs
    // from the last composition. The flag forces the first composition even for an empty log.
    if (m_linesComposed && lines == m_composedLines)
        return;
    SDL_Surface* s = m_linesSurface;
    SDL_FillRect(s, nullptr, 0);
    FontManager::setBitmapFont(CHAT_FONT);
    for (int32_t i = 0; i < n; ++i) {
        // The newest line sits at CHAT_MESSAGES_HEIGHT - CHAT_LINE_SPACING + 14, and each older
        // line is one spacing higher; lines that land above the top are clipped.
        const int y = CHAT_MESSAGES_HEIGHT - CHAT_LINE_SPACING * n + CHAT_LINE_SPACING * i + LINE_TEXT_OFFSET;
        stringColor(s, TEXT_LEFT, static_cast<Sint16>(y), lines[static_cast<size_t>(i)].first.c_str(),
                    lines[static_cast<size_t>(i)].second);
    }
    m_composedLines.swap(lines);
    m_linesComposed = true;
}

void ChatPanel::drawInputLine()
{
    SDL_Surface* s = m_inputSurface;
    if (!s)
        return;
    std::string line = "> " + TextEntry::text() + "_";
    const Player* player = localPlayer();
    const uint32_t colour = player ? player->colour() : MESSAGE_COLOUR_PLAIN;
    // The first call always paints.
    if (!m_inputPainted || colour != m_inputColour || line != m_inputLine) {
        // The whole strip is filled with opaque black, so no text from a longer earlier line is
        // left behind.
        boxColor(s, 0, 0, CHAT_MESSAGES_WIDTH, CHAT_INPUT_HEIGHT, 0x000000ff);
        FontManager::setBitmapFont(CHAT_FONT);
        stringColor(s, static_cast<Sint16>(inputLineX(static_cast<int>(line.size()))), 0, line.c_str(), colour);
        m_inputPainted = true;
        m_inputColour = colour;
        m_inputLine.swap(line);
    }
    // The built-in font is set back for whatever draws next.
    FontManager::setBitmapFont(DEFAULT_BITMAP_FONT);
    SDL_Surface* screen = Screen::surface();
    if (screen) {
        SDL_Rect where = m_inputDestination;
        SDL_BlitSurface(s, nullptr, screen, &where);
    }
}
