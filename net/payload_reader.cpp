/*
 * Checks the fields of a received payload as they are taken off the front of the text. Each number
 * word is first checked for shape and length without being taken, then popped with the world's
 * word readers and checked against its range. The text readers take everything that is left. The
 * first failure is kept with its field and reason. Every later read returns 0 or "" and leaves the
 * text alone, so a caller can read all its fields and then check once.
 */
#include "net/payload_reader.h"

#include <cmath>

#include "net/wire.h"
#include "world/util/parsing.h"

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// An optional "-", 1..9 digits and, when allowed, a "." with 1..9 more digits.
bool isPlainNumber(const std::string& word, bool allowFraction)
{
    // Only a leading '-' is skipped. A '+' or a lone '-' leaves whole at 0, so the word fails.
    std::size_t i = word.empty() || word[0] != '-' ? 0 : 1;
    std::size_t whole = 0;
    while (i < word.size() && isDigit(word[i])) {
        ++i;
        ++whole;
    }
    // Nine digits at most keep the value at or below 999999999, under the int32_t maximum of
    // 2147483647.
    if (whole == 0 || whole > 9)
        return false;
    if (i == word.size())
        return true;
    // Any other byte after the digits fails the word. For example, "1e5" stops at 'e' and is
    // refused.
    if (!allowFraction || word[i] != '.')
        return false;
    ++i;
    std::size_t fraction = 0;
    while (i < word.size() && isDigit(word[i])) {
        ++i;
        ++fraction;
    }
    // A bare trailing dot fails here: for "1." fraction stays 0.
    return i == word.size() && fraction > 0 && fraction <= 9;
}

}  // namespace

void PayloadReader::fail(const char* field, const std::string& reason)
{
    if (m_failed)
        return;
    m_failed = true;
    m_failure = std::string(field) + ": " + reason;
}

bool PayloadReader::peekNumberWord(const char* field, bool allowFraction, std::string& word)
{
    if (m_failed)
        return false;
    if (m_text.empty()) {
        fail(field, "missing");
        return false;
    }
    // With no blank left, substr up to npos makes the whole rest the word. m_text is not shortened
    // here; the caller's pop takes the word.
    word = m_text.substr(0, m_text.find(' '));
    // An empty word means the text starts with a blank, for example two blanks between fields.
    if (word.empty()) {
        fail(field, "empty word");
        return false;
    }
    if (word.size() > NUMBER_WORD_MAX_LENGTH || !isPlainNumber(word, allowFraction)) {
        fail(field, "not a plain number");
        return false;
    }
    return true;
}

int32_t PayloadReader::integer(const char* field, int32_t low, int32_t high)
{
    std::string word;
    if (!peekNumberWord(field, false, word))
        return 0;
    const int32_t value = popInt(m_text);
    // For example, integer(f, 0, 5) on "7" fails with "f: 7 outside 0..5".
    if (value < low || value > high) {
        fail(field, std::to_string(value) + " outside " + std::to_string(low) + ".." + std::to_string(high));
        return 0;
    }
    return value;
}

int32_t PayloadReader::id(const char* field)
{
    return integer(field, 0, MAX_CONNECTIONS - 1);
}

float PayloadReader::coordinate(const char* field)
{
    std::string word;
    if (!peekNumberWord(field, true, word))
        return 0.0f;
    const float value = popFloat(m_text);
    // For example, "250000.5" passes the shape check but fails here with "beyond 200000".
    if (!std::isfinite(value) || std::fabs(value) > MAX_SHIP_COORDINATE) {
        fail(field, "beyond " + std::to_string(static_cast<int32_t>(MAX_SHIP_COORDINATE)));
        return 0.0f;
    }
    return value;
}

std::string PayloadReader::text(const char* field, std::size_t maxLength)
{
    if (m_failed)
        return "";
    if (m_text.size() > maxLength) {
        fail(field, std::to_string(m_text.size()) + " bytes, more than " + std::to_string(maxLength));
        return "";
    }
    std::string rest;
    // The swap leaves m_text empty, so atEnd becomes true and a later expectEnd passes.
    rest.swap(m_text);
    return rest;
}

std::string PayloadReader::name(const char* field)
{
    if (m_failed)
        return "";
    // Control bytes are checked before the length, so an overlong name with a control byte reports
    // the control byte.
    for (char c : m_text) {
        const unsigned char byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7f) {
            fail(field, "holds a control byte");
            return "";
        }
    }
    return text(field, CAPTAIN_NAME_MAX_LENGTH);
}

void PayloadReader::expectEnd()
{
    if (!m_failed && !m_text.empty())
        fail("end", "unexpected text after the last field");
}
