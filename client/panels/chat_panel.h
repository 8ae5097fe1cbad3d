// The chat panel: the message log's shown lines in the 320 x 184 area at (480, 160),
// each new line scrolling in from the bottom one pixel per frame, and below it the
// 320 x 20 input line at (480, 344): "> ", the text being typed and "_", in the local
// player's colour. The panel is the only taker of the log's pending messages: it
// promotes the next one each time the last has settled (17 frames a line). Once the
// last line has settled and nothing is pending, the message area costs nothing and
// the screen keeps its picture there; the input line is blitted every frame and
// painted again only when its text or colour changes. A line
// observer, when one is registered, is told of every promoted line (the shipped
// program registers none).
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "SDL.h"

const int CHAT_MESSAGES_X = 480;
const int CHAT_MESSAGES_Y = 160;
const int CHAT_MESSAGES_WIDTH = 320;
const int CHAT_MESSAGES_HEIGHT = 184;
// The surface has room below the shown rows for the line scrolling in.
const int CHAT_MESSAGE_SURFACE_HEIGHT = 204;
const int CHAT_INPUT_X = 480;
const int CHAT_INPUT_Y = 344;
const int CHAT_INPUT_HEIGHT = 20;
const int CHAT_LINE_SPACING = 17;
// The scroll at which a promoted line has settled: the panel is idle there.
const int32_t CHAT_SCROLL_IDLE = 16;
// Beyond this many characters the input line is pinned to its right end.
const int CHAT_INPUT_FIT = 34;
const uint32_t CHAT_OUTLINE_COLOUR = 0x3f3fffff;

// Told on the main thread of every line the panel promotes into its shown lines, with
// the line's text (a long message comes as several lines, each continuation beginning
// with two blanks, as the log wraps it). nullptr unregisters.
typedef void (*ChatLineObserver)(const std::string& line);
void setChatLineObserver(ChatLineObserver observer);

class ChatPanel {
public:
    ChatPanel();
    ~ChatPanel();
    ChatPanel(const ChatPanel&) = delete;
    ChatPanel& operator=(const ChatPanel&) = delete;

    // Once per frame of the game loop and of the end loop: the message lines, then
    // the input line.
    void draw();
    // Advances the scroll (promoting the next pending message when the last line has
    // settled) and draws the lines; nothing at all while idle. The lines are drawn
    // into a picture of their own only when they change; each frame of the scroll
    // takes its rows from there.
    void drawMessageLines();
    void drawInputLine();

    // The scroll in pixels, 0 right after a promotion, CHAT_SCROLL_IDLE when settled.
    static int32_t scroll();
    // Where the input line starts: 5, or further left so that its end stays at 311.
    static int inputLineX(int length);

    SDL_Surface* messageSurface() const { return m_messageSurface; }
    SDL_Surface* inputSurface() const { return m_inputSurface; }

private:
    // Draws the shown lines at their places for scroll 0 into the lines picture, when
    // they differ from the ones it holds.
    void composeLines();

    SDL_Surface* m_messageSurface;
    SDL_Surface* m_linesSurface;
    SDL_Surface* m_inputSurface;
    SDL_Rect m_messageDestination;
    SDL_Rect m_messageSource;
    SDL_Rect m_inputDestination;
    // The lines (text and colour) the lines picture holds.
    std::vector<std::pair<std::string, uint32_t>> m_composedLines;
    bool m_linesComposed;
    // What the input surface holds, so that it is painted only when the line or its
    // colour changes.
    bool m_inputPainted;
    std::string m_inputLine;
    uint32_t m_inputColour;
};
