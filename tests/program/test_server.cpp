#include "tests/program/test_server.h"

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <string>
#include <thread>

#include "SDL_net.h"
#include "net/sender.h"
#include "net/server.h"
#include "world/util/log.h"

namespace {

const char* const TIME_SCALE_VARIABLE = "QUORVEX_SERVER_TIME_SCALE";
const double TIME_SCALE_MAX = 1000.0;
const char* const STATS_VARIABLE = "QUORVEX_SERVER_STATS";
const char* const SEND_DELAY_VARIABLE = "QUORVEX_SERVER_SEND_DELAY_MS";
const long SEND_DELAY_MAX_MS = 1000;
// About once a second of the server's clock: often enough for the load scenario's
// figures over a run of some seconds.
const uint32_t STATS_INTERVAL_MS = 1000;

// The scaled clock, set once before the server starts (and so before any sender
// thread reads it): g_timeScale times faster than real time from g_clockStart on, its
// seconds counted from the time of day at that moment.
double g_timeScale = 1.0;
std::chrono::steady_clock::time_point g_clockStart;
int64_t g_wallStart = 0;

// The wait before each send of a sender thread, set once before the server starts
// (and so before any sender thread reads it); 0 for none.
long g_sendDelayMs = 0;

long sendDelayFromEnvironment()
{
    const char* text = std::getenv(SEND_DELAY_VARIABLE);
    if (!text || !*text)
        return 0;
    char* end = nullptr;
    const long delay = std::strtol(text, &end, 10);
    if (end == text || *end != '\0' || delay < 0 || delay > SEND_DELAY_MAX_MS) {
        logLine(std::string("Ignoring ") + SEND_DELAY_VARIABLE + "=" + text +
                ": the send delay must be a whole number of milliseconds from 0 to 1000");
        return 0;
    }
    return delay;
}

double timeScaleFromEnvironment()
{
    const char* text = std::getenv(TIME_SCALE_VARIABLE);
    if (!text || !*text)
        return 1.0;
    char* end = nullptr;
    double scale = std::strtod(text, &end);
    if (end == text || *end != '\0' || !(scale >= 1.0) || scale > TIME_SCALE_MAX) {
        logLine(std::string("Ignoring ") + TIME_SCALE_VARIABLE + "=" + text +
                ": the time scale must be a number from 1 to 1000");
        return 1.0;
    }
    return scale;
}

bool statsFromEnvironment()
{
    const char* text = std::getenv(STATS_VARIABLE);
    return text && *text && std::string(text) != "0";
}

double scaledMsSinceStart()
{
    std::chrono::duration<double, std::milli> real = std::chrono::steady_clock::now() - g_clockStart;
    return real.count() * g_timeScale;
}

uint32_t scaledTicks() { return static_cast<uint32_t>(static_cast<uint64_t>(scaledMsSinceStart())); }

int64_t scaledSeconds() { return g_wallStart + static_cast<int64_t>(scaledMsSinceStart() / 1000.0); }

void scaledSleep(uint32_t ms)
{
    double real = ms / g_timeScale;
    if (real < 1.0)
        real = 1.0;
    std::this_thread::sleep_for(std::chrono::duration<double, std::milli>(real));
}

}  // namespace

// The network library's send, as the linker gives it to the wrapper below.
extern "C" int __real_SDLNet_TCP_Send(TCPsocket socket, const void* data, int length);

// Every call of the network library's send in this program comes here (the link's
// --wrap): only the sender threads call it.
extern "C" int __wrap_SDLNet_TCP_Send(TCPsocket socket, const void* data, int length)
{
    if (g_sendDelayMs > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(g_sendDelayMs));
    return __real_SDLNet_TCP_Send(socket, data, length);
}

int runTestServer(int argc, char** argv)
{
    AddressLimits limits;
    if (!readServerOptions(argc, argv, limits))
        return 2;
    g_sendDelayMs = sendDelayFromEnvironment();
    const double scale = timeScaleFromEnvironment();
    ServerClock clock = realServerClock();
    if (scale != 1.0) {
        g_timeScale = scale;
        g_clockStart = std::chrono::steady_clock::now();
        g_wallStart = static_cast<int64_t>(std::time(nullptr));
        clock = ServerClock{scaledSeconds, scaledTicks, scaledSleep};
    }
    if (!statsFromEnvironment())
        serveForever(clock, nullptr, limits);
    uint32_t nextStatsTicks = clock.ticks();
    serveForever(clock, [&] {
        if (static_cast<int32_t>(currentTicks() - nextStatsTicks) >= 0) {
            logLine(senderCountersText());
            nextStatsTicks = currentTicks() + STATS_INTERVAL_MS;
        }
    }, limits);
}
