// Captures the lines written through logLine (world/util/log.h) while it lives, in
// place of standard output, through the log's sink seam. One capture at a time; lines
// of every thread are kept, in the order they were written.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace testsupport {

class LogCapture {
public:
    LogCapture();
    // Sends the lines to standard output again.
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    // Every line captured so far, escaped as written and without its line end.
    std::vector<std::string> lines() const;
    // The captured lines that contain the text.
    std::vector<std::string> linesWith(const std::string& text) const;
    // Forgets the lines captured so far.
    void clear();
};

}  // namespace testsupport
