// Shared pieces of the network tests: a fixture that opens loopback connections and
// cleans up after them (peers closed, every chunk done and the sender threads ended,
// real ticks back), and a controllable tick source.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "net/connection.h"
#include "tests/net/loopback.h"
#include "tests/support/sockets.h"

// Ticks that only move when a test says so.
extern std::atomic<uint32_t> g_testTicks;
uint32_t testTicks();
// Ticks that advance by g_testTickStep at every read.
extern std::atomic<uint32_t> g_testTickStep;
uint32_t steppingTestTicks();

class LoopbackTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // A connection on a new loopback socket; peer receives the raw end.
    Connection openConnection(int& peer);
    // Closes one peer end early (the others close in TearDown).
    void closePeer(int& peer);
    // The plain text of `count` wire bytes read at the peer.
    std::string readPlain(int peer, size_t count, int timeoutMs = 10000);
    // One receive after the connection's socket became readable.
    std::vector<std::string> receiveOnce(Connection& connection, int timeoutMs = 10000);
    // Every line received up to and including the first one equal to `last`.
    std::vector<std::string> receiveThrough(Connection& connection, const std::string& last,
                                            int timeoutMs = 10000);

    Loopback m_loopback;
    std::vector<int> m_peers;
};
