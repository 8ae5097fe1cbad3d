// Load scenario for the dedicated server: `quorvex_bench --server-load [seconds]
// [clients]` starts the real `quorvex --server` beside this program, joins clients
// over loopback (32 by default), each sending a "SHIP" a second and a "TALK" every
// ten seconds, and reports relay latency (p50, p99, max), lines lost, and the
// server's CPU share, resident memory and thread count over time. Goal: p99 within
// two passes (about 110 ms), nothing lost, memory and threads flat.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "net/scrambler.h"
#include "net/wire.h"

namespace {

const int DEFAULT_SECONDS = 60;
const int DEFAULT_CLIENTS = 32;
const int SHIP_INTERVAL_MS = 1000;
const int TALK_INTERVAL_MS = 10000;
const int SAMPLE_INTERVAL_MS = 1000;
const int REPORT_EVERY_SAMPLES = 10;
// Time given at the end for the last relays to arrive.
const int DRAIN_MS = 2000;

int64_t nowMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

std::string binaryBesideThisProgram()
{
    char path[PATH_MAX] = {};
    ssize_t n = readlink("/proc/self/exe", path, sizeof(path) - 1);
    std::string self = n > 0 ? std::string(path, static_cast<size_t>(n)) : std::string("./quorvex_bench");
    size_t slash = self.rfind('/');
    return (slash == std::string::npos ? std::string(".") : self.substr(0, slash)) + "/quorvex";
}

struct LoadClient {
    int fd = -1;
    int id = -1;
    int32_t unscrambleState = SCRAMBLE_START_STATE;
    std::string tail;
    std::string pendingOut;
    int64_t nextShip = 0;
    int64_t nextTalk = 0;
    int shipSeq = 0;
    int talkSeq = 0;
    bool closed = false;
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

int connectLoopback()
{
    for (int attempt = 0; attempt < 100; ++attempt) {
        int fd = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(SERVER_PORT);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0) {
            int one = 1;
            setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof(one));
            fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
            return fd;
        }
        ::close(fd);
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return -1;
}

void queueSend(LoadClient& client, const std::string& line) { client.pendingOut += scrambleText(line + "\n"); }

void flushSend(LoadClient& client)
{
    while (!client.pendingOut.empty()) {
        ssize_t n = ::send(client.fd, client.pendingOut.data(), client.pendingOut.size(), MSG_NOSIGNAL);
        if (n <= 0)
            return;
        client.pendingOut.erase(0, static_cast<size_t>(n));
    }
}

template <typename OnLine>
void readLines(LoadClient& client, OnLine onLine)
{
    for (int reads = 0; reads < 16 && !client.closed; ++reads) {
        char buffer[8192];
        ssize_t n = ::recv(client.fd, buffer, sizeof(buffer), 0);
        if (n == 0) {
            client.closed = true;
            return;
        }
        if (n < 0)
            return;
        client.tail += unscrambleStream(std::string(buffer, static_cast<size_t>(n)), client.unscrambleState);
        size_t start = 0;
        for (size_t end = client.tail.find('\n'); end != std::string::npos; end = client.tail.find('\n', start)) {
            std::string line = client.tail.substr(start, end - start);
            start = end + 1;
            if (line == "PING")
                queueSend(client, "PONG");
            else
                onLine(line);
        }
        client.tail.erase(0, start);
    }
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
    signal(SIGPIPE, SIG_IGN);

    std::string binary = binaryBesideThisProgram();
    char logPath[] = "/tmp/quorvex-load-log-XXXXXX";
    int logFd = mkstemp(logPath);
    if (logFd < 0) {
        std::printf("cannot create the server log file\n");
        return 1;
    }
    pid_t server = fork();
    if (server == 0) {
        // The server must not outlive this process, whatever becomes of it.
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        dup2(logFd, STDOUT_FILENO);
        dup2(logFd, STDERR_FILENO);
        unsetenv("QUORVEX_SERVER_TIME_SCALE");
        execl(binary.c_str(), "quorvex", "--server", static_cast<char*>(nullptr));
        _exit(127);
    }
    ::close(logFd);
    std::printf("server load: %d clients, %d s, server %s (pid %d)\n", clientCount, seconds, binary.c_str(),
                static_cast<int>(server));

    std::vector<LoadClient> clients(static_cast<size_t>(clientCount));
    std::map<std::string, SentRecord> sent;
    std::vector<int64_t> latencies;
    long unexpectedLines = 0;
    bool failed = false;

    // Join every client, one after the other, and wait for its identity.
    for (size_t i = 0; i < clients.size() && !failed; ++i) {
        LoadClient& client = clients[i];
        client.fd = connectLoopback();
        if (client.fd < 0) {
            std::printf("client %zu cannot connect\n", i);
            failed = true;
            break;
        }
        queueSend(client, "JOIN 329");
        int64_t deadline = nowMs() + 5000;
        while (client.id < 0 && nowMs() < deadline) {
            flushSend(client);
            for (LoadClient& other : clients) {
                if (other.fd >= 0)
                    readLines(other, [&](const std::string& line) {
                        if (&other == &client && line.compare(0, 5, "IDEN ") == 0)
                            client.id = std::atoi(line.c_str() + 5);
                    });
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        if (client.id < 0) {
            std::printf("client %zu got no IDEN\n", i);
            failed = true;
        }
    }

    std::vector<ProcSample> samples;
    if (!failed) {
        int64_t start = nowMs();
        int64_t end = start + static_cast<int64_t>(seconds) * 1000;
        for (size_t i = 0; i < clients.size(); ++i) {
            // Spread the clients' sends over the interval, as independent players would.
            clients[i].nextShip = start + static_cast<int64_t>(i) * SHIP_INTERVAL_MS / clientCount;
            clients[i].nextTalk = start + static_cast<int64_t>(i) * TALK_INTERVAL_MS / clientCount;
        }
        long long lastTicks = cpuTicks(server);
        int64_t lastSample = start;
        long ticksPerSecond = sysconf(_SC_CLK_TCK);
        std::vector<pollfd> fds(clients.size());
        int64_t drainEnd = end + DRAIN_MS;
        while (nowMs() < drainEnd) {
            int64_t now = nowMs();
            for (size_t i = 0; i < clients.size(); ++i) {
                LoadClient& client = clients[i];
                if (now < end && now >= client.nextShip) {
                    std::string key = "S" + std::to_string(i) + "." + std::to_string(client.shipSeq);
                    queueSend(client, "SHIP " + std::to_string(i) + ".000 " + std::to_string(client.shipSeq) +
                                          ".000 0.000 0.000 1 0 0 0 0 0");
                    sent[key] = SentRecord{now, clientCount - 1, 0};
                    ++client.shipSeq;
                    client.nextShip += SHIP_INTERVAL_MS;
                }
                if (now < end && now >= client.nextTalk) {
                    std::string key = "T" + std::to_string(i) + "." + std::to_string(client.talkSeq);
                    queueSend(client, "TALK load " + key);
                    sent[key] = SentRecord{now, clientCount, 0};
                    ++client.talkSeq;
                    client.nextTalk += TALK_INTERVAL_MS;
                }
                flushSend(client);
                fds[i] = pollfd{client.fd, POLLIN, 0};
            }
            poll(fds.data(), fds.size(), 2);
            int64_t received = nowMs();
            for (LoadClient& client : clients) {
                readLines(client, [&](const std::string& line) {
                    std::string key;
                    if (line.compare(0, 5, "SHIP ") == 0) {
                        // "SHIP id i.000 seq.000 ..."
                        std::istringstream in(line.substr(5));
                        int id = 0;
                        double sender = 0, seq = 0;
                        in >> id >> sender >> seq;
                        key = "S" + std::to_string(static_cast<int>(sender)) + "." +
                              std::to_string(static_cast<int>(seq));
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
                    latencies.push_back(received - record->second.sentAt);
                });
            }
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
    for (LoadClient& client : clients) {
        closedClients += client.closed;
        if (client.fd >= 0)
            ::close(client.fd);
    }
    kill(server, SIGKILL);
    int status = 0;
    waitpid(server, &status, 0);
    std::ifstream logFile(logPath, std::ios::binary | std::ios::ate);
    long logBytes = static_cast<long>(logFile.tellg());
    if (failed) {
        std::printf("server log kept at %s\n", logPath);
        return 1;
    }
    unlink(logPath);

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
