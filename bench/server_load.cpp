// Load scenario for the dedicated server: `quorvex_bench --server-load [seconds]
// [clients] [--stall | --stall-reads] [--flood N | --flood-mixed N] [--refusals N]
// [--compare OTHER_QUORVEX]` starts the server of
// this build's test program (`quorvex_test_game --server`, the server of `quorvex` with
// the test settings) through the server harness the tests use, joins clients over
// loopback (32 by default), each from a loopback address of its own as separate
// players connect, each sending a "SHIP" a second and a "TALK" every ten seconds (a
// ship report counts as received, and as late, where a newer one of its sender
// arrives in its place), and reports relay latency (p50, p99, max), lines
// lost, and the server's CPU share, resident memory, thread count and threads created per second over time (the
// last from the sender counters that the server logs when QUORVEX_SERVER_STATS is set). Goal: p99 within two passes (about 110 ms), nothing
// lost, memory and threads flat, no thread created per chunk.
// --stall: the first client hangs a quarter into the run (reads and sends nothing
// more), which the server's silence rule should drop; --stall-reads: it only stops
// reading and keeps sending its ships (not counted). Either way the figures are the
// others', and the server's memory and threads must stay flat. --flood adds N
// captains beside the clients that send chat lines as fast as their sockets take them
// (--flood-mixed: ship reports and chat lines in turn), read what they are sent and
// join again whenever the server drops them, each from an address of its own (within
// that address's join credit, or refused at once when it is spent); the figures stay
// the clients', who must lose nothing and not be dropped, and the server's processor
// share under the flood is the one to watch (goal: under half a core). --refusals
// adds one address that keeps N connection attempts in flight, each connecting,
// sending "JOIN" and closing at once (all but its first few refused by its address's
// limits): the refusals a second it met, the server's processor share and the
// clients' chat p99 beside it are the figures (8 clients, say, as a small game
// meets such a host; goal: nothing lost, nobody dropped, chat p99 within 3 s, the
// server under half a core). --compare runs the
// same load against another server binary first (an older build, say) and prints
// both sets of figures. Run in a network namespace of its own (the port is fixed),
// and in a pid namespace of its own as well, where the process ids handed out per
// second count the thread creations of a server that logs no counters:
//     unshare -n -p -f --mount-proc sh -c 'ip link set lo up &&
//         build/quorvex_bench --server-load 40 32 --compare OTHER_QUORVEX'
#include <dirent.h>
#include <signal.h>
#include <sys/types.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "net/scrambler.h"
#include "tests/harness/server_harness.h"

