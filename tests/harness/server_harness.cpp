/*
 * Starts the server under test as a child process and drives it through scripted clients.
 * ServerProcess forks and execs the server with its output in a temporary log file, waits for its
 * first uptime notice, and lets tests read that log and the child's /proc entries. Each TestClient
 * adds itself to a shared list that pumpClients and pumpUntil poll, so any wait keeps every client
 * reading and answering "PING"; a send that finds the socket full pumps too. JoinedClient,
 * plunderStars, receivedJoinReply and the flooding, honest and churning captains build scenarios
 * on these, with RelayLedger tallying what was owed to whom and when it came. Failures go to the
 * reporter set by setHarnessReporter, or else to stderr.
 */
#include "tests/harness/server_harness.h"

#include <arpa/inet.h>
#include <dirent.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <thread>

#include "net/scrambler.h"
#include "net/server.h"
#include "net/server_log.h"
#include "net/wire.h"
#include "world/galaxy.h"

namespace {

// Holds the callbacks given to setHarnessReporter; each is tested for emptiness before use, so the
// harness also works with none set.
HarnessReporter g_reporter;

// Routes a harness failure to the reporter's fail callback, or prints it with a "harness:" prefix
// when none is set, so failures are never silent.
void reportFailure(const std::string& message)
{
    if (g_reporter.fail)
        g_reporter.fail(message);
    else
        std::fprintf(stderr, "harness: %s\n", message.c_str());
}

// False when no hasFailed callback is set; the server destructor uses it to decide whether the log
// file is kept.
bool checkFailed() { return g_reporter.hasFailed && g_reporter.hasFailed(); }

// Every TestClient adds itself here on construction and removes itself on destruction; the pumps
// poll each entry. A function-local static, so the list exists before the first client registers.
std::vector<TestClient*>& liveClients()
{
    static std::vector<TestClient*> clients;
    return clients;
}

// Reads the whole file on each call; a file that cannot be opened gives an empty string.
std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

void sleepMs(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

sockaddr_in serverAddress()
{
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(TEST_SERVER_PORT);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
}

// The scripted clients' addresses: 127.1.0.0/16 without its first and last, far from
// the real client's 127.0.0.1.
const uint32_t SOURCE_ADDRESS_BASE = 0x7f010000u;
const uint32_t SOURCE_ADDRESS_COUNT = 0xfffeu;

// One counter for the whole process, so every call of nextSourceAddress, from any test, gets the
// next address.
uint32_t& sourceAddressesHandedOut()
{
    static uint32_t count = 0;
    return count;
}

}  // namespace

// Server arguments that set the per-address limit, the join credit and the plunders per captain
// each to 0; meant for ServerSettings.arguments.
std::vector<std::string> unlimitedAddressArguments()
{
    return {"--per-address", "0", "--join-credit", "0", "--plunders-per-captain", "0"};
}

std::string nextSourceAddress()
{
    uint32_t& count = sourceAddressesHandedOut();
    const uint32_t host = SOURCE_ADDRESS_BASE + 1 + count % SOURCE_ADDRESS_COUNT;
    ++count;
    return "127.1." + std::to_string((host >> 8) & 0xffu) + "." + std::to_string(host & 0xffu);
}

// Builds the parenthesised address padded to LOG_ADDRESS_WIDTH with the server log's own helpers,
// so a substring search of the log picks out the lines about one client.
std::string logAddressColumn(const std::string& address)
{
    return padLeft("(" + address + ")", LOG_ADDRESS_WIDTH, ' ');
}

void setHarnessReporter(const HarnessReporter& reporter) { g_reporter = reporter; }

// Steady-clock milliseconds: monotonic and not tied to wall time, so only differences between two
// readings mean anything.
int64_t nowMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Delegates with only the time scale set: stats off and no extra arguments.
ServerProcess::ServerProcess(double timeScale, const std::string& binary)
    : ServerProcess(ServerSettings{timeScale, false, {}}, binary)
{
}

// Tries to start the server for up to two minutes. Each attempt truncates the log, forks, and
// waits up to 15 s for the first uptime notice. A retry happens only when the child exited after
// logging "Server is already running!"; any other outcome ends the loop, with m_started telling
// whether the start worked.
ServerProcess::ServerProcess(const ServerSettings& settings, const std::string& binary)
    : m_pid(-1), m_started(false)
{
    // An explicit binary wins; otherwise any non-default setting needs the test program, and plain
    // settings run the real binary.
    m_program = !binary.empty() ? binary : settings.any() ? std::string(QUORVEX_TEST_PROGRAM)
                                                          : std::string(QUORVEX_BINARY);
    const std::string& program = m_program;
    // mkstemp creates a unique file; its descriptor is closed at once and only the name is kept,
    // to be reopened for each attempt.
    char pattern[] = "/tmp/quorvex-server-log-XXXXXX";
    int logFd = mkstemp(pattern);
    if (logFd < 0)
        return;
    ::close(logFd);
    m_logPath = pattern;
    const std::string scale = std::to_string(settings.timeScale);
    // argv is "quorvex --server" followed by settings.arguments, ending in the null pointer execv
    // needs; the pointers stay valid because settings outlives the exec in the child.
    std::vector<char*> arguments;
    arguments.push_back(const_cast<char*>("quorvex"));
    arguments.push_back(const_cast<char*>("--server"));
    for (const std::string& argument : settings.arguments)
        arguments.push_back(const_cast<char*>(argument.c_str()));
    arguments.push_back(nullptr);
    // Another run on this machine may hold the port for a while: wait for it to end.
    int64_t giveUp = nowMs() + 120000;
    while (!m_started && nowMs() < giveUp) {
        // Truncated on each attempt, so the "already running" check below reads only this
        // attempt's output.
        logFd = open(m_logPath.c_str(), O_WRONLY | O_TRUNC);
        if (logFd < 0)
            return;
        m_pid = fork();
        if (m_pid == 0) {
            // The server must not outlive this process, whatever becomes of it.
            prctl(PR_SET_PDEATHSIG, SIGKILL);
            // Both output streams go to the log file, so log() sees everything the server prints,
            // errors included.
            dup2(logFd, STDOUT_FILENO);
            dup2(logFd, STDERR_FILENO);
            ::close(logFd);
            // Environment variables are set only where a setting differs from its default, so a
            // default run passes the server none of them.
            if (settings.timeScale != 1.0)
                setenv("QUORVEX_SERVER_TIME_SCALE", scale.c_str(), 1);
            if (settings.stats)
                setenv("QUORVEX_SERVER_STATS", "1", 1);
            if (settings.sendDelayMs > 0)
                setenv("QUORVEX_SERVER_SEND_DELAY_MS", std::to_string(settings.sendDelayMs).c_str(), 1);
            // Lowers only the soft descriptor limit; a failure exits with 126 so that the parent
            // sees the process end instead of a server started under the wrong limit.
            if (settings.descriptorLimit > 0) {
                rlimit limit{};
                getrlimit(RLIMIT_NOFILE, &limit);
                limit.rlim_cur = static_cast<rlim_t>(settings.descriptorLimit);
                if (setrlimit(RLIMIT_NOFILE, &limit) != 0)
                    _exit(126);
            }
            // Opens /dev/null this many times and never closes them; the descriptors survive
            // execv, so the server starts with that many fewer free.
            for (int held = 0; held < settings.descriptorsHeldOpen; ++held) {
                if (open("/dev/null", O_RDONLY) < 0)
                    _exit(126);
            }
            // execv returns only on failure; _exit(127) then ends the child without running the
            // parent's exit handlers or flushing its copied stdio buffers.
            execv(program.c_str(), arguments.data());
            _exit(127);
        }
        ::close(logFd);
        // fork failed: the constructor gives up with m_started false.
        if (m_pid < 0)
            return;
        // The first uptime notice is written in the first pass, after the listener opened.
        int64_t end = nowMs() + 15000;
        // Polls the log every 10 ms; a child that has exited ends the wait at once instead of
        // using up the 15 s.
        while (nowMs() < end) {
            if (log().find("Server online for 0h0m.") != std::string::npos) {
                m_started = true;
                break;
            }
            if (!running())
                break;
            sleepMs(10);
        }
        // Stops retrying once started, when the child is still alive without the notice, or when
        // it exited for any reason other than "already running"; otherwise it waits 500 ms and
        // tries again.
        if (m_started || m_pid > 0 || log().find("Server is already running!") == std::string::npos)
            break;
        sleepMs(500);
    }
}

// Kills and reaps a child that is still known, then deletes the log unless the test failed, in
// which case its path is printed.
ServerProcess::~ServerProcess()
{
    if (m_pid > 0) {
        kill(m_pid, SIGKILL);
        int status = 0;
        waitpid(m_pid, &status, 0);
    }
    if (!m_logPath.empty()) {
        if (checkFailed())
            std::printf("server log kept at %s\n", m_logPath.c_str());
        else
            unlink(m_logPath.c_str());
    }
}

// Non-blocking reap: once the child has ended, m_pid becomes -1, so later calls, signals and the
// destructor never touch a process id that may since have been reused.
bool ServerProcess::running()
{
    if (m_pid <= 0)
        return false;
    int status = 0;
    pid_t done = waitpid(m_pid, &status, WNOHANG);
    if (done == m_pid) {
        m_pid = -1;
        return false;
    }
    return true;
}

// Rereads the whole file on every call, so its cost grows with the log.
std::string ServerProcess::log() const { return readFile(m_logPath); }

// Lines containing the text anywhere, in file order; an empty text matches every line.
std::vector<std::string> ServerProcess::logLinesWith(const std::string& text) const
{
    std::vector<std::string> found;
    std::istringstream in(log());
    std::string line;
    while (std::getline(in, line)) {
        if (line.find(text) != std::string::npos)
            found.push_back(line);
    }
    return found;
}

long ServerProcess::replayedStars(const std::string& sourceAddress) const
{
    const std::string column = logAddressColumn(sourceAddress);
    const std::string record = " << PLUN replay of ";
    long stars = -1;
    for (const std::string& line : logLinesWith(record)) {
        if (line.find(column) != std::string::npos)
            stars = std::atol(line.c_str() + line.find(record) + record.size());
    }
    return stars;
}

// Counts occurrences of the text in the log, searching again from one past each hit, and waits
// until there are at least count. Between reads it pumps the clients for 10 ms, so they keep
// draining their sockets while the server works. The log is read once more after the deadline
// before it gives up.
bool ServerProcess::waitForLog(const std::string& text, int timeoutMs, size_t count) const
{
    int64_t end = nowMs() + timeoutMs;
    for (;;) {
        std::string content = log();
        size_t seen = 0;
        for (size_t at = content.find(text); at != std::string::npos; at = content.find(text, at + 1))
            ++seen;
        if (seen >= count)
            return true;
        if (nowMs() > end)
            return false;
        pumpClients(10);
    }
}

// Reads the "Key:" line of /proc/<pid>/status and its leading number: "VmRSS:    5120 kB" gives
// 5120, since strtol skips the spaces and stops at the unit. Returns -1 when the key is absent or
// the child has been reaped and m_pid is -1.
long ServerProcess::statusValue(const std::string& key) const
{
    std::ifstream in("/proc/" + std::to_string(m_pid) + "/status");
    std::string line;
    while (std::getline(in, line)) {
        if (line.compare(0, key.size() + 1, key + ":") == 0)
            return std::strtol(line.c_str() + key.size() + 1, nullptr, 10);
    }
    return -1;
}

// Counts the entries of /proc/<pid>/fd; the only names there starting with '.' are "." and "..".
long ServerProcess::openDescriptors() const
{
    DIR* dir = opendir(("/proc/" + std::to_string(m_pid) + "/fd").c_str());
    if (!dir)
        return -1;
    long count = 0;
    while (const dirent* entry = readdir(dir))
        count += entry->d_name[0] != '.';
    closedir(dir);
    return count;
}

// Descriptor numbers whose link target starts with "socket:", in ascending order; the zero-filled
// buffer supplies the terminator that readlink does not write.
std::vector<int> ServerProcess::socketDescriptors() const
{
    const std::string directory = "/proc/" + std::to_string(m_pid) + "/fd";
    std::vector<int> sockets;
    DIR* dir = opendir(directory.c_str());
    if (!dir)
        return sockets;
    while (const dirent* entry = readdir(dir)) {
        if (entry->d_name[0] == '.')
            continue;
        char target[64] = {};
        const std::string path = directory + "/" + entry->d_name;
        if (readlink(path.c_str(), target, sizeof(target) - 1) > 0 && std::strncmp(target, "socket:", 7) == 0)
            sockets.push_back(std::atoi(entry->d_name));
    }
    closedir(dir);
    std::sort(sockets.begin(), sockets.end());
    return sockets;
}

namespace {

// The process' state letter from /proc/<pid>/stat ('T' when stopped), or 0.
char processState(pid_t pid)
{
    // The process name in parentheses may itself hold spaces or ')', so the last ')' is sought:
    // for "1234 (quorvex) T 1 ..." the state letter sits two characters after it, and is 'T' here.
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const size_t close = text.rfind(')');
    return close != std::string::npos && close + 2 < text.size() ? text[close + 2] : 0;
}

}  // namespace

// Sums user and system time in clock ticks and divides by ticks per second: utime 250 and stime 50
// at 100 ticks a second give 3.0 s. Returns -1 when the stat file cannot be read.
double ServerProcess::cpuSeconds() const
{
    std::ifstream in("/proc/" + std::to_string(m_pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const size_t close = text.rfind(')');
    if (close == std::string::npos)
        return -1;
    // After the name: the state is field 3, user and system time fields 14 and 15.
    std::istringstream fields(text.substr(close + 2));
    std::string field;
    long long ticks = 0;
    // The text after ") " starts with field 3, the state, so the index counts up from 3 and only
    // fields 14 and 15 are added.
    for (int index = 3; index <= 15 && fields >> field; ++index) {
        if (index >= 14)
            ticks += std::atoll(field.c_str());
    }
    return static_cast<double>(ticks) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// SIGSTOP arrives asynchronously, so this waits up to 10 s for the state to read 'T'; only a true
// result means the server is stopped.
bool ServerProcess::stop()
{
    if (!running() || kill(m_pid, SIGSTOP) != 0)
        return false;
    const int64_t end = nowMs() + 10000;
    while (processState(m_pid) != 'T') {
        if (nowMs() > end)
            return false;
        sleepMs(1);
    }
    return true;
}

// Continues a server stopped by stop(); false when the child is gone or the signal fails.
bool ServerProcess::resume() { return running() && kill(m_pid, SIGCONT) == 0; }

// Each default client gets the next scripted address, so the server counts it as a different
// address from every other.
TestClient::TestClient() : TestClient(nextSourceAddress()) {}

// Registers in liveClients at once so the pumps reach it; a receive buffer of 0 leaves the kernel
// default, and decoding starts from the scrambler's start state.
TestClient::TestClient(const std::string& sourceAddress)
    : m_sourceAddress(sourceAddress), m_fd(-1), m_connectingFd(-1), m_receiveBuffer(0), m_reading(true), m_peerClosed(false), m_peerReset(false), m_answerPings(true), m_pings(0),
      m_unscrambleState(SCRAMBLE_START_STATE), m_cursor(0)
{
    liveClients().push_back(this);
}

// Unregisters so that no pump ever polls a destroyed client.
TestClient::~TestClient()
{
    close();
    auto& clients = liveClients();
    clients.erase(std::remove(clients.begin(), clients.end(), this), clients.end());
}

// Binds to the source address with port 0 before connecting, so the server sees the connection
// come from that address. SO_RCVBUF is set before connect so it takes effect for the connection. A
// bad address or a failed bind is reported and gives -1.
int TestClient::openSocket()
{
    sockaddr_in source{};
    source.sin_family = AF_INET;
    source.sin_port = 0;
    if (inet_pton(AF_INET, m_sourceAddress.c_str(), &source.sin_addr) != 1) {
        reportFailure("source address '" + m_sourceAddress + "' is no IPv4 address");
        return -1;
    }
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0)
        return -1;
    if (m_receiveBuffer > 0)
        setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &m_receiveBuffer, sizeof(m_receiveBuffer));
#ifdef IP_BIND_ADDRESS_NO_PORT
    // The port is picked at connect, per destination, so that a churning client's many
    // connections from one address do not run out of ports held by closed ones.
    int one = 1;
    setsockopt(fd, IPPROTO_IP, IP_BIND_ADDRESS_NO_PORT, &one, sizeof(one));
#endif
    if (bind(fd, reinterpret_cast<sockaddr*>(&source), sizeof(source)) != 0) {
        reportFailure("cannot bind to " + m_sourceAddress + ": " + std::strerror(errno));
        ::close(fd);
        return -1;
    }
    return fd;
}

// A blocking connect, up to 50 attempts 100 ms apart, about five seconds in all; a socket that
// cannot be opened or bound ends it at once. The connected socket is then made non-blocking with
// TCP_NODELAY, as poll and the sends expect.
bool TestClient::connect()
{
    for (int attempt = 0; attempt < 50; ++attempt) {
        int fd = openSocket();
        if (fd < 0)
            return false;
        sockaddr_in address = serverAddress();
        if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0) {
            int one = 1;
            setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof(one));
            fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
            m_fd = fd;
            return true;
        }
        ::close(fd);
        sleepMs(100);
    }
    return false;
}

