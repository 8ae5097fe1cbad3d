#include "world/util/log.h"

#include <cstdio>
#include <mutex>

namespace {

std::mutex g_logMutex;
// Guarded by g_logMutex; null while lines go to standard output.
LogSink g_logSink = nullptr;

const char HEX_DIGITS[] = "0123456789abcdef";

void appendEscapedByte(std::string& out, unsigned char byte)
{
    out += "\\x";
    out.push_back(HEX_DIGITS[byte >> 4]);
    out.push_back(HEX_DIGITS[byte & 0x0f]);
}

bool isContinuation(unsigned char byte) { return (byte & 0xc0) == 0x80; }

// Length of the valid UTF-8 sequence of two or more bytes starting at i, or 0. Refuses
// overlong forms, surrogates and code points beyond U+10FFFF, and also the printable
// forms of line breaks: the C1 controls U+0080..U+009F (NEL among them) and the line
// and paragraph separators U+2028 and U+2029, which line-splitting tools take as the
// end of a record.
size_t multiByteLength(const std::string& text, size_t i)
{
    unsigned char lead = static_cast<unsigned char>(text[i]);
    size_t length = 0;
    unsigned char secondLow = 0x80, secondHigh = 0xbf;
    if (lead >= 0xc2 && lead <= 0xdf) {
        length = 2;
        if (lead == 0xc2)
            secondLow = 0xa0;  // U+0080..U+009F are the C1 controls
    } else if (lead >= 0xe0 && lead <= 0xef) {
        length = 3;
        if (lead == 0xe0)
            secondLow = 0xa0;
        else if (lead == 0xed)
            secondHigh = 0x9f;
    } else if (lead >= 0xf0 && lead <= 0xf4) {
        length = 4;
        if (lead == 0xf0)
            secondLow = 0x90;
        else if (lead == 0xf4)
            secondHigh = 0x8f;
    } else {
        return 0;
    }
    if (i + length > text.size())
        return 0;
    unsigned char second = static_cast<unsigned char>(text[i + 1]);
    if (second < secondLow || second > secondHigh)
        return 0;
    for (size_t k = 2; k < length; ++k)
        if (!isContinuation(static_cast<unsigned char>(text[i + k])))
            return 0;
    if (lead == 0xe2 && second == 0x80) {
        unsigned char third = static_cast<unsigned char>(text[i + 2]);
        if (third == 0xa8 || third == 0xa9)
            return 0;
    }
    return length;
}

}  // namespace

std::string escapeLogText(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    size_t i = 0;
    while (i < text.size()) {
        unsigned char byte = static_cast<unsigned char>(text[i]);
        if (byte == '\\') {
            out += "\\\\";
            ++i;
        } else if (byte < 0x20 || byte == 0x7f) {
            appendEscapedByte(out, byte);
            ++i;
        } else if (byte < 0x80) {
            out.push_back(static_cast<char>(byte));
            ++i;
        } else if (size_t length = multiByteLength(text, i)) {
            out.append(text, i, length);
            i += length;
        } else {
            appendEscapedByte(out, byte);
            ++i;
        }
    }
    return out;
}

void logLine(const std::string& text)
{
    std::string whole = escapeLogText(text);
    std::lock_guard<std::mutex> lock(g_logMutex);
    if (g_logSink) {
        g_logSink(whole);
        return;
    }
    whole.push_back('\n');
    std::fwrite(whole.data(), 1, whole.size(), stdout);
    std::fflush(stdout);
}

void setLogSink(LogSink sink)
{
    std::lock_guard<std::mutex> lock(g_logMutex);
    g_logSink = sink;
}