namespace {

const int DEFAULT_SECONDS = 60;
const int DEFAULT_CLIENTS = 32;
const int SHIP_INTERVAL_MS = 1000;
const int TALK_INTERVAL_MS = 10000;
const int SAMPLE_INTERVAL_MS = 1000;
const int REPORT_EVERY_SAMPLES = 10;
// Time given at the end for the last relays to arrive.
const int DRAIN_MS = 2000;
// Bytes of the server's log shown when the scenario cannot start.
const size_t LOG_TAIL_BYTES = 2000;

struct LoadClient {
    JoinedClient joined;
    bool stalled = false;
    int64_t nextShip = 0;
    int64_t nextTalk = 0;
    int shipSeq = 0;
    int talkSeq = 0;
};

// A message sent under load: when, and how many receptions it is owed and got.
struct SentRecord {
    int64_t sentAt;
    int expected;
    int received;
};

// The server's sender counters from its last "Sender threads: " log line.
struct SenderCounters {
    bool seen = false;
    long long started = 0;
    long running = 0;
    long long chunks = 0;
};

struct ProcSample {
    double seconds;
    double cpuShare;
    long rssKb;
    long threads;
    SenderCounters counters;
    // The last process id handed out in this pid namespace.
    long long lastPid;
};

struct LoadOptions {
    // Empty: this build's server.
    std::string binary;
    int seconds = DEFAULT_SECONDS;
    int clients = DEFAULT_CLIENTS;
    bool stall = false;
    // The stalled client still sends its ships.
    bool stalledSends = false;
    // Flooding captains beside the clients, and what they send.
    int flooders = 0;
    FloodingCaptain::Kind floodKind = FloodingCaptain::FLOOD_CHAT;
    // Connection attempts one address keeps in flight (connect, "JOIN", close).
    int refusalAttempts = 0;
};

struct LoadSummary {
    double cpu = 0, p50 = 0, p99 = 0, chatP99 = 0;
    // Connections of the refused address a second; -1 without one.
    double refusalsPerSecond = -1;
    long long worst = 0;
    long lost = 0, dropped = 0, rssMin = 0, rssMax = 0, threadsMin = 0, threadsMax = 0;
    // Threads created and chunks handed over per second during the run; -1 when the
    // server logs no counters.
    double createdPerSecond = -1, chunksPerSecond = -1;
    // Process ids handed out per second in this pid namespace during the run: the
    // server's thread creations, whatever its build, when the scenario runs in a pid
    // namespace of its own (`unshare -p -f --mount-proc`), since nothing else there
    // starts a process or thread meanwhile; -1 when unknown.
    double pidsPerSecond = -1;
    // The stalled client: seconds into the run when the others heard its "PART" (-1: never).
    double stalledPartAt = -1;
    long mostBlockedSends = 0;
};

// The counters of the server log's last complete "Sender threads: " line, if any.
void readCounters(const ServerProcess& process, SenderCounters& counters)
{
    std::vector<std::string> lines = process.logLinesWith("Sender threads: ");
    for (auto line = lines.rbegin(); line != lines.rend(); ++line) {
        SenderCounters read;
        if (line->compare(0, 16, "Sender threads: ") == 0 &&
            std::sscanf(line->c_str(), "Sender threads: %lld started, %ld running; %lld chunks", &read.started,
                        &read.running, &read.chunks) == 3) {
            read.seen = true;
            counters = read;
            return;
        }
    }
}

// Threads of the process blocked in a TCP send (waiting for room in the socket).
long threadsBlockedInSend(pid_t pid)
{
    std::string tasks = "/proc/" + std::to_string(pid) + "/task";
    DIR* dir = opendir(tasks.c_str());
    if (!dir)
        return -1;
    long blocked = 0;
    while (dirent* entry = readdir(dir)) {
        if (entry->d_name[0] == '.')
            continue;
        std::ifstream in(tasks + "/" + entry->d_name + "/wchan");
        std::string wchan;
        in >> wchan;
        blocked += wchan == "wait_woken";
    }
    closedir(dir);
    return blocked;
}

// utime + stime of the process in clock ticks.
long long cpuTicks(pid_t pid)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    size_t close = text.rfind(')');
    if (close == std::string::npos)
        return -1;
    std::istringstream fields(text.substr(close + 2));
    std::string field;
    long long utime = 0, stime = 0;
    // After the name: state is field 3; utime and stime are fields 14 and 15.
    for (int index = 3; index <= 15 && fields >> field; ++index) {
        if (index == 14)
            utime = std::atoll(field.c_str());
        if (index == 15)
            stime = std::atoll(field.c_str());
    }
    return utime + stime;
}

long long lastPidInNamespace()
{
    std::ifstream in("/proc/sys/kernel/ns_last_pid");
    long long pid = -1;
    in >> pid;
    return in ? pid : -1;
}

double percentile(std::vector<int64_t>& values, double p)
{
    if (values.empty())
        return 0;
    size_t index = static_cast<size_t>(p * static_cast<double>(values.size() - 1) + 0.5);
    std::nth_element(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(index), values.end());
    return static_cast<double>(values[index]);
}

// A stalled client's receive buffer: small, so that the server's sends to it block soon.
const int STALLED_RECEIVE_BUFFER = 4096;

