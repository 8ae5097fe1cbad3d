// The one reader of the fields of a received payload. Everything from the server is
// taken as hostile: every field is checked as it is read, and the first field that
// does not pass is remembered with its reason, so that a handler reads all its fields
// and then asks once whether the payload was sound. Once a read failed, the later
// reads give 0 or "" and leave the first reason in place. Words are taken off the
// front with the world's word readers (popInt, popFloat), one blank between fields.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// Ships stand inside the galaxy (within +-50,000 light years) or are parked at
// -110,000; a coordinate beyond this is no place a ship can be.
const float MAX_SHIP_COORDINATE = 200000.0f;
// Longer than any name of the server's pool.
const std::size_t CAPTAIN_NAME_MAX_LENGTH = 32;
// Longest number word read: far longer than any the wire writes ("-110000.000").
const std::size_t NUMBER_WORD_MAX_LENGTH = 24;

class PayloadReader {
public:
    explicit PayloadReader(const std::string& payload) : m_text(payload) {}

    // A server id: a whole number a dedicated server can give a player (0 up to, not
    // including, MAX_CONNECTIONS).
    int32_t id(const char* field);
    // A whole decimal number (an optional "-" and 1..9 digits) within low..high.
    int32_t integer(const char* field, int32_t low, int32_t high);
    // A ship coordinate in plain decimal notation (no exponent, no "nan", no "inf"),
    // at most MAX_SHIP_COORDINATE from 0.
    float coordinate(const char* field);
    // Everything that is left, blanks included, as a captain name: at most
    // CAPTAIN_NAME_MAX_LENGTH bytes, no control byte; may be empty.
    std::string name(const char* field);
    // Everything that is left, blanks included: at most maxLength bytes; may be empty.
    std::string text(const char* field, std::size_t maxLength);
    // Fails when anything is left.
    void expectEnd();

    bool atEnd() const { return m_text.empty(); }
    bool failed() const { return m_failed; }
    // The first failed field and why; "" while nothing failed.
    const std::string& failure() const { return m_failure; }

private:
    // The next word, without taking it; false (and a failure) when it is missing or
    // not a plain number word.
    bool peekNumberWord(const char* field, bool allowFraction, std::string& word);
    void fail(const char* field, const std::string& reason);

    std::string m_text;
    bool m_failed = false;
    std::string m_failure;
};
