// The scripted server of the end-to-end scripts: listens where the real server does,
// takes one client, and sends it every line read from standard input, scrambled as
// the wire wants ("!reset" and "!drop" end the client's connection with a reset or
// an orderly close instead). Prints "listening", "connected" and every line received
// as "< LINE", answering "PING" itself. Ends at the end of its input.
#include <poll.h>
#include <unistd.h>

#include <cstdio>
#include <iostream>
#include <string>

#include "tests/support/scripted_server.h"

int main()
{
    testsupport::ScriptedServer server;
    if (!server.listening()) {
        std::printf("cannot listen\n");
        return 1;
    }
    std::printf("listening\n");
    std::fflush(stdout);
    bool announced = false;
    size_t printed = 0;
    std::string input;
    for (;;) {
        pollfd in = {STDIN_FILENO, POLLIN, 0};
        if (poll(&in, 1, 10) > 0) {
            char buffer[65536];
            const ssize_t n = read(STDIN_FILENO, buffer, sizeof buffer);
            if (n <= 0)
                return 0;
            input.append(buffer, static_cast<size_t>(n));
        }
        server.poll();
        if (!announced && server.connected()) {
            std::printf("connected\n");
            announced = true;
        }
        std::string lines;
        for (size_t end; announced && (end = input.find('\n')) != std::string::npos; input.erase(0, end + 1)) {
            const std::string line = input.substr(0, end);
            if (line == "!reset" || line == "!drop") {
                server.send(lines);
                lines.clear();
                line == "!reset" ? server.resetClient() : server.dropClient();
            } else {
                lines += line + "\n";
            }
        }
        if (!lines.empty())
            server.send(lines);
        for (; printed < server.lines().size(); ++printed)
            std::printf("< %s\n", server.lines()[printed].c_str());
        std::fflush(stdout);
    }
}