// Drops any earlier connection and starts a non-blocking connect; EINPROGRESS is the normal answer
// and completion is found later by connectPending.
bool TestClient::startConnect()
{
    close();
    int fd = openSocket();
    if (fd < 0)
        return false;
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
    sockaddr_in address = serverAddress();
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 && errno != EINPROGRESS) {
        ::close(fd);
        return false;
    }
    m_connectingFd = fd;
    return true;
}

// True while the connect is still under way. Once the socket is writable, SO_ERROR tells the
// outcome: success moves the descriptor to m_fd, failure closes it. Either way it returns false
// from then on, and callers check connected() to tell which happened.
bool TestClient::connectPending()
{
    if (m_connectingFd < 0)
        return false;
    pollfd entry{m_connectingFd, POLLOUT, 0};
    if (::poll(&entry, 1, 0) == 0)
        return true;
    int error = 0;
    socklen_t size = sizeof(error);
    getsockopt(m_connectingFd, SOL_SOCKET, SO_ERROR, &error, &size);
    if (error != 0) {
        ::close(m_connectingFd);
    } else {
        int one = 1;
        setsockopt(m_connectingFd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof(one));
        m_fd = m_connectingFd;
    }
    m_connectingFd = -1;
    return false;
}

// SO_LINGER with a zero timeout makes the close send a reset instead of an orderly end.
void TestClient::abort()
{
    if (m_fd >= 0) {
        linger reset{1, 0};
        setsockopt(m_fd, SOL_SOCKET, SO_LINGER, &reset, sizeof(reset));
    }
    close();
}

