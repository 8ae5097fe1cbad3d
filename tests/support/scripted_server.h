// A game server played by the test: a listening socket on 127.0.0.1 (the real
// server's port, where the client under test connects), one accepted client, and
// plain lines both ways through the wire's scrambler. Nothing blocks: the test polls
// it between the client's frames, on the main thread, so that what the client sends
// and what it receives are seen in the order the frames run.
//
// The port is the fixed one: tests using it run where the server tests run (the
// port's resource lock, a private network namespace).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace testsupport {

class ScriptedServer {
public:
    ScriptedServer();
    // Closes the client's connection and the listener.
    ~ScriptedServer();
    ScriptedServer(const ScriptedServer&) = delete;
    ScriptedServer& operator=(const ScriptedServer&) = delete;

    bool listening() const { return m_listenFd >= 0; }
    bool connected() const { return m_clientFd >= 0 && !m_peerClosed; }
    // True once the client closed its end.
    bool peerClosed() const { return m_peerClosed; }
    // How many clients were accepted so far.
    int accepted() const { return m_accepted; }

    // Accepts a waiting client, then reads whatever has arrived and splits it into
    // lines; "PING" is answered with "PONG" unless answering is off.
    void poll();
    void setAnswerPings(bool answer) { m_answerPings = answer; }

    // Scrambles the lines (each ended by "\n") and sends them; false when there is
    // no client or the socket refused them.
    bool send(const std::string& lines);
    bool sendLine(const std::string& line) { return send(line + "\n"); }
    // Closes the client's connection (the listener stays).
    void dropClient();
    // Resets the client's connection: closed with a reset instead of an orderly end
    // (the listener stays).
    void resetClient();

    // Every line received, in order, "PING" included.
    const std::vector<std::string>& lines() const { return m_lines; }
    // Received lines that start with the prefix.
    size_t count(const std::string& prefix) const;
    // The first received line starting with the prefix, or "".
    std::string first(const std::string& prefix) const;

private:
    int m_listenFd;
    int m_clientFd;
    int m_accepted;
    bool m_peerClosed;
    bool m_answerPings;
    int32_t m_unscrambleState;
    std::string m_tail;
    std::vector<std::string> m_lines;
};

}  // namespace testsupport
