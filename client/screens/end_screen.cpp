/*
 * Builds and draws the end screen shown after a win. The constructor reads the prize artifact, its
 * sector path, its star and the play clock once and turns them into lines through endScreenLines.
 * The constructor also picks the prize race's TrueType font. Each draw blits the veil, clears the
 * text surface and lets renderText type as many characters as the frame count allows. The text
 * surface is then blitted over the veil and the frame is counted.
 */
#include "client/screens/end_screen.h"

#include "SDL_gfxPrimitives.h"
#include "client/fonts.h"
#include "client/screen.h"
#include "client/views/transform.h"
#include "world/prize.h"
#include "world/star.h"
#include "world/util/clock.h"

namespace {
const int SEPARATOR_AFTER_DIGITS = 3;
}

std::vector<std::string> splitArtifactName(const std::string& name)
{
    // The search starts at the middle, so the cut falls at the first space at or after it: "Orb of
    // Quiet Ages" (17 characters) is searched from index 8 and cut at 12 into "Orb of Quiet" and
    // "Ages".
    const std::string::size_type space = name.find(' ', name.size() / 2);
    if (space == std::string::npos)
        return {name};
    return {name.substr(0, space), name.substr(space + 1)};
}

std::string playTimeText(int playSeconds)
{
    // Whole minutes and the remainder: 125 seconds give "2 minutes and 5 seconds ".
    return std::to_string(playSeconds / 60) + " minutes and " + std::to_string(playSeconds % 60) + " seconds ";
}

std::vector<std::string> endScreenLines(bool won, const std::string& artifactName, const SectorPath& path,
                                        const std::string& starName, int playSeconds)
{
    std::vector<std::string> lines;
    lines.push_back(won ? "You have found the artifact!" : "Another player has found the artifact.");
    lines.push_back("");
    for (const std::string& part : splitArtifactName(artifactName))
        lines.push_back(part);
    lines.push_back("");
    std::string sector = "The artifact was in sector ";
    for (int i = 0; i < SECTOR_PATH_DEPTH; ++i) {
        // A hyphen goes before the fourth entry, so entries 4, 0, 7, 2 begin "407-2".
        if (i == SEPARATOR_AFTER_DIGITS)
            sector += "-";
        sector += std::to_string(path[i]);
    }
    lines.push_back(sector);
    lines.push_back("on a planet orbiting " + starName);
    lines.push_back("");
    lines.push_back(won ? "You found the artifact in" : "You played for");
    lines.push_back(playTimeText(playSeconds));
    lines.push_back("");
    lines.push_back(won ? "WELL DONE!" : "GOOD TRY!");
    return lines;
}

TTF_Font* raceFont(AlienRace race)
{
    const int r = static_cast<int>(race);
    // A race outside 0..2 gives no font, and renderText then draws nothing.
    return r >= 0 && r < 3 ? FontManager::getFont(TTF_FONT_NAMES[r]) : nullptr;
}

EndScreen::EndScreen(bool won)
    : m_text(createSurface16(END_SCREEN_SIZE, END_SCREEN_SIZE, SDL_HWSURFACE)),
      m_shade(createSurface16(END_SCREEN_SIZE, END_SCREEN_SIZE, SDL_HWSURFACE)),
      m_frame(0),
      m_font(nullptr)
{
    if (m_text)
        SDL_SetColorKey(m_text, SDL_SRCCOLORKEY, 0);
    if (m_shade) {
        SDL_SetAlpha(m_shade, SDL_SRCALPHA, END_SCREEN_SHADE_ALPHA);
        // The opaque veil is filled once; per-surface alpha 127 blends it at about half strength
        // on each blit.
        boxColor(m_shade, 0, 0, END_SCREEN_SIZE, END_SCREEN_SIZE, END_SCREEN_SHADE_COLOUR);
    }
    m_destination.x = 0;
    m_destination.y = 0;
    m_destination.w = END_SCREEN_SIZE;
    m_destination.h = END_SCREEN_SIZE;
    const Artifact prize = getPrizeArtifact();
    // Built once here, so the lines keep the prize and the play time as they stood when the screen
    // was created.
    m_lines = endScreenLines(won, prize.name(), getPrizeSectorPath(), getPrizeStar().name(), getPlaySeconds());
    m_font = raceFont(prize.race());
}

EndScreen::~EndScreen()
{
    if (m_text)
        SDL_FreeSurface(m_text);
    if (m_shade)
        SDL_FreeSurface(m_shade);
}

void EndScreen::draw()
{
    SDL_Surface* screen = Screen::surface();
    if (screen && m_shade) {
        SDL_Rect where = m_destination;
        SDL_BlitSurface(m_shade, nullptr, screen, &where);
    }
    if (m_text) {
        // Cleared to 0, the colour key, so only the glyphs cover the veil.
        SDL_FillRect(m_text, nullptr, 0);
        renderText();
        if (screen) {
            SDL_Rect where = m_destination;
            SDL_BlitSurface(m_text, nullptr, screen, &where);
        }
    }
    ++m_frame;
}

void EndScreen::renderText()
{
    if (!m_font)
        return;
    // Two characters per frame: frame 3 allows 6 characters, counted across lines.
    const std::size_t budget = static_cast<std::size_t>(END_SCREEN_TYPING_RATE) * static_cast<std::size_t>(m_frame);
    int lineHeight = 0;
    TTF_SizeText(m_font, "X", nullptr, &lineHeight);
    // The block is centred: the line pitch times the line count, half of it above the middle row
    // 240.
    const int top = END_SCREEN_SIZE / 2 - ((lineHeight + END_SCREEN_LINE_GAP) * static_cast<int>(m_lines.size())) / 2;
    std::size_t used = 0;
    for (std::size_t i = 0; i < m_lines.size(); ++i) {
        const std::string& line = m_lines[i];
        int w = 0;
        int h = 0;
        TTF_SizeText(m_font, line.c_str(), &w, &h);
        const int x = (END_SCREEN_SIZE - w) / 2;
        const int y = (h + END_SCREEN_LINE_GAP) * static_cast<int>(i) + top;
        // The first line that overruns the budget is drawn cut short, and the lines after it wait
        // for later frames.
        if (budget < used + line.size()) {
            FontManager::drawText(m_text, m_font, line.substr(0, budget - used), 0xffffffff, x, y);
            return;
        }
        FontManager::drawText(m_text, m_font, line, 0xffffffff, x, y);
        used += line.size();
    }
}