// Safe to call more than once: each descriptor is closed only while it is open and then set to -1.
void TestClient::close()
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
    if (m_connectingFd >= 0)
        ::close(m_connectingFd);
    m_connectingFd = -1;
}

// Scrambles the lines as one stream and sends until all of it is taken, for at most five seconds.
// While the socket is full it pumps every client for 2 ms, so the server and the other clients
// keep reading instead of all waiting on each other. Returns false on a hard error or a timeout.
bool TestClient::sendText(const std::string& lines)
{
    std::string bytes = scrambleText(lines);
    size_t sent = 0;
    int64_t end = nowMs() + 5000;
    while (sent < bytes.size() && m_fd >= 0) {
        ssize_t n = ::send(m_fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n > 0) {
            sent += static_cast<size_t>(n);
            continue;
        }
        if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK)
            return false;
        if (nowMs() > end)
            return false;
        pumpClients(2);
    }
    return sent == bytes.size();
}

// One non-blocking send of bytes already scrambled; returns how many were taken, 0 when none. A
// hard error marks the peer closed, and a reset only when that is the first sign of the close.
size_t TestClient::sendRawNow(const char* bytes, size_t size)
{
    if (m_fd < 0)
        return 0;
    ssize_t n = ::send(m_fd, bytes, size, MSG_NOSIGNAL | MSG_DONTWAIT);
    if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) {
        m_peerReset = m_peerReset || (!m_peerClosed && errno == ECONNRESET);
        m_peerClosed = true;
    }
    return n > 0 ? static_cast<size_t>(n) : 0;
}

