#include "tests/support/log_capture.h"

#include <mutex>

#include "world/util/log.h"

namespace testsupport {

namespace {

// The sink is a plain function, so the lines it takes are kept here; their own lock
// lets a test read them while sender threads are still writing.
std::mutex g_capturedMutex;
std::vector<std::string> g_capturedLines;

void captureLine(const std::string& line)
{
    std::lock_guard<std::mutex> lock(g_capturedMutex);
    g_capturedLines.push_back(line);
}

}  // namespace

LogCapture::LogCapture()
{
    clear();
    setLogSink(captureLine);
}

LogCapture::~LogCapture()
{
    setLogSink(nullptr);
    clear();
}

std::vector<std::string> LogCapture::lines() const
{
    std::lock_guard<std::mutex> lock(g_capturedMutex);
    return g_capturedLines;
}

std::vector<std::string> LogCapture::linesWith(const std::string& text) const
{
    std::vector<std::string> found;
    for (const std::string& line : lines()) {
        if (line.find(text) != std::string::npos)
            found.push_back(line);
    }
    return found;
}

void LogCapture::clear()
{
    std::lock_guard<std::mutex> lock(g_capturedMutex);
    g_capturedLines.clear();
}

}  // namespace testsupport
