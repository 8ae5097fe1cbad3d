// A scripted captain for the end-to-end scripts: one protocol client of the harness,
// driven by commands on standard input, that writes every line it receives.
//
//   quorvex_protocol_client [--from ADDRESS] [lifetime seconds]
//   quorvex_protocol_client --layout-fits SETUP
//
// It connects to the server on 127.0.0.1:2009 at once ("connected", or "cannot
// connect" and exit status 1) and answers the server's "PING" by itself. Since the
// server counts connections per address, it connects from the loopback address given
// with --from, or else from one of its own made from its process id (127.2.0.0 to
// 127.65.255.255, never the real client's 127.0.0.1); --from without an IPv4 address
// is exit status 2. Each line it receives is written to standard output as "< " and
// the line; the server's close as "closed". Commands, one a line:
//
//   send LINE      sends the line as it stands ("send JOIN 329", "send VICT")
//   ships MS X Y   from now on a "SHIP" every MS milliseconds (0 stops), the ship
//                  standing at X Y with that point as its destination, every level 1
//   quit           closes the connection and ends
//
// It also ends at the end of its input and when its lifetime (600 s by default) is
// over, so that it never outlives a script that lost its way.
//
// With --layout-fits it connects to nothing: it tells whether the network test layout
// of the test program (tests/program/test_layout.h) finds its targets for the game
// setup text (as the server logs it with its "ARTI"), writing "layout fits" with exit
// status 0 or "layout does not fit" with status 1 (2 for a text that is no game setup).
#include <arpa/inet.h>
#include <poll.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>

#include "tests/harness/server_harness.h"
#include "tests/program/test_layout.h"
#include "world/galaxy.h"
#include "world/navigation.h"
#include "world/prize.h"

namespace {

const int DEFAULT_LIFETIME_S = 600;
// How long one pass waits for a command before it reads the socket again.
const int COMMAND_POLL_MS = 5;

void say(const std::string& text)
{
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

struct ShipSchedule {
    int intervalMs = 0;
    int64_t next = 0;
    std::string position = "0.000 0.000";
};

int checkLayout(const std::string& text)
{
    GameSetup setup;
    if (!readGameSetup(text, setup)) {
        say("not a game setup: " + text);
        return 2;
    }
    Galaxy::generate();
    Navigator navigator;
    const bool fits = networkTestLayoutFits(setup);
    say(fits ? "layout fits" : "layout does not fit");
    return fits ? 0 : 1;
}

// Carries out one command; false for "quit".
bool runCommand(const std::string& command, TestClient& client, ShipSchedule& ships)
{
    std::istringstream words(command);
    std::string verb;
    words >> verb;
    if (verb == "send") {
        const std::string line = command.size() > 5 ? command.substr(5) : "";
        if (!client.sendLine(line))
            say("send failed");
    } else if (verb == "ships") {
        double x = 0, y = 0;
        words >> ships.intervalMs >> x >> y;
        char position[64];
        std::snprintf(position, sizeof(position), "%.3f %.3f", x, y);
        ships.position = position;
        ships.next = nowMs();
    } else if (verb == "quit") {
        return false;
    } else if (!verb.empty()) {
        say("unknown command: " + command);
    }
    return true;
}

// The address of its own: 127.2.0.0 and up by the process id (below 2^22 on Linux).
std::string ownSourceAddress()
{
    const uint32_t pid = static_cast<uint32_t>(getpid());
    return "127." + std::to_string(2 + ((pid >> 16) & 0x3fu)) + "." + std::to_string((pid >> 8) & 0xffu) + "." +
           std::to_string(pid & 0xffu);
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc > 2 && std::string(argv[1]) == "--layout-fits")
        return checkLayout(argv[2]);
    int next = 1;
    std::string from = ownSourceAddress();
    if (argc > next && std::string(argv[next]) == "--from") {
        from = argc > next + 1 ? argv[next + 1] : "";
        next += 2;
        in_addr parsed{};
        if (inet_pton(AF_INET, from.c_str(), &parsed) != 1) {
            say("not an IPv4 address: " + from);
            return 2;
        }
    }
    const int lifetimeS = argc > next ? std::atoi(argv[next]) : DEFAULT_LIFETIME_S;
    const int64_t end = nowMs() + static_cast<int64_t>(lifetimeS > 0 ? lifetimeS : DEFAULT_LIFETIME_S) * 1000;

    TestClient client(from);
    if (!client.connect()) {
        say("cannot connect");
        return 1;
    }
    say("connected");
    client.setLineHandler([](const std::string& line, int64_t) { say("< " + line); });

    ShipSchedule ships;
    std::string input;
    bool reportedClose = false;
    bool running = true;
    while (running && nowMs() < end) {
        pollfd in{STDIN_FILENO, POLLIN, 0};
        if (::poll(&in, 1, COMMAND_POLL_MS) > 0) {
            char buffer[1024];
            const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof(buffer));
            if (n <= 0)
                break;
            input.append(buffer, static_cast<size_t>(n));
            for (size_t at = input.find('\n'); running && at != std::string::npos; at = input.find('\n')) {
                const std::string command = input.substr(0, at);
                input.erase(0, at + 1);
                running = runCommand(command, client, ships);
            }
        }
        client.poll();
        if (client.closedByPeer() && !reportedClose) {
            say("closed");
            reportedClose = true;
        }
        if (ships.intervalMs > 0 && !client.closedByPeer() && nowMs() >= ships.next) {
            client.sendLine("SHIP " + ships.position + " " + ships.position + " 1 1 1 1 1 1");
            ships.next = nowMs() + ships.intervalMs;
        }
    }
    client.close();
    return 0;
}
