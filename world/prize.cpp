/*
 * Chooses the prize and carries it between host and receivers as text. createGameSetup picks a
 * random star and writes its id, position and the prize path as ten blank-separated fields.
 * readGameSetup parses such text strictly into a GameSetup and leaves the caller's record
 * untouched on any refusal. setPrizeFromSetup then stores the result in the globals that isPrize
 * and the getters read. Both directions use the classic locale, so the text does not depend on the
 * machine's locale.
 */
#include "world/prize.h"

#include <cmath>
#include <locale>
#include <sstream>
#include <vector>

#include "world/galaxy.h"
#include "world/util/log.h"

bool g_prizeFound = true;
Artifact g_prizeArtifact(-1);
Star g_prizeStar;
SectorPath g_prizeSectorPath;
std::string g_gameSetup;

namespace {

bool refuse(const std::string& reason)
{
    logLine("Refused game setup: " + reason);
    return false;
}

// Splits on single blanks; empty words are kept, so that doubled, leading and
// trailing blanks show up as such.
std::vector<std::string> splitWords(const std::string& text)
{
    // Example: "a  b" gives a, an empty word and b; an empty text gives one empty word.
    std::vector<std::string> words;
    std::size_t start = 0;
    for (;;) {
        const std::size_t blank = text.find(' ', start);
        if (blank == std::string::npos) {
            words.push_back(text.substr(start));
            return words;
        }
        words.push_back(text.substr(start, blank - start));
        start = blank + 1;
    }
}

// A whole word of an optional sign and 1..12 decimal digits.
bool readWholeInteger(const std::string& word, int64_t& value)
{
    std::size_t i = 0;
    bool negative = false;
    if (i < word.size() && (word[i] == '-' || word[i] == '+')) {
        negative = word[i] == '-';
        ++i;
    }
    const std::size_t digits = word.size() - i;
    // At most twelve digits keep the result below 10^12, so it cannot overflow int64; a bare sign
    // fails because it has no digits.
    if (digits == 0 || digits > 12)
        return false;
    int64_t result = 0;
    for (; i < word.size(); ++i) {
        if (word[i] < '0' || word[i] > '9')
            return false;
        result = result * 10 + (word[i] - '0');
    }
    value = negative ? -result : result;
    return true;
}

// A whole word in plain decimal or exponent notation, read whatever the locale.
bool readWholeNumber(const std::string& word, double& value)
{
    if (word.empty() || word.size() > 32)
        return false;
    for (char c : word) {
        // The character filter rejects words such as inf, nan, hex or words with spaces before the
        // stream reads them.
        const bool allowed = (c >= '0' && c <= '9') || c == '-' || c == '+' || c == '.' || c == 'e' || c == 'E';
        if (!allowed)
            return false;
    }
    std::istringstream in(word);
    in.imbue(std::locale::classic());
    double result = 0.0;
    in >> result;
    // The whole word must be consumed: 1.5e3 reads as 1500, while 1.5.2 leaves characters behind
    // and fails.
    if (in.fail() || in.peek() != std::char_traits<char>::eof())
        return false;
    value = result;
    return true;
}

}  // namespace

void choosePrize()
{
    g_prizeFound = false;
    const Star star = Galaxy::pickRandomStar(g_prizeSectorPath, true);
    if (star.isNull())
        logLine("choosePrize: no prize star could be picked");
    g_prizeStar = star;
    g_prizeArtifact = star.artifact();
}

Artifact getPrizeArtifact()
{
    return g_prizeArtifact;
}

Star getPrizeStar()
{
    return g_prizeStar;
}

SectorPath& getPrizeSectorPath()
{
    return g_prizeSectorPath;
}

bool isPrize(const Artifact& artifact)
{
    return artifact.id() >= 0 && artifact.id() == g_prizeArtifact.id();
}

bool isPrizeFound()
{
    return g_prizeFound;
}

void setPrizeFound(bool found)
{
    g_prizeFound = found;
}

void createGameSetup()
{
    Galaxy::truncateToLevel(1);
    choosePrize();
    g_gameSetup = writeGameSetup(g_prizeStar.id(), g_prizeStar.position(), g_prizeSectorPath);
}

std::string getGameSetup()
{
    return g_gameSetup;
}

std::string writeGameSetup(int32_t prizeId, const Vec2& position, const SectorPath& path)
{
    // A default stream (six significant digits), kept to the classic format so that
    // every receiver reads the same numbers.
    std::ostringstream out;
    out.imbue(std::locale::classic());
    // Example: id 99 at (1234.5, -20) with path 3 7 1 2 5 9 4 writes "99 1234.5 -20 3 7 1 2 5 9
    // 4"; a coordinate of 123456.7 is written as 123457.
    out << prizeId << ' ' << static_cast<double>(position.x) << ' ' << static_cast<double>(position.y);
    for (int i = 0; i < SECTOR_PATH_DEPTH; ++i)
        out << ' ' << path[i];
    return out.str();
}

bool readGameSetup(const std::string& text, GameSetup& setup)
{
    if (text.size() > GAME_SETUP_MAX_LENGTH)
        return refuse("longer than " + std::to_string(GAME_SETUP_MAX_LENGTH) + " characters");
    const std::vector<std::string> words = splitWords(text);
    if (words.size() != static_cast<std::size_t>(GAME_SETUP_FIELDS))
        return refuse(std::to_string(words.size()) + " fields instead of " + std::to_string(GAME_SETUP_FIELDS));

    GameSetup result;
    int64_t id = 0;
    if (!readWholeInteger(words[0], id))
        return refuse("the prize id is not a whole number");
    // Only ids from 0 to MAX_STAR_ID that are multiples of 9 pass: 18 does, and 20 is refused.
    if (id < 0 || id > MAX_STAR_ID || id % 9 != 0)
        return refuse("the prize id " + std::to_string(id) + " is no artifact star");
    result.prizeId = static_cast<int32_t>(id);

    double coordinates[2] = {0.0, 0.0};
    for (int c = 0; c < 2; ++c) {
        if (!readWholeNumber(words[1 + c], coordinates[c]))
            return refuse("a prize coordinate is not a number");
        // Finiteness is checked after the float cast, because the position is stored as floats.
        if (!std::isfinite(static_cast<float>(coordinates[c])))
            return refuse("a prize coordinate is not finite");
    }
    result.prizePosition = Vec2(static_cast<float>(coordinates[0]), static_cast<float>(coordinates[1]));

    for (int i = 0; i < SECTOR_PATH_DEPTH; ++i) {
        int64_t digit = 0;
        // Every depth needs a digit 1..9; the 0 that marks an unused depth elsewhere is refused
        // here, so a setup always names all seven depths.
        if (!readWholeInteger(words[3 + i], digit) || digit < 1 || digit > 9)
            return refuse("sector digit " + std::to_string(i + 1) + " is not one of 1..9");
        result.prizeSectorPath[i] = static_cast<int32_t>(digit);
    }
    setup = result;
    return true;
}

void setPrizeFromSetup(const GameSetup& setup)
{
    g_prizeArtifact = Artifact(setup.prizeId);
    // Only the star's position and id change; its other fields keep their previous values, and
    // g_prizeFound is left as it is.
    g_prizeStar.setPosition(setup.prizePosition);
    g_prizeSectorPath = setup.prizeSectorPath;
    g_prizeStar.setId(setup.prizeId);
}
