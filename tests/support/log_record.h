// What a written log line must be, checked independently of the escaping itself: one
// printable record. No byte 0x00-0x1f or 0x7f; only valid UTF-8 (no overlong forms,
// surrogates or code points past U+10FFFF), with none of the C1 controls
// U+0080..U+009F and no U+2028 or U+2029; every backslash starts "\\" or "\x" and two
// lowercase hex digits. Header-only, so that the fuzzers use it too.
//
// And what a record of the server's log looks like: a time stamp, the connection
// columns (or blanks) and a direction mark.
#pragma once

#include <cstdint>
#include <string>

#include "net/server_log.h"

namespace testsupport {

// "%Y/%m/%d %H:%M:%S"
const size_t LOG_STAMP_LENGTH = 19;

// A time stamp's digits and separators, then the connection columns, then " >> " or " << ".
inline bool isLogRecord(const std::string& line)
{
    const size_t mark = LOG_STAMP_LENGTH + LOG_CONNECTION_COLUMNS;
    if (line.size() < mark + 4 ||
        line.substr(0, LOG_STAMP_LENGTH).find_first_not_of("0123456789/: ") != std::string::npos)
        return false;
    return line.compare(mark, 4, LOG_RECEIVED_MARK) == 0 || line.compare(mark, 4, LOG_SENT_MARK) == 0;
}

inline bool isHexDigit(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); }

inline bool isPrintableLogRecord(const std::string& line)
{
    static const uint32_t SMALLEST_OF_LENGTH[] = {0, 0, 0x80, 0x800, 0x10000};
    size_t i = 0;
    while (i < line.size()) {
        unsigned char byte = static_cast<unsigned char>(line[i]);
        if (byte < 0x20 || byte == 0x7f)
            return false;
        if (byte == '\\') {
            if (i + 1 < line.size() && line[i + 1] == '\\') {
                i += 2;
            } else if (i + 3 < line.size() && line[i + 1] == 'x' && isHexDigit(line[i + 2]) &&
                       isHexDigit(line[i + 3])) {
                i += 4;
            } else {
                return false;
            }
            continue;
        }
        if (byte < 0x80) {
            ++i;
            continue;
        }
        size_t length = 0;
        uint32_t codePoint = 0;
        if ((byte & 0xe0) == 0xc0) {
            length = 2;
            codePoint = byte & 0x1f;
        } else if ((byte & 0xf0) == 0xe0) {
            length = 3;
            codePoint = byte & 0x0f;
        } else if ((byte & 0xf8) == 0xf0) {
            length = 4;
            codePoint = byte & 0x07;
        } else {
            return false;
        }
        if (i + length > line.size())
            return false;
        for (size_t k = 1; k < length; ++k) {
            unsigned char next = static_cast<unsigned char>(line[i + k]);
            if ((next & 0xc0) != 0x80)
                return false;
            codePoint = (codePoint << 6) | (next & 0x3f);
        }
        if (codePoint < SMALLEST_OF_LENGTH[length] || codePoint > 0x10ffff ||
            (codePoint >= 0xd800 && codePoint <= 0xdfff))
            return false;
        if (codePoint <= 0x9f || codePoint == 0x2028 || codePoint == 0x2029)
            return false;
        i += length;
    }
    return true;
}

}  // namespace testsupport