// Unpaced, it reads up to 64 times 4 KB per call. Paced, it reads at most once per interval and at
// most paceBytes, capped at 4,096; with 1,024 bytes every 30 ms that is about 34 KB a second. Each
// "PING" is counted and answered, never stored. Other lines go to the handler when one is set, or
// else into lines() with their time.
void TestClient::poll()
{
    if (m_fd < 0 || m_peerClosed || !m_reading)
        return;
    size_t limit = 4096;
    int readsMax = 64;
    if (m_paceBytes > 0) {
        const int64_t now = nowMs();
        if (now - m_pacedReadAt < m_paceIntervalMs)
            return;
        m_pacedReadAt = now;
        limit = std::min<size_t>(m_paceBytes, 4096);
        readsMax = 1;
    }
    std::string pongs;
    for (int reads = 0; reads < readsMax; ++reads) {
        char buffer[4096];
        ssize_t n = ::recv(m_fd, buffer, limit, 0);
        if (n == 0) {
            m_peerClosed = true;
            break;
        }
        if (n < 0) {
            // A reset: the server closed the connection with bytes of ours unread.
            if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) {
                m_peerClosed = true;
                m_peerReset = errno == ECONNRESET;
            }
            break;
        }
        // The decoding state is kept between reads, because a line can be split across two
        // receives.
        std::string text = unscrambleStream(std::string(buffer, static_cast<size_t>(n)), m_unscrambleState);
        m_tail += text;
        size_t start = 0;
        for (size_t end = m_tail.find('\n'); end != std::string::npos; end = m_tail.find('\n', start)) {
            std::string line = m_tail.substr(start, end - start);
            start = end + 1;
            if (line == "PING") {
                // Records how many lines were stored before the first "PING".
                if (m_pings++ == 0)
                    m_linesBeforeFirstPing = m_lines.size();
                if (m_answerPings)
                    pongs += "PONG\n";
                continue;
            }
            if (m_lineHandler) {
                m_lineHandler(line, nowMs());
                continue;
            }
            m_lines.push_back(line);
            m_lineTimes.push_back(nowMs());
        }
        // m_tail keeps only the unfinished last line for the next read.
        m_tail.erase(0, start);
    }
    // The "PONG" answers are batched into one non-blocking send after the reads, with no wait for
    // room.
    if (!pongs.empty()) {
        std::string bytes = scrambleText(pongs);
        ::send(m_fd, bytes.data(), bytes.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    }
}

// Pumps until a stored line is unread, then returns it and moves the cursor past it; on timeout
// gives an empty string with ok false. Lines taken by a handler are never stored, so they are
// never seen here.
std::string TestClient::nextLine(int timeoutMs, bool* ok)
{
    bool got = pumpUntil([this] { return unread() > 0; }, timeoutMs);
    if (ok)
        *ok = got;
    if (!got)
        return "";
    return m_lines[m_cursor++];
}

// Consumes lines up to and including the first one with the prefix; the lines skipped before it
// stay consumed, even when the wait times out.
std::string TestClient::waitFor(const std::string& prefix, int timeoutMs, bool* ok)
{
    std::string found;
    bool got = pumpUntil(
        [&] {
            while (m_cursor < m_lines.size()) {
                const std::string& line = m_lines[m_cursor++];
                if (line.compare(0, prefix.size(), prefix) == 0) {
                    found = line;
                    return true;
                }
            }
            return false;
        },
        timeoutMs);
    if (ok)
        *ok = got;
    return found;
}

bool TestClient::waitForClose(int timeoutMs)
{
    return pumpUntil([this] { return m_peerClosed; }, timeoutMs);
}

// Counts the unread lines starting with the prefix without moving the cursor, so it can be called
// again and again in a pumpUntil condition.
size_t TestClient::countUnread(const std::string& prefix) const
{
    size_t count = 0;
    for (size_t i = m_cursor; i < m_lines.size(); ++i) {
        if (m_lines[i].compare(0, prefix.size(), prefix) == 0)
            ++count;
    }
    return count;
}

// Polls every live client at least once, even with ms 0, and then about once a millisecond until
// the time is up.
void pumpClients(int ms)
{
    int64_t end = nowMs() + ms;
    do {
        for (TestClient* client : liveClients())
            client->poll();
        sleepMs(1);
    } while (nowMs() < end);
}

// The condition is checked after each polling pass, so one that is already true returns without
// sleeping; it is tested once more after the deadline before false is returned.
bool pumpUntil(const std::function<bool()>& condition, int timeoutMs)
{
    int64_t end = nowMs() + timeoutMs;
    for (;;) {
        for (TestClient* client : liveClients())
            client->poll();
        if (condition())
            return true;
        if (nowMs() > end)
            return false;
        sleepMs(1);
    }
}

// The handler keeps the time of the first "IDEN" and any "KICK" that comes before it; the connect
// is non-blocking, and step() drives the rest.
bool JoiningCaptain::start()
{
    client.reset(new TestClient);
    client->setLineHandler([this](const std::string& line, int64_t at) {
        if (idenAt < 0 && line.compare(0, 5, "IDEN ") == 0)
            idenAt = at;
        if (idenAt < 0 && kick.empty() && line.compare(0, 5, "KICK ") == 0)
            kick = line;
    });
    startedAt = nowMs();
    return client->startConnect();
}

// Sends "JOIN 329" once, as soon as the connect has completed; returns true once the captain is
// settled, either in or kicked.
bool JoiningCaptain::step()
{
    if (connectedAt < 0 && client && !client->connectPending() && client->connected()) {
        connectedAt = nowMs();
        client->sendLine("JOIN 329");
    }
    return idenAt >= 0 || !kick.empty();
}

// True only when every joiner has been started and each one is settled.
bool allSettled(const std::vector<JoiningCaptain>& joiners, size_t started)
{
    return started == joiners.size() &&
           std::all_of(joiners.begin(), joiners.end(), [](const JoiningCaptain& j) { return j.settled(); });
}

// Only joiners that got "IDEN" count. With connectedAt 100, startedAt 40 and idenAt 350, it gives
// 250 ms from the handshake and 310 ms from the connect call; each figure is the largest over all
// joiners.
JoinTimes joinTimes(const std::vector<JoiningCaptain>& joiners)
{
    JoinTimes times;
    for (const JoiningCaptain& joiner : joiners) {
        if (!joiner.in())
            continue;
        ++times.in;
        times.slowestFromHandshake = std::max(times.slowestFromHandshake, joiner.idenAt - joiner.connectedAt);
        times.slowestFromConnect = std::max(times.slowestFromConnect, joiner.idenAt - joiner.startedAt);
    }
    return times;
}

std::string JoinTimes::text(size_t all) const
{
    return std::to_string(in) + " of " + std::to_string(all) + ", the slowest in " +
           std::to_string(slowestFromHandshake) + " ms from its handshake, " + std::to_string(slowestFromConnect) +
           " ms from its connect call";
}

// A blocking join: connect, check the welcome line (a mismatch is reported but the join goes on),
// send "JOIN 329", skip to "IDEN", then read the next line as the game setup. joinSentAt is taken
// just before "JOIN", so reply times are measured from it. "IDEN 7 Kestrel" gives id 7 and name
// "Kestrel".
bool JoinedClient::join()
{
    if (!client.connect()) {
        reportFailure("cannot connect to the server");
        return false;
    }
    bool ok = false;
    std::string welcome = client.nextLine(5000, &ok);
    const std::string expectedWelcome = "MESG " + welcomeText();
    if (welcome != expectedWelcome)
        reportFailure("welcome '" + welcome + "' instead of '" + expectedWelcome + "'");
    joinSentAt = nowMs();
    if (!ok || !client.sendLine("JOIN 329"))
        return false;
    std::string iden = client.waitFor("IDEN ", 5000, &ok);
    if (!ok) {
        reportFailure("no IDEN");
        return false;
    }
    size_t blank = iden.find(' ', 5);
    if (blank == std::string::npos) {
        reportFailure("malformed " + iden);
        return false;
    }
    id = std::atoi(iden.substr(5, blank - 5).c_str());
    name = iden.substr(blank + 1);
    std::string arti = client.nextLine(5000, &ok);
    if (arti.compare(0, 5, "ARTI ") != 0)
        reportFailure("'" + arti + "' instead of the game setup");
    gameSetup = arti.size() > 5 ? arti.substr(5) : "";
    return ok;
}

