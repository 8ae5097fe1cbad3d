// The one way log text reaches standard output, for the world, the client and the
// network alike. Each call writes one whole line and flushes it under one lock, so
// lines of different threads never interleave.
//
// Text that came from a peer can hold any byte, so every line is escaped on its way
// out and each written line is one printable record: bytes 0x00-0x1f and 0x7f, bytes
// that are not part of valid UTF-8, and the printable encodings of line breaks (the
// C1 controls U+0080..U+009F, U+2028, U+2029) are written as "\xHH" per byte, a
// backslash as "\\". Any other text is written exactly as given. The escaping can be
// undone: each "\xHH" stands for one byte, each "\\" for a backslash.
//
// One seam, for tests and fuzzers only: a sink set with setLogSink takes the written
// lines instead of standard output.
#pragma once

#include <string>

// Writes the escaped text and a line end to standard output (or to the sink).
void logLine(const std::string& text);

// The text as logLine writes it, without the line end.
std::string escapeLogText(const std::string& text);

// Receives each line as logLine would write it (escaped, without the line end). It is
// called under the output lock, so lines of all threads reach it one at a time and in
// the order they were written; it must not call logLine itself.
typedef void (*LogSink)(const std::string& line);
// Sends every later line to the sink instead of standard output; null restores
// standard output.
void setLogSink(LogSink sink);