// One run of the load against one server binary; 0 when it ran.
int runLoad(const LoadOptions& options, LoadSummary& summary)
{
    const int seconds = options.seconds;
    const int clientCount = options.clients;
    // The stalled client does not count as a receiver, and its own lines are not tracked.
    const bool stall = options.stall && clientCount > 1;
    const int receivers = stall ? clientCount - 1 : clientCount;
    // The server logs its sender counters once a second (a server without them ignores this).
    ServerSettings settings;
    settings.stats = true;
    ServerProcess process(settings, options.binary);
    const std::string& binary = process.program();
    pid_t server = process.pid();
    if (!process.started()) {
        std::printf("the server %s did not start\n", binary.c_str());
        return 1;
    }
    const char* stallText = !stall                ? ""
                            : options.stalledSends ? " (the first one stops reading)"
                                                   : " (the first one hangs)";
    std::printf("server load: %d clients%s, %d s, server %s (pid %d)\n", clientCount, stallText, seconds,
                binary.c_str(), static_cast<int>(server));
    if (options.flooders > 0)
        std::printf("beside %d flooding captains (%s)\n", options.flooders,
                    options.floodKind == FloodingCaptain::FLOOD_MIXED ? "ships and chat" : "chat");
    SenderCounters counters;

    std::vector<std::unique_ptr<LoadClient>> clients;
    std::map<std::string, SentRecord> sent;
    std::vector<int64_t> latencies;
    std::vector<int64_t> chatLatencies;
    long unexpectedLines = 0;
    bool failed = false;
    int64_t start = 0;

    // Join every client, one after the other, and wait for its identity.
    for (int i = 0; i < clientCount && !failed; ++i) {
        clients.push_back(std::unique_ptr<LoadClient>(new LoadClient));
        if (stall && i == 0)
            clients.back()->joined.client.setReceiveBuffer(STALLED_RECEIVE_BUFFER);
        if (!clients.back()->joined.join()) {
            std::printf("client %d could not join\n", i);
            failed = true;
        }
    }
    const int stalledId = stall && !failed ? clients[0]->joined.id : -1;
    // From here on each reception is counted as it arrives, and no line is kept. A ship
    // report is a state: one that arrives stands for every earlier one of its sender
    // that this client has not had (the server sends only the newest that waits), each
    // of those received, and as late, as it.
    std::vector<std::vector<int>> lastShipSeen(clients.size(), std::vector<int>(clients.size(), -1));
    for (size_t c = 0; c < clients.size() && !failed; ++c) {
        TestClient& client = clients[c]->joined.client;
        client.skipAll();
        // The stalled client's own receptions are not counted.
        if (stall && c == 0) {
            client.setLineHandler([](const std::string&, int64_t) {});
            continue;
        }
        client.setLineHandler([&, c](const std::string& line, int64_t receivedAt) {
            if (stall && summary.stalledPartAt < 0 && line == "PART " + std::to_string(stalledId)) {
                summary.stalledPartAt = static_cast<double>(receivedAt - start) / 1000.0;
                return;
            }
            std::string key;
            if (line.compare(0, 5, "SHIP ") == 0) {
                // "SHIP id i.000 seq.000 ..."
                std::istringstream in(line.substr(5));
                int id = 0;
                double sender = 0, seq = 0;
                in >> id >> sender >> seq;
                const int from = static_cast<int>(sender), newest = static_cast<int>(seq);
                if (from >= 0 && static_cast<size_t>(from) < clients.size() && !(stall && from == 0)) {
                    int& seen = lastShipSeen[c][static_cast<size_t>(from)];
                    for (int earlier = seen + 1; earlier < newest; ++earlier) {
                        auto record = sent.find("S" + std::to_string(from) + "." + std::to_string(earlier));
                        if (record == sent.end())
                            continue;
                        ++record->second.received;
                        latencies.push_back(receivedAt - record->second.sentAt);
                    }
                    seen = std::max(seen, newest);
                }
                key = "S" + std::to_string(from) + "." + std::to_string(newest);
            } else if (line.compare(0, 5, "TALK ") == 0) {
                size_t at = line.find(" load ");
                key = at != std::string::npos ? line.substr(at + 6) : "?";
            }
            if (key.empty() || (stall && key.compare(0, 3, "S0.") == 0))
                return;
            auto record = sent.find(key);
            if (record == sent.end()) {
                ++unexpectedLines;
                return;
            }
            ++record->second.received;
            latencies.push_back(receivedAt - record->second.sentAt);
            if (key[0] == 'T')
                chatLatencies.push_back(receivedAt - record->second.sentAt);
        });
    }

    std::vector<std::unique_ptr<FloodingCaptain>> flooders;
    for (int i = 0; i < options.flooders && !failed; ++i)
        flooders.emplace_back(new FloodingCaptain(options.floodKind));
    std::vector<std::unique_ptr<ChurningCaptain>> refused;
    const std::string refusedAddress = nextSourceAddress();
    for (int i = 0; i < options.refusalAttempts && !failed; ++i)
        refused.emplace_back(
            new ChurningCaptain([](int) { return scrambleText("JOIN 329\n"); }, refusedAddress));
    std::vector<ProcSample> samples;
    if (!failed) {
        start = nowMs();
        int64_t end = start + static_cast<int64_t>(seconds) * 1000;
        int64_t stallAt = start + static_cast<int64_t>(seconds) * 1000 / 4;
        for (size_t i = 0; i < clients.size(); ++i) {
            // Spread the clients' sends over the interval, as independent players would.
            clients[i]->nextShip = start + static_cast<int64_t>(i) * SHIP_INTERVAL_MS / clientCount;
            clients[i]->nextTalk = start + static_cast<int64_t>(i) * TALK_INTERVAL_MS / clientCount;
        }
        long long lastTicks = cpuTicks(server);
        int64_t lastSample = start;
        long ticksPerSecond = sysconf(_SC_CLK_TCK);
        int64_t drainEnd = end + DRAIN_MS;
        while (nowMs() < drainEnd) {
            int64_t now = nowMs();
            for (size_t i = 0; i < clients.size(); ++i) {
                LoadClient& client = *clients[i];
                bool tracked = !(stall && i == 0);
                if (!tracked && now >= stallAt && !client.stalled) {
                    client.stalled = true;
                    client.joined.client.setReading(false);
                }
                if (client.stalled && !options.stalledSends)
                    continue;
                if (now < end && now >= client.nextShip) {
                    std::string key = "S" + std::to_string(i) + "." + std::to_string(client.shipSeq);
                    if (tracked)
                        sent[key] = SentRecord{now, receivers - 1, 0};
                    client.joined.client.sendLine("SHIP " + std::to_string(i) + ".000 " +
                                                  std::to_string(client.shipSeq) + ".000 0.000 0.000 1 0 0 0 0 0");
                    ++client.shipSeq;
                    client.nextShip += SHIP_INTERVAL_MS;
                }
                if (tracked && now < end && now >= client.nextTalk) {
                    std::string key = "T" + std::to_string(i) + "." + std::to_string(client.talkSeq);
                    sent[key] = SentRecord{now, receivers, 0};
                    client.joined.client.sendLine("TALK load " + key);
                    ++client.talkSeq;
                    client.nextTalk += TALK_INTERVAL_MS;
                }
            }
            if (now < end) {
                for (std::unique_ptr<FloodingCaptain>& flooder : flooders)
                    flooder->step();
                for (std::unique_ptr<ChurningCaptain>& attempt : refused) {
                    attempt->step();
                    if (attempt->opened())
                        attempt->leave(false);
                }
            }
            // Every live client still reading is read; the handlers count what arrived.
            pumpClients(1);
            int64_t received = nowMs();
            if (received - lastSample >= SAMPLE_INTERVAL_MS && received < end) {
                long long ticks = cpuTicks(server);
                double wall = static_cast<double>(received - lastSample) / 1000.0;
                double cpu = static_cast<double>(ticks - lastTicks) / static_cast<double>(ticksPerSecond) / wall;
                readCounters(process, counters);
                if (stall)
                    summary.mostBlockedSends = std::max(summary.mostBlockedSends, threadsBlockedInSend(server));
                samples.push_back(ProcSample{static_cast<double>(received - start) / 1000.0, cpu * 100.0,
                                             process.statusValue("VmRSS"), process.statusValue("Threads"),
                                             counters, lastPidInNamespace()});
                lastTicks = ticks;
                lastSample = received;
            }
        }
    }

    long expected = 0, got = 0, closedClients = 0;
    for (const auto& entry : sent) {
        expected += entry.second.expected;
        got += std::min(entry.second.received, entry.second.expected);
    }
    for (size_t c = 0; c < clients.size(); ++c) {
        // The stalled client reads nothing, so it cannot see its own drop.
        if (!(stall && c == 0))
            closedClients += clients[c]->joined.client.closedByPeer();
        clients[c]->joined.client.close();
    }
    int refusedConnections = 0;
    for (std::unique_ptr<ChurningCaptain>& attempt : refused) {
        refusedConnections += attempt->connections();
        attempt->leave(false);
    }
    int floodConnections = 0;
    uint64_t floodBytes = 0;
    for (std::unique_ptr<FloodingCaptain>& flooder : flooders) {
        floodConnections += flooder->connections();
        floodBytes += flooder->bytesSent();
        flooder->close();
    }
    const std::string serverLog = process.log();
    long logBytes = static_cast<long>(serverLog.size());
    if (failed) {
        const size_t tail = serverLog.size() > LOG_TAIL_BYTES ? serverLog.size() - LOG_TAIL_BYTES : 0;
        std::printf("the server's log ends:\n%s\n", serverLog.substr(tail).c_str());
        return 1;
    }

    // Sender threads the server started per second between two samples; -1 unknown.
    auto createdRate = [&](size_t from, size_t to) {
        const ProcSample& a = samples[from];
        const ProcSample& b = samples[to];
        if (!a.counters.seen || !b.counters.seen || b.seconds <= a.seconds)
            return -1.0;
        return static_cast<double>(b.counters.started - a.counters.started) / (b.seconds - a.seconds);
    };
    std::printf("\n  time s   cpu %%   rss kB  threads  created/s\n");
    for (size_t i = 0; i < samples.size(); ++i) {
        if (i % REPORT_EVERY_SAMPLES == 0 || i + 1 == samples.size()) {
            double rate = i == 0 ? -1.0 : createdRate(i >= REPORT_EVERY_SAMPLES ? i - REPORT_EVERY_SAMPLES : 0, i);
            std::printf("  %6.1f  %6.2f  %7ld  %7ld  ", samples[i].seconds, samples[i].cpuShare, samples[i].rssKb,
                        samples[i].threads);
            if (rate < 0)
                std::printf("%9s\n", "-");
            else
                std::printf("%9.1f\n", rate);
        }
    }
    double cpuSum = 0;
    long rssMin = LONG_MAX, rssMax = 0, threadsMin = LONG_MAX, threadsMax = 0;
    for (const ProcSample& s : samples) {
        cpuSum += s.cpuShare;
        rssMin = std::min(rssMin, s.rssKb);
        rssMax = std::max(rssMax, s.rssKb);
        threadsMin = std::min(threadsMin, s.threads);
        threadsMax = std::max(threadsMax, s.threads);
    }
    size_t relays = latencies.size();
    double p50 = percentile(latencies, 0.50);
    double p99 = percentile(latencies, 0.99);
    const double chatP99 = percentile(chatLatencies, 0.99);
    int64_t worst = latencies.empty() ? 0 : *std::max_element(latencies.begin(), latencies.end());
    std::printf("\nmessages sent %zu, relays expected %ld, received %ld, lost %ld, unknown relays %ld\n",
                sent.size(), expected, got, expected - got, unexpectedLines);
    std::printf("relay latency ms: p50 %.0f, p99 %.0f, max %lld over %zu relays; chat p99 %.0f over %zu\n", p50,
                p99, static_cast<long long>(worst), relays, chatP99, chatLatencies.size());
    std::printf("server cpu %.2f %% on average; rss %ld..%ld kB; threads %ld..%ld; log %ld bytes; clients "
                "dropped %ld\n",
                samples.empty() ? 0.0 : cpuSum / static_cast<double>(samples.size()), samples.empty() ? 0 : rssMin,
                rssMax, samples.empty() ? 0 : threadsMin, threadsMax, logBytes, closedClients);
    if (samples.size() > 1 && samples.front().lastPid >= 0 && samples.back().lastPid >= samples.front().lastPid) {
        summary.pidsPerSecond = static_cast<double>(samples.back().lastPid - samples.front().lastPid) /
                                (samples.back().seconds - samples.front().seconds);
        std::printf("process ids handed out in this pid namespace: %.1f per second over the run\n",
                    summary.pidsPerSecond);
    }
    summary.createdPerSecond = samples.size() > 1 ? createdRate(0, samples.size() - 1) : -1.0;
    if (summary.createdPerSecond >= 0) {
        const ProcSample& first = samples.front();
        const ProcSample& last = samples.back();
        summary.chunksPerSecond =
            static_cast<double>(last.counters.chunks - first.counters.chunks) / (last.seconds - first.seconds);
        std::printf("sender threads: %.1f created per second over the run (%lld started in all, %ld running at "
                    "the end); %.0f chunks handed over per second\n",
                    summary.createdPerSecond, last.counters.started, last.counters.running,
                    summary.chunksPerSecond);
    } else {
        std::printf("sender threads: not counted (this server logs no sender counters)\n");
    }
    if (!flooders.empty()) {
        size_t drops = 0, floodDrops = 0;
        for (size_t at = serverLog.find(">> DROP "); at != std::string::npos; at = serverLog.find(">> DROP ", at + 1))
            ++drops;
        for (size_t at = serverLog.find(" passes in a row: dropped"); at != std::string::npos;
             at = serverLog.find(" passes in a row: dropped", at + 1))
            ++floodDrops;
        std::printf("flooders: %d connections, %.1f MB taken by their sockets; the log holds %zu drop records, "
                    "%zu of them a flooder dropped\n",
                    floodConnections, static_cast<double>(floodBytes) / 1e6, drops, floodDrops);
    }
    if (stall) {
        if (summary.stalledPartAt >= 0)
            std::printf("stalled client: dropped by the server, its PART heard %.1f s into the run (stalled at "
                        "%.1f s)\n",
                        summary.stalledPartAt, static_cast<double>(seconds) / 4.0);
        else
            std::printf("stalled client: still connected at the end (stalled at %.1f s)\n",
                        static_cast<double>(seconds) / 4.0);
        std::printf("server threads blocked in a send, at most: %ld\n", summary.mostBlockedSends);
    }
    const double cpuMean = samples.empty() ? 0.0 : cpuSum / static_cast<double>(samples.size());
    if (!refused.empty()) {
        summary.refusalsPerSecond = refusedConnections / static_cast<double>(seconds);
        std::printf("refused address: %d attempts in flight, %d connections, %.0f a second (all but its first few "
                    "refused); server cpu %.2f %%, chat p99 %.0f ms beside it\n",
                    options.refusalAttempts, refusedConnections, summary.refusalsPerSecond, cpuMean, chatP99);
    }
    if (!refused.empty()) {
        bool goal = expected == got && chatP99 <= 3000.0 && closedClients == 0 && cpuMean < 50.0;
        std::printf("goal beside the refusals (nothing lost, chat p99 within 3 s, nobody dropped, server under half "
                    "a core): %s\n",
                    goal ? "met" : "NOT met");
    } else if (flooders.empty()) {
        bool goal = expected == got && p99 <= 110.0 && closedClients == 0;
        std::printf("goal (nothing lost, p99 <= 110 ms, nobody dropped): %s\n", goal ? "met" : "NOT met");
    } else {
        bool goal = expected == got && worst <= 3000 && closedClients == 0 && cpuMean < 50.0;
        std::printf("goal under the flood (nothing lost, every relay within 3 s, nobody dropped, server under half "
                    "a core): %s\n",
                    goal ? "met" : "NOT met");
    }
    summary.cpu = cpuMean;
    summary.p50 = p50;
    summary.p99 = p99;
    summary.chatP99 = chatP99;
    summary.worst = static_cast<long long>(worst);
    summary.lost = expected - got;
    summary.dropped = closedClients;
    summary.rssMin = samples.empty() ? 0 : rssMin;
    summary.rssMax = rssMax;
    summary.threadsMin = samples.empty() ? 0 : threadsMin;
    summary.threadsMax = threadsMax;
    return 0;
}

