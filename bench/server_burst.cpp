// Accepting scenario for the dedicated server: `quorvex_bench --server-burst [rounds]
// [--attempts N]` starts the shipped server (`quorvex --server`) through the server
// harness the tests use and measures each captain's time from its connect call to its
// "IDEN":
// - a burst: 24 captains, each from a loopback address of its own, issue their
//   connects together and send "JOIN" once connected; `rounds` times (5 by default),
//   each round from fresh addresses;
// - beside a host that keeps N connection attempts in flight from one address (900 by
//   default; each sends "JOIN" once connected and connects again as soon as the server
//   ends it, so that, its first connections in, every attempt is refused by its
//   address's limits), 20 captains from addresses of their own join one after another,
//   250 ms apart, each leaving once it is in.
// It reports the times (p50, max), the refusals a second the host met and the server's
// processor share meanwhile. Goal: every "IDEN" within 500 ms of its connect call.
// Run in a network namespace of its own (the port is fixed):
//     unshare -n sh -c 'ip link set lo up && build/quorvex_bench --server-burst'
#include <signal.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "net/scrambler.h"
#include "tests/harness/server_harness.h"

namespace {

const int BURST_CAPTAINS = 24;
const int DEFAULT_ROUNDS = 5;
const int DEFAULT_ATTEMPTS = 900;
const int HONEST_JOINS = 20;
const int HONEST_INTERVAL_MS = 250;
// The host's attempts run this long before the first honest captain connects.
const int FLOOD_WARMUP_MS = 2000;
// A captain not in by then counts as never in.
const int JOIN_LIMIT_MS = 10000;
const int64_t GOAL_MS = 500;

// A captain's time from its connect call to its "IDEN"; -1 when it is not in.
int64_t joinMs(const JoiningCaptain& arrival) { return arrival.in() ? arrival.idenAt - arrival.startedAt : -1; }

struct Figures {
    std::vector<int64_t> times;
    int missing = 0;
    int64_t slowestConnect = 0;

    void add(const JoiningCaptain& arrival)
    {
        if (!arrival.in()) {
            ++missing;
            return;
        }
        times.push_back(joinMs(arrival));
        slowestConnect = std::max(slowestConnect, arrival.connectedAt - arrival.startedAt);
    }

    int64_t percentile(double p) const
    {
        if (times.empty())
            return -1;
        std::vector<int64_t> sorted = times;
        std::sort(sorted.begin(), sorted.end());
        return sorted[static_cast<size_t>(p * static_cast<double>(sorted.size() - 1) + 0.5)];
    }

    bool met() const { return missing == 0 && percentile(1.0) <= GOAL_MS; }

    void print(const char* what) const
    {
        std::printf("%s: %zu in, %d not in within %d ms; connect to IDEN p50 %lld ms, max %lld ms; slowest connect "
                    "%lld ms\n",
                    what, times.size(), missing, JOIN_LIMIT_MS, static_cast<long long>(percentile(0.5)),
                    static_cast<long long>(percentile(1.0)), static_cast<long long>(slowestConnect));
    }
};

// Every arrival steps until all are in (bounded), `each` run beside.
void joinAll(std::vector<JoiningCaptain>& arrivals, const std::function<void()>& each = nullptr)
{
    const int64_t end = nowMs() + JOIN_LIMIT_MS;
    while (nowMs() < end) {
        bool allIn = true;
        for (JoiningCaptain& arrival : arrivals)
            allIn = arrival.step() && allIn;
        if (allIn)
            return;
        if (each)
            each();
        pumpClients(0);
    }
}

}  // namespace

int runServerBurstScenario(int argc, char** argv)
{
    int rounds = DEFAULT_ROUNDS;
    int attempts = DEFAULT_ATTEMPTS;
    bool usage = false;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument == "--attempts" && i + 1 < argc)
            attempts = std::atoi(argv[++i]);
        else if (!argument.empty() && argument[0] != '-')
            rounds = std::atoi(argument.c_str());
        else
            usage = true;
    }
    if (usage || rounds < 1 || rounds > 100 || attempts < 0 || attempts > 5000) {
        std::printf("usage: quorvex_bench --server-burst [rounds 1..100] [--attempts N (0..5000)]\n");
        return 2;
    }
    signal(SIGPIPE, SIG_IGN);
    ServerProcess server;
    if (!server.started()) {
        std::printf("the server %s did not start\n", server.program().c_str());
        return 1;
    }
    std::printf("server burst: %d rounds of %d captains at once, then %d joins beside %d attempts in flight; "
                "server %s (pid %d)\n",
                rounds, BURST_CAPTAINS, HONEST_JOINS, attempts, server.program().c_str(),
                static_cast<int>(server.pid()));

    Figures burst;
    for (int round = 0; round < rounds; ++round) {
        std::vector<JoiningCaptain> arrivals(BURST_CAPTAINS);
        for (JoiningCaptain& arrival : arrivals) {
            if (!arrival.start()) {
                std::printf("no socket for a captain\n");
                return 1;
            }
        }
        joinAll(arrivals);
        for (const JoiningCaptain& arrival : arrivals)
            burst.add(arrival);
        // They leave, and the server finds them gone, before the next round.
        arrivals.clear();
        pumpClients(500);
    }
    burst.print("24 at once");

    // The host's attempts: each connects, sends "JOIN" once up, and connects again as
    // soon as the server ends the connection.
    std::vector<std::unique_ptr<ChurningCaptain>> host;
    const std::string hostAddress = nextSourceAddress();
    for (int i = 0; i < attempts; ++i)
        host.emplace_back(new ChurningCaptain([](int) { return scrambleText("JOIN 329\n"); }, hostAddress));
    const auto stepHost = [&] {
        for (std::unique_ptr<ChurningCaptain>& attempt : host)
            attempt->step();
    };
    const int64_t floodStart = nowMs();
    while (nowMs() < floodStart + FLOOD_WARMUP_MS) {
        stepHost();
        pumpClients(0);
    }
    int connectionsBefore = 0;
    for (const std::unique_ptr<ChurningCaptain>& attempt : host)
        connectionsBefore += attempt->connections();
    const double cpuBefore = server.cpuSeconds();
    const int64_t measureStart = nowMs();
    Figures beside;
    for (int i = 0; i < HONEST_JOINS; ++i) {
        std::vector<JoiningCaptain> one(1);
        if (!one.front().start()) {
            std::printf("no socket for a captain\n");
            return 1;
        }
        joinAll(one, stepHost);
        beside.add(one.front());
        one.clear();
        const int64_t next = measureStart + static_cast<int64_t>(i + 1) * HONEST_INTERVAL_MS;
        while (nowMs() < next) {
            stepHost();
            pumpClients(0);
        }
    }
    const double seconds = static_cast<double>(nowMs() - measureStart) / 1000.0;
    const double cpu = server.cpuSeconds() - cpuBefore;
    int connectionsAfter = 0;
    for (const std::unique_ptr<ChurningCaptain>& attempt : host)
        connectionsAfter += attempt->connections();
    beside.print("beside the host's attempts");
    std::printf("the host's connections: %.0f a second, each refused but its first few; server cpu %.1f %% meanwhile\n",
                (connectionsAfter - connectionsBefore) / seconds, cpu / seconds * 100.0);
    std::printf("goal (every IDEN within %lld ms of its connect call): %s\n", static_cast<long long>(GOAL_MS),
                burst.met() && beside.met() ? "met" : "NOT met");
    return 0;
}
