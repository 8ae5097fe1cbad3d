// Load scenario for the dedicated server: `quorvex_bench --server-load [seconds]
// [clients]` starts the real `quorvex --server` of this build through the server
// harness the tests use, joins clients over loopback (32 by default), each sending a
// "SHIP" a second and a "TALK" every ten seconds, and reports relay latency (p50, p99,
// max), lines lost, and the server's CPU share, resident memory and thread count over
// time. Goal: p99 within two passes (about 110 ms), nothing lost, memory and threads
// flat.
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

struct ProcSample {
    double seconds;
    double cpuShare;
    long rssKb;
    long threads;
};

long statusValue(pid_t pid, const char* key)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    size_t keyLength = std::strlen(key);
    while (std::getline(in, line)) {
        if (line.compare(0, keyLength, key) == 0 && line.size() > keyLength && line[keyLength] == ':')
            return std::strtol(line.c_str() + keyLength + 1, nullptr, 10);
    }
    return -1;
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

double percentile(std::vector<int64_t>& values, double p)
{
    if (values.empty())
        return 0;
    size_t index = static_cast<size_t>(p * static_cast<double>(values.size() - 1) + 0.5);
    std::nth_element(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(index), values.end());
    return static_cast<double>(values[index]);
}

}  // namespace

int runServerLoadScenario(int argc, char** argv)
{
    int seconds = argc > 1 ? std::atoi(argv[1]) : DEFAULT_SECONDS;
    int clientCount = argc > 2 ? std::atoi(argv[2]) : DEFAULT_CLIENTS;
    if (seconds <= 0 || seconds > 3600 || clientCount <= 0 || clientCount > 32) {
        std::printf("usage: quorvex_bench --server-load [seconds 1..3600] [clients 1..32]\n");
        return 2;
    }
    ServerProcess process;
    pid_t server = process.pid();
    if (!process.started()) {
        std::printf("the server %s did not start\n", QUORVEX_BINARY);
        return 1;
    }
    std::printf("server load: %d clients, %d s, server %s (pid %d)\n", clientCount, seconds, QUORVEX_BINARY,
                static_cast<int>(server));

    std::vector<std::unique_ptr<LoadClient>> clients;
    std::map<std::string, SentRecord> sent;
    std::vector<int64_t> latencies;
    long unexpectedLines = 0;
    bool failed = false;

    // Join every client, one after the other, and wait for its identity.
    for (int i = 0; i < clientCount && !failed; ++i) {
        clients.push_back(std::unique_ptr<LoadClient>(new LoadClient));
        if (!clients.back()->joined.join()) {
            std::printf("client %d could not join\n", i);
            failed = true;
        }
    }
    // From here on each reception is counted as it arrives, and no line is kept.
    for (std::unique_ptr<LoadClient>& client : clients) {
        client->joined.client.skipAll();
        client->joined.client.setLineHandler([&](const std::string& line, int64_t receivedAt) {
            std::string key;
            if (line.compare(0, 5, "SHIP ") == 0) {
                // "SHIP id i.000 seq.000 ..."
                std::istringstream in(line.substr(5));
                int id = 0;
                double sender = 0, seq = 0;
                in >> id >> sender >> seq;
                key = "S" + std::to_string(static_cast<int>(sender)) + "." + std::to_string(static_cast<int>(seq));
            } else if (line.compare(0, 5, "TALK ") == 0) {
                size_t at = line.find(" load ");
                key = at != std::string::npos ? line.substr(at + 6) : "?";
            }
            if (key.empty())
                return;
            auto record = sent.find(key);
            if (record == sent.end()) {
                ++unexpectedLines;
                return;
            }
            ++record->second.received;
            latencies.push_back(receivedAt - record->second.sentAt);
        });
    }

    std::vector<ProcSample> samples;
    if (!failed) {
        int64_t start = nowMs();
        int64_t end = start + static_cast<int64_t>(seconds) * 1000;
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
                if (now < end && now >= client.nextShip) {
                    std::string key = "S" + std::to_string(i) + "." + std::to_string(client.shipSeq);
                    sent[key] = SentRecord{now, clientCount - 1, 0};
                    client.joined.client.sendLine("SHIP " + std::to_string(i) + ".000 " +
                                                  std::to_string(client.shipSeq) + ".000 0.000 0.000 1 0 0 0 0 0");
                    ++client.shipSeq;
                    client.nextShip += SHIP_INTERVAL_MS;
                }
                if (now < end && now >= client.nextTalk) {
                    std::string key = "T" + std::to_string(i) + "." + std::to_string(client.talkSeq);
                    sent[key] = SentRecord{now, clientCount, 0};
                    client.joined.client.sendLine("TALK load " + key);
                    ++client.talkSeq;
                    client.nextTalk += TALK_INTERVAL_MS;
                }
            }
            // Every live client is read; the handlers count what arrived.
            pumpClients(1);
            int64_t received = nowMs();
            if (received - lastSample >= SAMPLE_INTERVAL_MS && received < end) {
                long long ticks = cpuTicks(server);
                double wall = static_cast<double>(received - lastSample) / 1000.0;
                double cpu = static_cast<double>(ticks - lastTicks) / static_cast<double>(ticksPerSecond) / wall;
                samples.push_back(ProcSample{static_cast<double>(received - start) / 1000.0, cpu * 100.0,
                                             statusValue(server, "VmRSS"), statusValue(server, "Threads")});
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
    for (std::unique_ptr<LoadClient>& client : clients) {
        closedClients += client->joined.client.closedByPeer();
        client->joined.client.close();
    }
    const std::string serverLog = process.log();
    long logBytes = static_cast<long>(serverLog.size());
    if (failed) {
        const size_t tail = serverLog.size() > LOG_TAIL_BYTES ? serverLog.size() - LOG_TAIL_BYTES : 0;
        std::printf("the server's log ends:\n%s\n", serverLog.substr(tail).c_str());
        return 1;
    }

    std::printf("\n  time s   cpu %%   rss kB  threads\n");
    for (size_t i = 0; i < samples.size(); ++i) {
        if (i % REPORT_EVERY_SAMPLES == 0 || i + 1 == samples.size())
            std::printf("  %6.1f  %6.2f  %7ld  %7ld\n", samples[i].seconds, samples[i].cpuShare, samples[i].rssKb,
                        samples[i].threads);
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
    int64_t worst = latencies.empty() ? 0 : *std::max_element(latencies.begin(), latencies.end());
    std::printf("\nmessages sent %zu, relays expected %ld, received %ld, lost %ld, unknown relays %ld\n",
                sent.size(), expected, got, expected - got, unexpectedLines);
    std::printf("relay latency ms: p50 %.0f, p99 %.0f, max %lld over %zu relays\n", p50, p99,
                static_cast<long long>(worst), relays);
    std::printf("server cpu %.2f %% on average; rss %ld..%ld kB; threads %ld..%ld; log %ld bytes; clients "
                "dropped %ld\n",
                samples.empty() ? 0.0 : cpuSum / static_cast<double>(samples.size()), samples.empty() ? 0 : rssMin,
                rssMax, samples.empty() ? 0 : threadsMin, threadsMax, logBytes, closedClients);
    bool goal = expected == got && p99 <= 110.0 && closedClients == 0;
    std::printf("goal (nothing lost, p99 <= 110 ms, nobody dropped): %s\n", goal ? "met" : "NOT met");
    return 0;
}
