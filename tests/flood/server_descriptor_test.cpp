// However many connections arrive, the real server lives and lets joiners in: one
// address keeps hundreds of connection attempts in flight (each connects, sends
// "JOIN" and closes at once: all but its first few are refused), two honest captains
// play, and a captain from an address of its own joins every 250 ms and leaves once
// in. Each scene meets it another way:
// - sender threads slowed to a few chunks a second (the test program's send delay),
//   so that nothing the refusals leave to them could keep up;
// - a server whose sockets are all numbered past 1,024 (its descriptor limit raised,
//   that many descriptors held open below them), where a readiness check through
//   select would end the process;
// - a server at the usual soft limit of 1,024, slowed senders too, where sockets that
//   piled up would end in failed accepts.
// Every time: the server runs on, holds no more descriptors than its bound
// (heldConnectionsBound) beside those it started with, every joiner has its "IDEN"
// within 2 s of its handshake (the time from its connect call, which includes the
// system's resent connection request when the hammer has filled the listen queue, is
// reported), and the honest captains stay; where the senders keep their pace, the
// honest captains lose nothing (slowed ones delay everything every captain is sent, so
// there their figures are reported).
// The scenes are about time and descriptors, and run in the normal build only: a
// sanitizer's server takes several times as long over each pass, and three hammers
// beside the other sanitizer tests would starve them all. The refusals, the lingering
// and a socket numbered past 1,024 are run under the sanitizers by the accept and
// connection tests.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/select.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "net/scrambler.h"
#include "net/server.h"
#include "net/wire.h"
#include "tests/flood/flood_log.h"
#include "tests/flood/flood_play.h"
#include "tests/harness/server_harness.h"

namespace {

using namespace floodplay;

const int JOIN_INTERVAL_MS = 250;
const int WAIT_MS = 10000;
const int64_t IDEN_LIMIT_MS = 2000;
// How often the server's descriptors are counted.
const int COUNT_INTERVAL_MS = 100;

struct Scene {
    const char* name;
    // Each send of the server's sender threads waits this long first.
    int sendDelayMs;
    // The server's soft descriptor limit; 0: this process's, which it inherits.
    long descriptorLimit;
    // Descriptors held open below the server's own.
    int heldOpen;
    // The hammering address's attempts in flight.
    int attempts;
    // How long captains keep joining.
    int joiningMs;
};

// Its name, for the test's listing.
void PrintTo(const Scene& scene, std::ostream* out) { *out << scene.name; }

const Scene SCENES[] = {
    {"SlowSenders", 250, 0, 0, 256, 40000},
    {"SocketsNumberedPast1024", 0, 4096, 1100, 256, 15000},
    {"SoftLimitOf1024", 250, 1024, 0, 600, 20000},
};

class ServerDescriptors : public ::testing::TestWithParam<Scene> {};

}  // namespace

