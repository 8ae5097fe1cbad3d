// The dedicated server: `quorvex --server` listens on TCP port 2009, takes up to 32
// players, names them, relays their ships, chat, findings and wins, drops silent
// ones, and after a win counts down and starts the next game. One thread polls every
// connection in passes 50 ms apart; the handling of one received line is a plain call
// (GameServer::handleLine) that tests and the fuzzer drive without sockets.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "SDL_net.h"
#include "net/connection.h"
#include "net/wire.h"

const int32_t SILENCE_TIMEOUT_MS = 10000;
const int RESTART_DELAY_S = 30;
const int RESTART_WAIT_STEP_S = 5;
// "WAIT" notices of one countdown: 30, 25, 20, 15, 10, 5.
const int RESTART_WAIT_COUNT = 6;
const int UPTIME_REPORT_MINUTES = 15;
const uint32_t SERVER_LOOP_SLEEP_MS = 50;
// The longest line the server sends, without its "\n": one that fits into one chunk.
const size_t MAX_RELAYED_LINE = NET_SEND_CHUNK - 1;
// Chat text is cut to what a client can type before it is relayed.
const size_t TALK_TEXT_MAX = 120;
// Lines handled per connection and pass; the rest wait for later passes and, while
// they wait, nothing more is read from that peer. Four relayed chat lines are about one
// chunk, so one flooding peer cannot outgrow what the others' flushes drain.
const size_t MAX_LINES_PER_PASS = 4;
// Bytes of "PLUN" payloads kept for the replay to joiners in one game (far more than
// a game produces); payloads beyond are still relayed but not kept.
const size_t PLUNDER_LIST_MAX_BYTES = 64 * 1024;
// Log-only command of a received line that was dropped or ignored, with the reason.
const char* const CMD_DROP = "DROP";
// Environment setting read once at start: how many times faster than real time the
// server's clocks (ticks, seconds and the pass sleep) run. For tests; 1 when unset.
const char* const SERVER_TIME_SCALE_VARIABLE = "QUORVEX_SERVER_TIME_SCALE";
const double SERVER_TIME_SCALE_MAX = 1000.0;
// Environment setting read once at start: when set to anything but "" or "0", the
// server logs its sender counters (senderCountersText) about once a second of its
// clock, for the load scenario's figures. Off when unset.
const char* const SERVER_STATS_VARIABLE = "QUORVEX_SERVER_STATS";
const uint32_t SERVER_STATS_INTERVAL_MS = 1000;

// One accepted connection and the received lines it has not had handled yet.
struct ServerPeer {
    Connection connection;
    std::deque<std::string> backlog;
};

class GameServer {
public:
    // Initialises the network library and fills the captain-name pool.
    GameServer();
    ~GameServer();
    GameServer(const GameServer&) = delete;
    GameServer& operator=(const GameServer&) = delete;

    // Listens on SERVER_PORT on every local address; false when that fails.
    bool openListener();
    // At most one accept; the stored connection, or null (none waiting, or refused
    // because MAX_CONNECTIONS are connected).
    Connection* acceptConnection();
    void pingIdleConnections();
    bool takeRestartRequest();
    // Inactivity kicks, an empty plunder list, a new prize and its "ARTI" to all.
    void startNewGame();
    void kickInactiveConnections();
    void dropSilentConnections();
    // Flushes every connection; one whose flush fails is dropped as a silent one.
    void flushConnections();
    void sendToAll(const std::string& command, const std::string& payload);
    void sendToAllBut(size_t position, const std::string& command, const std::string& payload);
    // Receives from every connection, last to first, and handles at most
    // MAX_LINES_PER_PASS of its lines.
    void processIncoming();
    // Handles one received line of the connection at that position. False when the
    // connection was removed (it left, or was refused).
    bool handleLine(size_t position, const std::string& line);

    // Writes a log line unless logging is off (tests turn it off).
    void logMessage(const Connection* connection, bool received, const std::string& command,
                    const std::string& payload);
    void setLogging(bool on) { m_logging = on; }

    // Appends a connection as an accepted one (activity 1), without the welcome.
    void addConnection(const Connection& connection);
    size_t connectionCount() const { return m_peers.size(); }
    Connection& connection(size_t position) { return m_peers[position].connection; }
    const std::vector<std::string>& plunderList() const { return m_plunderList; }
    bool restartRequested() const { return m_restartRequested; }

private:
    // False when the joiner was refused and removed.
    bool handleJoin(size_t position, const std::string& payload);
    // Logs "DEAD", gives the name back, tells the others when it had joined, closes.
    void dropConnection(size_t position);
    // Flushes what is queued (bounded) and closes once it has gone out.
    static void flushAndCloseAfterSending(Connection& connection);
    void logDrop(const Connection& connection, const std::string& reason);

    int32_t m_port;
    IPaddress m_address;
    TCPsocket m_listener;
    std::vector<ServerPeer> m_peers;
    std::vector<std::string> m_plunderList;
    size_t m_plunderBytes;
    bool m_restartRequested;
    bool m_logging;
};

// The replay of a plunder list: at most PLUNDER_BATCH_SIZE entries per payload, joined
// with single blanks, and never a payload whose "PLUN" line would not fit into a chunk.
std::vector<std::string> plunderReplayBatches(const std::vector<std::string>& entries);

// The server's time scale from the environment setting (1 when unset or unreadable).
double serverTimeScaleFromEnvironment();

// Whether the server logs its sender counters (the environment setting above).
bool serverStatsFromEnvironment();

// Runs the server's main loop; does not return, except by ending the process.
void runServer();