// Has the senders plunder stars first to first + count - 1 until the observer has heard each one.
// Each sender sends a batch of at most MAX_LINES_PER_PASS lines and only sends its next batch once
// every star of the previous one has been heard. heard gets each star once, in the order the
// observer heard it. The observer's own handler is replaced meanwhile, so its lines during this
// are not stored.
bool plunderStars(const std::vector<TestClient*>& senders, TestClient& observer, int32_t first, int count,
                  int timeoutMs, std::vector<int32_t>* heard)
{
    if (senders.empty() || count <= 0)
        return count <= 0;
    // One flag per star in range: stars outside it, or already heard, are ignored.
    std::vector<char> got(static_cast<size_t>(count), 0);
    int gotCount = 0;
    observer.setLineHandler([&](const std::string& line, int64_t) {
        if (line.compare(0, 5, "PLUN ") != 0)
            return;
        std::istringstream stars(line.substr(5));
        for (long long star; stars >> star;) {
            const long long k = star - first;
            if (k < 0 || k >= count || got[static_cast<size_t>(k)])
                continue;
            got[static_cast<size_t>(k)] = 1;
            ++gotCount;
            if (heard)
                heard->push_back(static_cast<int32_t>(star));
        }
    });
    // Sender i takes the stars first + i, first + i + n, ...; what it has sent and not
    // yet seen heard.
    const size_t n = senders.size();
    std::vector<int> next(n), outstanding(n);
    for (size_t i = 0; i < n; ++i)
        next[i] = static_cast<int>(i);
    const int64_t giveUp = nowMs() + timeoutMs;
    bool ok = true;
    while (gotCount < count && ok) {
        if (nowMs() > giveUp) {
            reportFailure("only " + std::to_string(gotCount) + " of " + std::to_string(count) +
                          " plunders heard in time");
            ok = false;
            break;
        }
        for (size_t i = 0; i < n; ++i) {
            bool waiting = false;
            // The previous batch is the outstanding stars counted back from next[i] in steps of n:
            // with 8 senders, outstanding 3 and next[i] 26, it checks 2, 10 and 18.
            for (int k = next[i] - static_cast<int>(n) * outstanding[i]; k < next[i] && !waiting; k += static_cast<int>(n))
                waiting = !got[static_cast<size_t>(k)];
            if (waiting || next[i] >= count)
                continue;
            std::string lines;
            outstanding[i] = 0;
            for (; outstanding[i] < static_cast<int>(MAX_LINES_PER_PASS) && next[i] < count; ++outstanding[i]) {
                lines += "PLUN " + std::to_string(first + next[i]) + "\n";
                next[i] += static_cast<int>(n);
            }
            if (!senders[i]->sendText(lines)) {
                reportFailure("a plunderer's send failed");
                ok = false;
                break;
            }
        }
        pumpClients(1);
    }
    // The handler captures local variables by reference, so it has to be cleared before they go
    // out of scope.
    observer.setLineHandler(nullptr);
    return ok;
}

// Index of the first entry in after that equals the line exactly, or -1.
int ReceivedJoinReply::indexAfter(const std::string& line) const
{
    const auto found = std::find(after.begin(), after.end(), line);
    return found == after.end() ? -1 : static_cast<int>(found - after.begin());
}

// Reads the stored lines: everything up to the first "ARTI" is skipped, the "PLAY" lines right
// after it are the plays, and then "PLUN" lines give the stars while all else goes to after with
// its time. lastStarAt moves from the last "PLAY" to each "PLUN" line. Lines taken by a line
// handler are not stored, so none of them appear here. With no "ARTI" the reply is empty.
ReceivedJoinReply receivedJoinReply(const TestClient& client)
{
    ReceivedJoinReply reply;
    const std::vector<std::string>& lines = client.lines();
    size_t i = 0;
    while (i < lines.size() && lines[i].compare(0, 5, "ARTI ") != 0)
        ++i;
    for (++i; i < lines.size() && lines[i].compare(0, 5, "PLAY ") == 0; ++i) {
        reply.plays.push_back(lines[i]);
        reply.lastStarAt = client.lineTimes()[i];
    }
    bool newGame = false;
    for (; i < lines.size(); ++i) {
        // After a second "ARTI", the "PLUN" lines go to after, not to the replay.
        newGame = newGame || lines[i].compare(0, 5, "ARTI ") == 0;
        if (!newGame && lines[i].compare(0, 5, "PLUN ") == 0) {
            std::istringstream stars(lines[i].substr(5));
            for (int32_t star; stars >> star;)
                reply.stars.push_back(star);
            reply.lastStarAt = client.lineTimes()[i];
            continue;
        }
        reply.after.push_back(lines[i]);
        reply.afterTimes.push_back(client.lineTimes()[i]);
    }
    return reply;
}

// Scans only the lines added since the last call, so a counter must stay with one client. Stars
// per "PLUN" line are its spaces plus one: "PLUN 5 6 7" has two spaces after the command and
// counts 3.
size_t StarCounter::count(const TestClient& client)
{
    const std::vector<std::string>& lines = client.lines();
    for (; m_scanned < lines.size(); ++m_scanned) {
        const std::string& line = lines[m_scanned];
        if (line.compare(0, 5, "PLUN ") == 0)
            m_stars += static_cast<size_t>(std::count(line.begin() + 5, line.end(), ' ')) + 1;
    }
    return m_stars;
}

// -1 until holds(stars); with 0 stars the time of the last "PLAY" line, else the arrival of star
// number stars.
int64_t JoinReply::wholeAt(size_t stars) const
{
    if (!holds(stars))
        return -1;
    return stars == 0 ? lastPlayAt : starTimes[stars - 1];
}

// With salt 3 this gives "3.125 -3.500 12.000 -110000.000 1 0 2 0 3 3"; the salt can be read back
// as the integer before the first '.', as RelayLedger does.
std::string shipPayload(int salt)
{
    return std::to_string(salt) + ".125 -" + std::to_string(salt) + ".500 12.000 -110000.000 1 0 2 0 3 " +
           std::to_string(salt % 7);
}

std::string scrambleBytes(const std::string& bytes)
{
    // Each byte is multiplied by the factor its state picks; the state follows the
    // plain byte before it and starts again after every "\n".
    std::string scrambled(bytes.size(), '\0');
    int32_t state = SCRAMBLE_START_STATE;
    for (size_t i = 0; i < bytes.size(); ++i) {
        const uint8_t plain = static_cast<uint8_t>(bytes[i]);
        // Only the low byte of the product is sent; the output has the same length as the input.
        const uint32_t product = static_cast<uint32_t>(SCRAMBLE_FACTORS[state % SCRAMBLE_TABLE_SIZE]) * plain;
        scrambled[i] = static_cast<char>(product & 0xffu);
        state = plain == '\n' ? SCRAMBLE_START_STATE : (plain + SCRAMBLE_STEP) % 256;
    }
    return scrambled;
}

