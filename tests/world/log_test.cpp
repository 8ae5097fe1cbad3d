/*
 * Tests escapeLogText and logLine. escapeLogText must turn any byte string into one printable
 * record: control bytes, DEL, backslash, malformed or overlong UTF-8, surrogates and encoded C1
 * controls or line separators become escape codes, while well-formed printable UTF-8 stays as it
 * is. readBack undoes the escaping, so random input must come back byte for byte. A LogCapture
 * takes logged lines while it exists; after it is destroyed, lines go to standard output again.
 */
#include "world/util/log.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "tests/support/log_capture.h"
#include "tests/support/log_record.h"

namespace {

// Undoes the escaping; false when the text is not something escapeLogText writes.
bool readBack(const std::string& escaped, std::string& raw)
{
    // The output is rebuilt from empty, so a reused string holds only this decode.
    raw.clear();
    for (size_t i = 0; i < escaped.size(); ++i) {
        if (escaped[i] != '\\') {
            raw.push_back(escaped[i]);
        } else if (escaped.compare(i, 2, "\\\\") == 0) {
            raw.push_back('\\');
            ++i;
        } else if (escaped.compare(i, 2, "\\x") == 0 && i + 3 < escaped.size()) {
            raw.push_back(static_cast<char>(std::stoi(escaped.substr(i + 2, 2), nullptr, 16)));
            i += 3;
        } else {
            // A lone trailing backslash, a cut-off hex code or any other escape is not something
            // escapeLogText writes. Returning false here makes the round-trip test fail.
            return false;
        }
    }
    return true;
}

}  // namespace

// Each case also checks that the escaped text passes the printable-record test. "lead interrupted
// by a lead" escapes only the first lead byte and keeps the valid pair that follows.
TEST(LogEscaping, WritesEveryByteThatCouldBreakOrForgeARecordAsItsCode)
{
    struct Case {
        const char* what;
        std::string text;
        std::string written;
    };
    const Case cases[] = {
        {"printable ASCII", "SHIP 3 1.5 -2 ok ~!@#$%^&*()", "SHIP 3 1.5 -2 ok ~!@#$%^&*()"},
        {"empty", "", ""},
        {"carriage return", "hi\r2026/12/15 21:50:01 >> KICK", "hi\\x0d2026/12/15 21:50:01 >> KICK"},
        {"line feed", "a\nb", "a\\x0ab"},
        {"cursor up, erase line", "\x1b[1A\x1b[2K", "\\x1b[1A\\x1b[2K"},
        {"window title", "\x1b]0;owned\x07", "\\x1b]0;owned\\x07"},
        {"zero, tab, backspace", std::string("a\0b\tc\bd", 7), "a\\x00b\\x09c\\x08d"},
        {"separators", "\x1c\x1d\x1e\x1f\x0b\x0c", "\\x1c\\x1d\\x1e\\x1f\\x0b\\x0c"},
        {"DEL", "x\x7f", "x\\x7f"},
        {"backslash", "C:\\dir\\", "C:\\\\dir\\\\"},
        {"a written escape stays apart from a real one", "\\x0d\r", "\\\\x0d\\x0d"},
        {"lone 0xff", "\xff", "\\xff"},
        {"raw C1 byte (CSI)", "\x9b" "2J", "\\x9b2J"},
        {"continuation without a lead", "\x80z", "\\x80z"},
        {"truncated two bytes", "caf\xc3", "caf\\xc3"},
        {"truncated three bytes before text", "\xe2\x82x", "\\xe2\\x82x"},
        {"lead interrupted by a lead", "\xc3\xc3\xa9", "\\xc3\xc3\xa9"},
        {"overlong slash", "\xc0\xaf", "\\xc0\\xaf"},
        {"overlong three-byte", "\xe0\x80\xaf", "\\xe0\\x80\\xaf"},
        {"surrogate", "\xed\xa0\x80", "\\xed\\xa0\\x80"},
        {"beyond U+10FFFF", "\xf4\x90\x80\x80", "\\xf4\\x90\\x80\\x80"},
        {"encoded C1 control NEL", "a\xc2\x85" "b", "a\\xc2\\x85b"},
        {"encoded CSI", "\xc2\x9b" "2J", "\\xc2\\x9b2J"},
        {"line and paragraph separators", "\xe2\x80\xa8\xe2\x80\xa9", "\\xe2\\x80\\xa8\\xe2\\x80\\xa9"},
        {"accented words", "Caf\xc3\xa9 M\xc3\xbcller \xc3\xa0 \xc2\xa0\xc2\xbf",
         "Caf\xc3\xa9 M\xc3\xbcller \xc3\xa0 \xc2\xa0\xc2\xbf"},
        {"three and four bytes", "\xe2\x82\xac \xe2\x80\xa7 \xef\xbf\xbd \xf0\x9f\x9a\x80 \xf4\x8f\xbf\xbf",
         "\xe2\x82\xac \xe2\x80\xa7 \xef\xbf\xbd \xf0\x9f\x9a\x80 \xf4\x8f\xbf\xbf"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(escapeLogText(c.text), c.written) << c.what;
        EXPECT_TRUE(testsupport::isPrintableLogRecord(c.written)) << c.what;
    }
}

TEST(LogEscaping, AnyBytesGiveOnePrintableRecordThatReadsBackExactly)
{
    // The fixed seed makes every run draw the same 2000 inputs.
    std::mt19937 random(2009);
    for (int round = 0; round < 2000; ++round) {
        std::string text(random() % 64, '\0');
        for (char& c : text) {
            // Half the bytes from the UTF-8 lead and continuation range, where the
            // boundaries lie.
            unsigned value = random();
            // When bit 0x100 is set, the byte falls in 0x80..0xff; otherwise it may be any byte.
            // For example, 0x1c3 gives 0x80 | 0x43 = 0xc3.
            c = static_cast<char>(value & 0x100 ? 0x80 | (value & 0x7f) : value & 0xff);
        }
        std::string written = escapeLogText(text);
        ASSERT_TRUE(testsupport::isPrintableLogRecord(written)) << written;
        std::string raw;
        ASSERT_TRUE(readBack(written, raw)) << written;
        ASSERT_EQ(raw, text) << written;
    }
}

TEST(LogOutput, WritesOneEscapedLineToStandardOutput)
{
    testing::internal::CaptureStdout();
    logLine("TALK 0 hi\r>> KICK");
    logLine("");
    // Each call ends its line with a newline, so the empty message gives a lone newline.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "TALK 0 hi\\x0d>> KICK\n\n");
}

TEST(LogOutput, SinkTakesTheWrittenLinesUntilItIsRemoved)
{
    testing::internal::CaptureStdout();
    {
        testsupport::LogCapture capture;
        logLine("one\x1b[2K");
        logLine("two");
        EXPECT_EQ(capture.lines(), (std::vector<std::string>{"one\\x1b[2K", "two"}));
    }
    logLine("three");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "three\n");
}