void printCompared(const char* what, const LoadSummary& run)
{
    std::printf("  %-8s cpu %6.2f %%  p50 %4.0f  p99 %4.0f  max %4lld ms  chat p99 %4.0f  lost %ld  dropped %ld  "
                "rss %ld..%ld kB  threads %ld..%ld  created/s ",
                what, run.cpu, run.p50, run.p99, run.worst, run.chatP99, run.lost, run.dropped, run.rssMin,
                run.rssMax, run.threadsMin, run.threadsMax);
    if (run.createdPerSecond < 0)
        std::printf("not counted");
    else
        std::printf("%.1f (chunks/s %.0f)", run.createdPerSecond, run.chunksPerSecond);
    if (run.pidsPerSecond >= 0)
        std::printf("  pids/s %.1f", run.pidsPerSecond);
    if (run.refusalsPerSecond >= 0)
        std::printf("  refusals/s %.0f", run.refusalsPerSecond);
    std::printf("\n");
}

}  // namespace

int runServerLoadScenario(int argc, char** argv)
{
    LoadOptions options;
    std::string compareWith;
    std::vector<std::string> numbers;
    bool usage = false;
    for (int i = 1; i < argc; ++i) {
        std::string argument = argv[i];
        if (argument == "--stall" || argument == "--stall-reads") {
            options.stall = true;
            options.stalledSends = argument == "--stall-reads";
        } else if ((argument == "--flood" || argument == "--flood-mixed") && i + 1 < argc) {
            options.flooders = std::atoi(argv[++i]);
            options.floodKind = argument == "--flood" ? FloodingCaptain::FLOOD_CHAT : FloodingCaptain::FLOOD_MIXED;
        } else if (argument == "--refusals" && i + 1 < argc) {
            options.refusalAttempts = std::atoi(argv[++i]);
        } else if (argument == "--compare" && i + 1 < argc) {
            compareWith = argv[++i];
        } else if (!argument.empty() && argument[0] != '-' && numbers.size() < 2) {
            numbers.push_back(argument);
        } else {
            usage = true;
        }
    }
    if (numbers.size() > 0)
        options.seconds = std::atoi(numbers[0].c_str());
    if (numbers.size() > 1)
        options.clients = std::atoi(numbers[1].c_str());
    if (usage || options.seconds <= 0 || options.seconds > 3600 || options.clients <= 0 || options.clients > 32 ||
        options.flooders < 0 || options.clients + options.flooders > 32 || options.refusalAttempts < 0 ||
        options.refusalAttempts > 5000) {
        std::printf("usage: quorvex_bench --server-load [seconds 1..3600] [clients 1..32] [--stall | --stall-reads] "
                    "[--flood N | --flood-mixed N] [--refusals N (0..5000)] [--compare OTHER_QUORVEX]; clients and "
                    "flooders 32 at most\n");
        return 2;
    }
    signal(SIGPIPE, SIG_IGN);

    LoadSummary other, self;
    if (!compareWith.empty()) {
        LoadOptions first = options;
        first.binary = compareWith;
        if (runLoad(first, other) != 0)
            return 1;
        std::printf("\n");
    }
    if (runLoad(options, self) != 0)
        return 1;
    if (!compareWith.empty()) {
        std::printf("\ncompared, the same load on both servers:\n");
        printCompared("other", other);
        printCompared("this", self);
        if (other.cpu > 0)
            std::printf("  server cpu of this build: %.2f of the other's\n", self.cpu / other.cpu);
    }
    return 0;
}