// Accepts only digits, one to eight of them, with no leading zero except "0" itself, and at most
// MAX_STAR_ID: "0" passes, "007" and "123456789" do not.
bool isStarIdText(const std::string& text)
{
    if (text.empty() || text.size() > 8 || text.find_first_not_of("0123456789") != std::string::npos ||
        (text.size() > 1 && text[0] == '0'))
        return false;
    return std::atol(text.c_str()) <= MAX_STAR_ID;
}

namespace {

// Bytes of one flood burst: far more than a socket takes at once.
const size_t FLOOD_BURST_BYTES = 64 * 1024;
// A flood chat line is "TALK " followed by 120 'f's.
const size_t FLOOD_CHAT_LENGTH = 120;
// The flood's ship payloads start at this salt, far from any a scenario's honest
// captains use, so that nobody takes a flooder's ship for one of theirs.
const int FLOOD_SHIP_SALT = 1000000;

// Appends lines until the text reaches 64 KB, so the last line may take it past that. Ships get a
// new salt on each line; mixed floods put a ship on even lines starting with the first, and any
// other kind floods chat only.
std::string floodLines(FloodingCaptain::Kind kind)
{
    const std::string chat = "TALK " + std::string(FLOOD_CHAT_LENGTH, 'f');
    std::string lines;
    for (int i = 0; lines.size() < FLOOD_BURST_BYTES; ++i) {
        const bool ship = kind == FloodingCaptain::FLOOD_SHIPS || (kind == FloodingCaptain::FLOOD_MIXED && i % 2 == 0);
        lines += (ship ? "SHIP " + shipPayload(FLOOD_SHIP_SALT + i) : chat) + "\n";
    }
    return lines;
}

}  // namespace

// The burst is scrambled once; it ends in "\n" and scrambling restarts after each newline, so it
// can be sent again and again from its start.
FloodingCaptain::FloodingCaptain(Kind kind, const std::string& sourceAddress)
    : m_sourceAddress(sourceAddress.empty() ? nextSourceAddress() : sourceAddress), m_rejoining(true), m_joined(false), m_lines(floodLines(kind)), m_burst(scrambleText(m_lines)), m_offset(0),
      m_connections(0), m_sent(0)
{
}

// Each connection gets a new TestClient and starts from the start of the burst, not yet joined.
bool FloodingCaptain::startConnection()
{
    m_client.reset(new TestClient(m_sourceAddress));
    // What it is sent is read and forgotten.
    m_client->setLineHandler([](const std::string&, int64_t) {});
    m_joined = false;
    m_offset = 0;
    return m_client->startConnect();
}

// Reconnects when there is no client, when it was closed while rejoining is on, or when a connect
// failed. "JOIN 329" goes all or nothing in one raw send, and a partial send closes the connection
// to be retried. It then makes up to 64 non-blocking sends of the burst per step.
bool FloodingCaptain::step()
{
    if (!m_client || (m_client->closedByPeer() && m_rejoining) ||
        (!m_joined && !m_client->connectPending() && !m_client->connected())) {
        if (!startConnection())
            return false;
    }
    if (!m_joined) {
        if (m_client->connectPending() || !m_client->connected())
            return true;
        ++m_connections;
        const std::string join = scrambleText("JOIN 329\n");
        // A connection the server ends at once (a refusal) is tried again next step.
        if (m_client->sendRawNow(join) != join.size()) {
            m_client->close();
            return true;
        }
        m_joined = true;
    }
    if (m_client->closedByPeer())
        return true;
    for (int sends = 0; sends < 64; ++sends) {
        const size_t taken = m_client->sendRawNow(m_burst.data() + m_offset, m_burst.size() - m_offset);
        if (taken == 0)
            break;
        m_sent += taken;
        // The offset wraps round the burst: with a 65,600 byte burst, offset 65,000 and 1,000
        // bytes taken, it becomes 400.
        m_offset = (m_offset + taken) % m_burst.size();
    }
    return true;
}

bool FloodingCaptain::sendLast(const std::string& line, int timeoutMs)
{
    if (!m_client || !m_joined || !m_client->connected())
        return false;
    // The rest of the line in hand first, so that the last one arrives whole. A flood
    // fills the socket: the bytes go in as the server reads.
    const size_t end = m_lines.find('\n', m_offset);
    // Scrambling keeps one byte for one byte, so the burst offset also indexes the plain lines;
    // the newline found there ends the line in hand.
    const std::string bytes = m_burst.substr(m_offset, end + 1 - m_offset) + scrambleText(line + "\n");
    const int64_t giveUp = nowMs() + timeoutMs;
    size_t sent = 0;
    while (sent < bytes.size() && nowMs() < giveUp && !m_client->closedByPeer()) {
        sent += m_client->sendRawNow(bytes.data() + sent, bytes.size() - sent);
        pumpClients(1);
    }
    // The next burst starts at a line boundary, so it is sent again from its start.
    m_offset = 0;
    return sent == bytes.size();
}

void FloodingCaptain::close()
{
    if (m_client)
        m_client->close();
}

// A captain is owed only lines sent at or after the time given here.
void RelayLedger::addCaptain(int id, int64_t since) { m_captains.emplace_back(id, since); }

void RelayLedger::sent(Kind kind, int sender, const std::string& key, int64_t at)
{
    m_sent.push_back(SentLine{kind, sender, key, at});
}

// Keeps the first arrival of each line for each recipient; emplace never overwrites, so later
// duplicates leave the time alone. Plunders are kept per star. Chat is keyed by its first word
// after the sender's id: "TALK 4 honest-3-5 says hello" gives "TALK honest-3-5". Ships are listed
// per sender and recipient.
void RelayLedger::received(int recipient, const std::string& line, int64_t at)
{
    const std::string command = line.substr(0, 5);
    if (command == "PLUN ") {
        // A relay holds one star, a replay batch several.
        std::istringstream stars(line.substr(5));
        for (std::string star; stars >> star;)
            m_firstArrival.emplace(std::make_pair("PLUN " + star, recipient), at);
        return;
    }
    if (command != "TALK " && command != "SHIP ")
        return;
    // "TALK <id> <text>", "SHIP <id> <salt>.125 ..."
    std::istringstream fields(line.substr(5));
    int sender = -1;
    std::string first;
    if (!(fields >> sender >> first))
        return;
    if (command == "TALK ") {
        m_firstArrival.emplace(std::make_pair("TALK " + first, recipient), at);
        return;
    }
    std::vector<std::pair<int, int64_t>>& ships = m_ships[std::make_pair(sender, recipient)];
    const int salt = std::atoi(first.c_str());
    // Each stored salt is the largest seen so far: arrivals with salts 5, 3 and 7 are stored as 5,
    // 5 and 7, which keeps the list sorted for the lower_bound in arrival().
    ships.emplace_back(ships.empty() ? salt : std::max(salt, ships.back().first), at);
}

