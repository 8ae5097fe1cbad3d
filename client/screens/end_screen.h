// The end screen: drawn over the galaxy view in every frame of the end loop after a
// win, a dark blue veil and a centred text that says who found the prize, names it,
// tells where it lay and how long the game took, and cheers. The text is typed out
// two characters per frame in the TrueType font of the prize's race. The lines are
// built once, from the prize and the play clock, when the object is created (when
// the frame loop ends); the object is destroyed at the exit check.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "SDL.h"
#include "SDL_ttf.h"
#include "world/artifact.h"
#include "world/navigation.h"

const uint32_t END_SCREEN_SHADE_COLOUR = 0x00007fff;
const Uint8 END_SCREEN_SHADE_ALPHA = 127;
const int END_SCREEN_SIZE = 480;
// Characters revealed per frame.
const int END_SCREEN_TYPING_RATE = 2;
const int END_SCREEN_LINE_GAP = 2;

// The end screen's lines for a prize: whether the local player won, the prize's name
// (split in two at the first space at or after its middle), its sector path, its
// star's name, and the play time in seconds.
std::vector<std::string> endScreenLines(bool won, const std::string& artifactName, const SectorPath& path,
                                        const std::string& starName, int playSeconds);
// The name cut at the first space at or after half its length, the space dropped;
// one part when there is none.
std::vector<std::string> splitArtifactName(const std::string& name);
// "m minutes and s seconds " (with the trailing blank).
std::string playTimeText(int playSeconds);
// The TrueType font of a race (Ancient, Industrialist, Futurist), or null.
TTF_Font* raceFont(AlienRace race);

class EndScreen {
public:
    // won: the local player found the prize. Builds the lines; draws nothing.
    explicit EndScreen(bool won);
    ~EndScreen();
    EndScreen(const EndScreen&) = delete;
    EndScreen& operator=(const EndScreen&) = delete;

    // The veil, then as much of the text as the frames drawn so far allow; counts the
    // frame. The caller flips.
    void draw();

    const std::vector<std::string>& lines() const { return m_lines; }
    int frame() const { return m_frame; }

private:
    void renderText();

    SDL_Surface* m_text;
    SDL_Surface* m_shade;
    SDL_Rect m_destination;
    int m_frame;
    std::vector<std::string> m_lines;
    TTF_Font* m_font;
};
