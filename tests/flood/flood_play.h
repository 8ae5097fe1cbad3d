// How the abuse scenarios play their honest crew against the real server: the crew
// plays (each scenario's own moves beside it) for a time, reads on until its lines have
// arrived, and the figures are reported on standard output.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "tests/flood/flood_log.h"
#include "tests/harness/server_harness.h"

namespace floodplay {

const int64_t RELAY_LIMIT_MS = 3000;
// After the play, the most to wait for the last relays to arrive.
const int DRAIN_MS = 5000;
const std::vector<RelayLedger::Kind> CHAT_AND_PLUNDERS = {RelayLedger::CHAT, RelayLedger::PLUNDER};
const std::vector<RelayLedger::Kind> SHIPS = {RelayLedger::SHIP};
const std::vector<RelayLedger::Kind> EVERYTHING = {RelayLedger::CHAT, RelayLedger::PLUNDER, RelayLedger::SHIP};

// The crew plays (and `each` runs) for that long, every client read all the while.
inline void play(HonestCrew& crew, int ms, const std::function<void()>& each = nullptr)
{
    const int64_t end = nowMs() + ms;
    while (nowMs() < end && !::testing::Test::HasFatalFailure()) {
        ASSERT_TRUE(crew.step());
        if (each)
            each();
        pumpClients(1);
    }
}

// Reads on, after the play, until the last honest lines have arrived (bounded).
inline void drain(const HonestCrew& crew)
{
    pumpUntil([&] { return crew.ledger().allArrived(); }, DRAIN_MS);
}

// No honest captain was dropped, by what they saw and by the log: the figures.
inline std::string expectCrewKept(const std::vector<std::string>& lines, const HonestCrew& crew)
{
    std::vector<const TestClient*> clients;
    for (const std::unique_ptr<HonestCaptain>& captain : crew.captains())
        clients.push_back(&captain->client());
    const floodlog::HonestEnds ends = floodlog::expectNoneDropped(lines, crew.ids(), clients);
    return std::to_string(ends.closed) + " closed, " + std::to_string(ends.records) + " records of ends and drops";
}

inline void report(const std::string& what, const std::string& figures)
{
    std::printf("%s: %s\n", what.c_str(), figures.c_str());
    std::fflush(stdout);
}

}  // namespace floodplay