// A ship counts as arrived when one with that salt or a newer one arrived: with stored salts 5, 5
// and 7, salt 6 gets the third entry's time and salt 4 the first's. Chat and plunders need an
// exact match. Returns -1 for nothing yet.
int64_t RelayLedger::arrival(const SentLine& line, int recipient) const
{
    if (line.kind == SHIP) {
        auto ships = m_ships.find(std::make_pair(line.sender, recipient));
        if (ships == m_ships.end())
            return -1;
        // The first arrival with that salt or a newer one, by the newest salt so far.
        const int salt = std::atoi(line.key.c_str());
        const auto found = std::lower_bound(
            ships->second.begin(), ships->second.end(), salt,
            [](const std::pair<int, int64_t>& ship, int wanted) { return ship.first < wanted; });
        return found == ships->second.end() ? -1 : found->second;
    }
    auto found = m_firstArrival.find(std::make_pair((line.kind == CHAT ? "TALK " : "PLUN ") + line.key, recipient));
    return found == m_firstArrival.end() ? -1 : found->second;
}

namespace {

std::string deliveryName(RelayLedger::Kind kind, const std::string& key)
{
    return (kind == RelayLedger::CHAT ? "TALK " : kind == RelayLedger::PLUNDER ? "PLUN " : "SHIP ") + key;
}

}  // namespace

// Each sent line is owed to each captain that joined no later than it was sent; a sender is owed
// back only its own chat. receivedAt is -1 for what has not come.
std::vector<RelayLedger::Delivery> RelayLedger::deliveries() const
{
    std::vector<Delivery> owed;
    for (const SentLine& line : m_sent) {
        for (const auto& captain : m_captains) {
            if (captain.second > line.sentAt || (captain.first == line.sender && line.kind != CHAT))
                continue;
            owed.push_back(Delivery{line.kind, deliveryName(line.kind, line.key), line.sender, captain.first,
                                    line.sentAt, arrival(line, captain.first)});
        }
    }
    return owed;
}

// Uses the same owed rule as deliveries() and stops at the first line still missing.
bool RelayLedger::allArrived() const
{
    // The newest lines first: those are the ones most likely still on their way.
    for (auto line = m_sent.rbegin(); line != m_sent.rend(); ++line) {
        for (const auto& captain : m_captains) {
            if (captain.second > line->sentAt || (captain.first == line->sender && line->kind != CHAT))
                continue;
            if (arrival(*line, captain.first) < 0)
                return false;
        }
    }
    return true;
}

// Every line of the kind for one recipient, with no check of when that captain joined.
std::vector<RelayLedger::Delivery> RelayLedger::arrivalsAt(int recipient, Kind kind) const
{
    std::vector<Delivery> arrivals;
    for (const SentLine& line : m_sent) {
        if (line.kind == kind && (line.sender != recipient || kind == CHAT))
            arrivals.push_back(Delivery{line.kind, deliveryName(line.kind, line.key), line.sender, recipient,
                                        line.sentAt, arrival(line, recipient)});
    }
    return arrivals;
}

std::string DeliveryFigures::text() const
{
    std::ostringstream out;
    out << owed << " owed, " << lost << " lost, " << late << " late; delay p50 " << p50 << " ms, p99 " << p99
        << " ms, max " << max << " ms";
    if (!worst.empty())
        out << " (" << worst << ")";
    return out.str();
}

// Keeps the given kinds and counts lost and late deliveries against the deadline. worst is the
// largest delay, a later tie winning, but any lost delivery puts the first lost in its place.
// Percentiles are taken by index into the sorted delays: with 200 of them p50 is index 99 and p99
// index 197.
DeliveryFigures deliveryFigures(const std::vector<RelayLedger::Delivery>& deliveries,
                                const std::vector<RelayLedger::Kind>& kinds, const RelayDeadline& deadline)
{
    DeliveryFigures figures;
    std::vector<int64_t> delays;
    std::string firstLost;
    for (const RelayLedger::Delivery& delivery : deliveries) {
        if (std::find(kinds.begin(), kinds.end(), delivery.kind) == kinds.end())
            continue;
        ++figures.owed;
        const std::string name = delivery.what + " of " + std::to_string(delivery.sender) + " to " +
                                 std::to_string(delivery.recipient);
        if (delivery.receivedAt < 0) {
            if (figures.lost++ == 0)
                firstLost = "lost: " + name;
            continue;
        }
        const int64_t delay = delivery.receivedAt - delivery.sentAt;
        figures.late += delivery.receivedAt > deadline(delivery.sentAt);
        delays.push_back(delay);
        if (delay >= figures.max) {
            figures.max = delay;
            figures.worst = name;
        }
    }
    if (!firstLost.empty())
        figures.worst = firstLost;
    if (!delays.empty()) {
        std::sort(delays.begin(), delays.end());
        figures.p50 = delays[(delays.size() - 1) / 2];
        figures.p99 = delays[(delays.size() - 1) * 99 / 100];
    }
    return figures;
}

// A fixed deadline of limitMs after each send.
DeliveryFigures deliveryFigures(const std::vector<RelayLedger::Delivery>& deliveries,
                                const std::vector<RelayLedger::Kind>& kinds, int64_t limitMs)
{
    return deliveryFigures(deliveries, kinds, [limitMs](int64_t sentAt) { return sentAt + limitMs; });
}

namespace {

// A captain's ship salts, star ids and chat words stay apart from every other index's.
const int HONEST_SALT_SPAN = 10000;
const int HONEST_STAR_SPAN = 1000;
// Captains are spread over 16 start slots: index 5 first chats 5/16 of a chat interval after
// joining, and index 21 shares that slot.
const int HONEST_SPREAD = 16;

}  // namespace

// Holds the shared ledger as given; a source address is set only when one is passed.
HonestCaptain::HonestCaptain(int index, RelayLedger* ledger, const std::string& sourceAddress)
    : m_index(index), m_ledger(ledger), m_joinedAt(-1), m_plundering(true),
      m_plunderInterval(HONEST_PLUNDER_INTERVAL_MS), m_replyStage(REPLY_AWAITED),
      m_nextShip(0), m_nextChat(0), m_nextPlunder(0), m_lastShipAt(0), m_shipOwed(false), m_ships(0), m_chats(0),
      m_plunders(0)
{
    if (!sourceAddress.empty())
        m_joined.client.setSourceAddress(sourceAddress);
}

// Captain 0 gets salts 10000, 10001 and on, captain 1 20000 and on; they stay apart while each
// sends fewer than 10,000 ships, and below the flood salts for indices below 99.
int HonestCaptain::nextShipSalt() const { return HONEST_SALT_SPAN * (m_index + 1) + m_ships; }

// The lines that came with the join are copied and fed through receive() first, so the ledger and
// the reply stages see them; later lines go straight to receive(). Schedules start at the
// captain's slot after the join time.
bool HonestCaptain::join()
{
    if (!m_joined.join())
        return false;
    m_joinedAt = nowMs();
    if (m_ledger)
        m_ledger->addCaptain(m_joined.id, m_joinedAt);
    // What came with the join, then everything as it comes.
    TestClient& client = m_joined.client;
    const std::vector<std::string> lines = client.lines();
    const std::vector<int64_t> times = client.lineTimes();
    client.skipAll();
    for (size_t i = 0; i < lines.size(); ++i)
        receive(lines[i], times[i]);
    client.setLineHandler([this](const std::string& line, int64_t at) { receive(line, at); });
    const int64_t slot = m_index % HONEST_SPREAD;
    m_nextShip = m_joinedAt + slot * HONEST_SHIP_INTERVAL_MS / HONEST_SPREAD;
    m_nextChat = m_joinedAt + slot * HONEST_CHAT_INTERVAL_MS / HONEST_SPREAD;
    m_nextPlunder = m_joinedAt + slot * m_plunderInterval / HONEST_SPREAD;
    return true;
}