TEST_P(ServerDescriptors, TheServerLivesWithinItsBoundAndEveryJoinerIsIn)
{
    const Scene& scene = GetParam();
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "a scene of time and descriptors: run in the normal build";
#endif
    rlimit own{};
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &own), 0);
    if (scene.descriptorLimit > 0 && own.rlim_max != RLIM_INFINITY &&
        own.rlim_max < static_cast<rlim_t>(scene.descriptorLimit))
        GTEST_SKIP() << "the hard descriptor limit (" << own.rlim_max << ") is below the " << scene.descriptorLimit
                     << " this scene gives the server";
    const uint64_t limit = scene.descriptorLimit > 0 ? static_cast<uint64_t>(scene.descriptorLimit)
                                                     : static_cast<uint64_t>(own.rlim_cur);
    ServerSettings settings;
    settings.sendDelayMs = scene.sendDelayMs;
    settings.descriptorLimit = scene.descriptorLimit;
    settings.descriptorsHeldOpen = scene.heldOpen;
    ServerProcess server(settings);
    ASSERT_TRUE(server.started());
    const long baseline = server.openDescriptors();
    ASSERT_GT(baseline, 0);
    const long bound = static_cast<long>(heldConnectionsBound(limit, static_cast<uint64_t>(baseline)));

    HonestCrew crew;
    ASSERT_TRUE(crew.join(2));
    const std::vector<int> sockets = server.socketDescriptors();
    ASSERT_FALSE(sockets.empty());
    if (scene.heldOpen > FD_SETSIZE) {
        ASSERT_GT(sockets.front(), FD_SETSIZE) << "the listener and the captains' sockets lie past select's sets";
    }

    const std::string hammerAddress = nextSourceAddress();
    std::vector<std::unique_ptr<ChurningCaptain>> hammer;
    for (int i = 0; i < scene.attempts; ++i)
        hammer.emplace_back(new ChurningCaptain([](int) { return scrambleText("JOIN 329\n"); }, hammerAddress));
    const int joinerCount = scene.joiningMs / JOIN_INTERVAL_MS;
    std::vector<JoiningCaptain> joiners(static_cast<size_t>(joinerCount));
    size_t started = 0;
    long most = baseline;
    int64_t countedAt = 0;
    const int64_t start = nowMs();
    while (!allSettled(joiners, started) && nowMs() < start + scene.joiningMs + WAIT_MS && !HasFatalFailure()) {
        ASSERT_TRUE(crew.step());
        const int64_t now = nowMs();
        for (std::unique_ptr<ChurningCaptain>& attempt : hammer) {
            ASSERT_TRUE(attempt->step());
            if (attempt->opened())
                attempt->leave(false);
        }
        if (started < joiners.size() && now >= start + static_cast<int64_t>(started) * JOIN_INTERVAL_MS) {
            ASSERT_TRUE(joiners[started++].start());
        }
        // Each leaves once in, so that they never fill the server.
        for (size_t i = 0; i < started; ++i) {
            if (joiners[i].step() && joiners[i].client->connected()) {
                joiners[i].client->sendLine("PART");
                joiners[i].client->close();
            }
        }
        if (now >= countedAt + COUNT_INTERVAL_MS) {
            most = std::max(most, server.openDescriptors());
            countedAt = now;
        }
        pumpClients(1);
    }
    const int64_t hammerMs = nowMs() - start;
    for (std::unique_ptr<ChurningCaptain>& attempt : hammer)
        attempt->leave(false);
    drain(crew);

    ASSERT_TRUE(server.running()) << "the server ended";
    int attempts = 0;
    for (const JoiningCaptain& joiner : joiners) {
        EXPECT_EQ(joiner.kick, "");
        EXPECT_GE(joiner.idenAt, 0) << "a joiner started " << joiner.startedAt - start << " ms in";
    }
    const JoinTimes times = joinTimes(joiners);
    for (const std::unique_ptr<ChurningCaptain>& attempt : hammer)
        attempts += attempt->connections();
    report("the hammering address", std::to_string(attempts) + " connections, " +
                                        std::to_string(attempts * 1000.0 / static_cast<double>(hammerMs)) +
                                        " a second");
    report("descriptors", std::to_string(baseline) + " at the start, " + std::to_string(most) +
                              " at most; bound " + std::to_string(bound) + " connections at a limit of " +
                              std::to_string(limit) + "; sockets from number " + std::to_string(sockets.front()));
    report("joiners in", times.text(joinerCount));
    EXPECT_LE(most, baseline + bound);
    EXPECT_LE(times.slowestFromHandshake, IDEN_LIMIT_MS);
    // The hammer was refused all along, not let in.
    EXPECT_GT(attempts, joinerCount);
    const std::vector<RelayLedger::Delivery> deliveries = crew.ledger().deliveries();
    const DeliveryFigures all = deliveryFigures(deliveries, EVERYTHING, RELAY_LIMIT_MS);
    report("honest chat, plunders and ships", all.text());
    if (scene.sendDelayMs == 0) {
        EXPECT_EQ(all.lost, 0u) << all.worst;
    }
    const std::vector<std::string> log = floodlog::logLines(server);
    report("honest captains dropped", expectCrewKept(log, crew));
    report("log lines that are no record", std::to_string(floodlog::expectEveryLineARecord(log)));
}

INSTANTIATE_TEST_SUITE_P(Scenes, ServerDescriptors, ::testing::ValuesIn(SCENES),
                         [](const ::testing::TestParamInfo<Scene>& info) { return std::string(info.param.name); });