// Another captain's "JOIN" makes a ship owed, so the newcomer is sent this captain's ship soon.
// Reply stages go from waiting for "ARTI", to counting "PLAY" lines, to the replay; the first
// other line ends the plays and is handled as replay. Replay stars are collected from any later
// "PLUN" line.
void HonestCaptain::receive(const std::string& line, int64_t at)
{
    const std::string command = line.substr(0, 5);
    if (command == "JOIN ")
        m_shipOwed = true;
    switch (m_replyStage) {
    case REPLY_AWAITED:
        if (command == "ARTI ") {
            m_replyStage = REPLY_PLAYS;
            m_reply.lastPlayAt = at;
        }
        break;
    case REPLY_PLAYS:
        if (command == "PLAY ") {
            ++m_reply.playLines;
            m_reply.lastPlayAt = at;
            break;
        }
        m_replyStage = REPLY_REPLAY;
        m_reply.playsDone = true;
        // fall through
    case REPLY_REPLAY:
        if (command == "PLUN ") {
            std::istringstream stars(line.substr(5));
            for (std::string star; stars >> star;) {
                m_reply.replayStars.push_back(star);
                m_reply.starTimes.push_back(at);
            }
        }
        break;
    }
    if (m_ledger)
        m_ledger->received(m_joined.id, line, at);
    if (m_observer)
        m_observer(line, at);
}

// Logged in the ledger before the send, so the sent time is never later than any arrival; it is
// logged even if the send fails.
bool HonestCaptain::send(RelayLedger::Kind kind, const std::string& key, const std::string& line)
{
    if (m_ledger)
        m_ledger->sent(kind, m_joined.id, key, nowMs());
    return m_joined.client.sendLine(line);
}

// A ship goes when due or owed, but never sooner than HONEST_SHIP_GAP_MS after the last one. Each
// schedule then moves past now in whole intervals, so missed slots are dropped instead of sent in
// a burst. The plunder schedule moves on even while plundering is off.
bool HonestCaptain::step()
{
    if (m_joinedAt < 0)
        return true;
    const int64_t now = nowMs();
    bool ok = true;
    if ((now >= m_nextShip || m_shipOwed) && now - m_lastShipAt >= HONEST_SHIP_GAP_MS) {
        const int salt = nextShipSalt();
        ++m_ships;
        ok = send(RelayLedger::SHIP, std::to_string(salt), "SHIP " + shipPayload(salt)) && ok;
        m_lastShipAt = now;
        m_shipOwed = false;
        while (m_nextShip <= now)
            m_nextShip += HONEST_SHIP_INTERVAL_MS;
    }
    if (now >= m_nextChat) {
        const std::string words = "honest-" + std::to_string(m_index) + "-" + std::to_string(m_chats++);
        ok = send(RelayLedger::CHAT, words, "TALK " + words + " says hello") && ok;
        while (m_nextChat <= now)
            m_nextChat += HONEST_CHAT_INTERVAL_MS;
    }
    if (now >= m_nextPlunder) {
        if (m_plundering) {
            const std::string star = std::to_string(HONEST_STAR_SPAN * m_index + m_plunders++);
            ok = send(RelayLedger::PLUNDER, star, "PLUN " + star) && ok;
        }
        while (m_nextPlunder <= now)
            m_nextPlunder += m_plunderInterval;
    }
    return ok;
}

// Stops at the first captain that fails to join.
bool HonestCrew::join(int count)
{
    for (int i = 0; i < count; ++i) {
        if (!joinOne())
            return false;
    }
    return true;
}

// The index is the crew's size before adding, and every captain shares the crew's ledger. A
// captain that fails to join stays in the crew, and nullptr is returned.
HonestCaptain* HonestCrew::joinOne(const std::string& sourceAddress)
{
    m_captains.emplace_back(new HonestCaptain(static_cast<int>(m_captains.size()), &m_ledger, sourceAddress));
    m_captains.back()->setPlunderInterval(m_plunderInterval);
    return m_captains.back()->join() ? m_captains.back().get() : nullptr;
}

// Every captain is stepped even after one fails, since step() comes before ok in the expression.
bool HonestCrew::step()
{
    bool ok = true;
    for (std::unique_ptr<HonestCaptain>& captain : m_captains)
        ok = captain->step() && ok;
    return ok;
}

void HonestCrew::setPlundering(bool plundering)
{
    for (std::unique_ptr<HonestCaptain>& captain : m_captains)
        captain->setPlundering(plundering);
}

std::vector<int> HonestCrew::ids() const
{
    std::vector<int> ids;
    for (const std::unique_ptr<HonestCaptain>& captain : m_captains)
        ids.push_back(captain->id());
    return ids;
}

namespace {

// A connect still under way after this long (its SYN lost to a full listen queue, say)
// is given up and made again.
const int64_t CHURN_CONNECT_TIMEOUT_MS = 3000;

}  // namespace

ChurningCaptain::ChurningCaptain(const std::function<std::string(int connection)>& opening,
                                 const std::string& sourceAddress)
    : m_opening(opening), m_sourceAddress(sourceAddress.empty() ? nextSourceAddress() : sourceAddress), m_opened(false), m_connectStartedAt(0), m_connections(0)
{
}

std::string ChurningCaptain::joinAndPart() { return scrambleText("JOIN 329\nPART\n"); }

// Makes a new connection when there is none, the peer closed, a connect failed, or one has been
// pending for over 3 s. Once connected, the opening for this connection's number is sent as the
// socket takes it; an empty opening counts as opened at once.
bool ChurningCaptain::step()
{
    const bool connecting = m_client && m_client->connectPending();
    if (!m_client || m_client->closedByPeer() || (!connecting && !m_client->connected()) ||
        (connecting && nowMs() - m_connectStartedAt > CHURN_CONNECT_TIMEOUT_MS)) {
        m_client.reset(new TestClient(m_sourceAddress));
        // What it is sent is read and forgotten.
        m_client->setLineHandler([](const std::string&, int64_t) {});
        m_opened = false;
        m_unsent.clear();
        m_connectStartedAt = nowMs();
        return m_client->startConnect();
    }
    if (connecting)
        return true;
    if (!m_opened && m_unsent.empty()) {
        m_unsent = m_opening(m_connections++);
        if (m_unsent.empty())
            m_opened = true;
    }
    if (!m_opened) {
        m_unsent.erase(0, m_client->sendRawNow(m_unsent));
        m_opened = m_unsent.empty();
    }
    return true;
}

// Sends nothing until the opening has gone out whole.
size_t ChurningCaptain::sendNow(const std::string& bytes)
{
    return m_opened && m_client && !m_client->closedByPeer() ? m_client->sendRawNow(bytes) : 0;
}

// Resets or closes; the client is kept, so the next step sees it is not connected and makes a new
// connection.
void ChurningCaptain::leave(bool reset)
{
    if (!m_client)
        return;
    if (reset)
        m_client->abort();
    else
        m_client->close();
    m_opened = false;
}
