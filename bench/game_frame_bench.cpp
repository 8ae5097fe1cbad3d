// Whole game frames of the real client loop on the dummy drivers, with every panel of
// the frame (status bar, cargo hold, chat panel and input line, information panel,
// galaxy view, minimap, radar or the alien dialog view): at rest, while the chat
// scrolls a burst of messages in, while the camera zooms in and out without a pause,
// while the alien dialog types its text, and in the end loop after a win. The menu's
// frames choose a local game first. The clocks are fake, so the limiter's sleep
// costs nothing and the time from one frame's start to the next is the frame's own
// work. Goals: at most 3 ms at rest and with the dialog typing, 10 ms while zooming.
//
// With "network" the client chooses "Start Network Game" instead and plays beside 31
// scripted captains of the test harness on the real `quorvex --server` of this build:
// each reports a "SHIP" a second (its ship moving), and one "TALK" a second flows
// through the chat. The client's own ship reports itself once a second too. The
// clocks are real here (the server's silence rules and the relays run in real time):
// a frame's work is its time less the limiter's sleep. Goal: at most 3 ms. The
// captains also measure the server's relays with the real client's traffic beside
// theirs: latency of their own relays, and what they got of the client's.
//
//   quorvex_bench --game-frames [frames per phase] [network]
//
// Run it from the build directory, where the assets are; with "network" in a private
// network namespace, since the server takes port 2009.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "SDL.h"
#include "client/app.h"
#include "client/input.h"
#include "client/screens/alien_dialog.h"
#include "client/screens/alien_dialog_view.h"
#include "client/screens/main_menu.h"
#include "client/views/galaxy_view.h"
#include "net/client.h"
#include "net/player_messages.h"
#include "tests/harness/server_harness.h"
#include "tests/support/sdl_events.h"
#include "world/artifact.h"
#include "world/cargo.h"
#include "world/galaxy.h"
#include "world/message_log.h"
#include "world/navigation.h"
#include "world/player.h"
#include "world/players.h"
#include "world/prize.h"
#include "world/util/clock.h"

namespace {

uint32_t g_fakeTicks = 0;
uint32_t fakeTicks() { return g_fakeTicks; }
void fakeSleep(uint32_t ms) { g_fakeTicks += ms; }

enum Phase { WARM_UP, SETTLE, REST, SCROLL, ZOOM, TO_ALIENS, DIALOG, TO_PRIZE, END_LOOP, DONE };
const char* const PHASE_NAMES[] = {"warm-up", "settle", "at rest", "chat scrolling", "zooming", "to aliens",
                                   "dialog typing", "to prize", "end loop", "done"};
// The zoom turns back at this depth, where the stars of the deeper levels are made.
const int32_t ZOOM_TURN_DEPTH = 5;
// The dialog starts its text again this often, so that it is always typing.
const int DIALOG_RESTART_FRAMES = 40;

struct Run {
    int framesPerPhase = 300;
    Phase phase = WARM_UP;
    int framesInPhase = 0;
    bool clockInstalled = false;
    bool zoomingIn = true;
    ClientFrameKind lastKind = CLIENT_MENU_FRAME;
    int observed = 0;
    int dialogTyping = 0;
    int zooming = 0;
    int32_t deepest = 0;
    std::chrono::steady_clock::time_point last;
    std::vector<double> samples[DONE + 1];
};
Run g_run;

void next(Phase phase)
{
    g_run.phase = phase;
    g_run.framesInPhase = 0;
}

// A key press with its Unicode value: the client takes one event a frame, so no release
// follows to take a frame of its own.
void pushKey(SDLKey key, Uint16 unicode = 0) { testsupport::pushKeyDown(key, KMOD_NONE, unicode); }

// A level-0 star with aliens and without an artifact, and an artifact they want.
Star alienStar()
{
    for (const Star& star : g_stars)
        if (star.level() == 0 && star.hasAliens() && !star.hasArtifact())
            return star;
    return Star();
}

Artifact wantedBy(AlienRace race)
{
    for (int32_t id = 9;; id += 9)
        if (Artifact(id).race() == race && !isPrize(Artifact(id)))
            return Artifact(id);
}

void confirmDialog() { AlienDialog::handleInput(InputState(testsupport::keyDownEvent(SDLK_RETURN))); }

// The camera kept moving: the next zoom key as soon as the last zoom has settled.
void keepZooming()
{
    Run& r = g_run;
    if (Navigator::isMoving())
        return;
    if (Navigator::zoomDepth() >= ZOOM_TURN_DEPTH)
        r.zoomingIn = false;
    else if (Navigator::zoomDepth() == 0)
        r.zoomingIn = true;
    if (r.zoomingIn)
        pushKey(SDLK_5, '5');
    else
        pushKey(SDLK_BACKSPACE, 8);
}

void observe(ClientFrameKind kind)
{
    Run& r = g_run;
    const auto now = std::chrono::steady_clock::now();
    if (!r.clockInstalled) {
        g_fakeTicks = SDL_GetTicks();
        setTickSource(fakeTicks);
        setSleepFunction(fakeSleep);
        r.clockInstalled = true;
    } else if (kind == r.lastKind && (kind == CLIENT_GAME_FRAME || kind == CLIENT_END_FRAME)) {
        r.samples[r.phase].push_back(std::chrono::duration<double, std::milli>(now - r.last).count());
    }
    const bool menuStarts = kind == CLIENT_MENU_FRAME && (r.observed == 0 || r.lastKind != CLIENT_MENU_FRAME);
    ++r.observed;
    r.lastKind = kind;
    if (kind == CLIENT_MENU_FRAME) {
        // A local game; after the win the menu comes again and the run ends.
        if (menuStarts && r.phase == WARM_UP) {
            if (MainMenu::currentScreen() != SCREEN_MAIN_MENU)
                pushKey(SDLK_RETURN, 13);
            pushKey(SDLK_DOWN);
            pushKey(SDLK_RETURN, 13);
        } else if (menuStarts) {
            std::printf("The menu came back in phase '%s'.\n", PHASE_NAMES[r.phase]);
            testsupport::pushQuit();
        }
        r.last = std::chrono::steady_clock::now();
        return;
    }
    ++r.framesInPhase;
    Player* player = localPlayer();
    switch (r.phase) {
    case WARM_UP:
        if (r.framesInPhase >= 30)
            next(SETTLE);
        break;
    case SETTLE:
        // The start messages scroll in first, and the galaxy pictures are decoded, as
        // they are in play after the seconds of the menu (the fake clock runs the
        // frames far faster than the worker decodes).
        if (!GalaxyView::imagesDecoded())
            SDL_Delay(1);
        else if (MessageLog::pendingCount() == 0 && r.framesInPhase > 200)
            next(REST);
        break;
    case REST:
        if (r.framesInPhase >= r.framesPerPhase) {
            for (int i = 0; i < r.framesPerPhase / 17 + 2; ++i)
                MessageLog::addPlainMessage("A burst of messages keeps the chat panel scrolling, line " +
                                            std::to_string(i));
            next(SCROLL);
        }
        break;
    case SCROLL:
        if (r.framesInPhase >= r.framesPerPhase) {
            MessageLog::clear();
            next(ZOOM);
        }
        break;
    case ZOOM:
        r.zooming += Navigator::isZooming();
        r.deepest = std::max(r.deepest, Navigator::zoomDepth());
        keepZooming();
        if (r.framesInPhase >= r.framesPerPhase) {
            const Star aliens = alienStar();
            clearCargo();
            addToCargo(wantedBy(aliens.alienRace()));
            player->setDestination(aliens);
            player->setPosition(aliens.position() + Vec2(0.05f, 0.0f));
            next(TO_ALIENS);
        }
        break;
    case TO_ALIENS:
        if (player->isTrading())
            next(DIALOG);
        else if (r.framesInPhase > 100)
            next(DONE);
        break;
    case DIALOG:
        // The offer's seven lines, typed again and again.
        if (r.framesInPhase % DIALOG_RESTART_FRAMES == 1) {
            AlienDialog::reset();
            confirmDialog();
        }
        r.dialogTyping += AlienDialogView::isTextTyping();
        if (r.framesInPhase >= r.framesPerPhase) {
            player->setTrading(false);
            player->setDestination(getPrizeStar());
            player->setPosition(getPrizeStar().position() + Vec2(0.05f, 0.0f));
            next(TO_PRIZE);
        }
        break;
    case TO_PRIZE:
        if (kind == CLIENT_END_FRAME)
            next(END_LOOP);
        else if (r.framesInPhase > 100)
            next(DONE);
        break;
    case END_LOOP:
        if (r.framesInPhase >= r.framesPerPhase)
            next(DONE);
        break;
    case DONE:
        break;
    }
    if (r.phase == DONE) {
        testsupport::pushQuit();
    }
    r.last = std::chrono::steady_clock::now();
}

void reportSamples(const char* name, std::vector<double> s, const char* goal)
{
    if (s.empty()) {
        std::printf("%-15s no frames\n", name);
        return;
    }
    std::sort(s.begin(), s.end());
    double sum = 0;
    for (double v : s)
        sum += v;
    std::printf("%-15s %5zu frames  mean %6.3f ms  median %6.3f ms  p95 %6.3f ms  max %6.3f ms  %s\n", name,
                s.size(), sum / s.size(), s[s.size() / 2], s[s.size() * 95 / 100], s.back(), goal);
}

void report(Phase phase, const char* goal) { reportSamples(PHASE_NAMES[phase], g_run.samples[phase], goal); }

// ---- A network game beside scripted captains on the real server ----

const int SCRIPTED_CAPTAINS = 31;
const int NETWORK_SHIP_INTERVAL_MS = 1000;
const int NETWORK_TALK_INTERVAL_MS = 1000;
// The scripted ships circle the galaxy at this radius (light years), a step a report.
const double CAPTAIN_ORBIT = 30000.0;
const double CAPTAIN_STEP = 0.02;
// Bounds of the run's waits, generous for a loaded machine.
const int CAPTAINS_READY_TIMEOUT_MS = 120000;
const int NETWORK_JOIN_FRAMES_MAX = 4000;
const int NETWORK_SETTLE_FRAMES = 100;
// Time given at the end for the last relays to arrive.
const int NETWORK_DRAIN_MS = 2000;

// The scripted captains, on a thread of their own, and what they measured. The
// counts are written by that thread and read once it has ended.
struct Captains {
    std::atomic<bool> ready{false};
    std::atomic<bool> failed{false};
    std::atomic<bool> stop{false};
    // "SHIP" lines the real client was made to send (the main thread counts them).
    std::atomic<long> clientShips{0};
    long sent = 0;
    long relaysExpected = 0;
    long relaysReceived = 0;
    long clientRelays = 0;
    long unknownRelays = 0;
    long dropped = 0;
    std::vector<int64_t> latencies;
};
Captains g_captains;

void runCaptains()
{
    Captains& c = g_captains;
    std::vector<std::unique_ptr<JoinedClient>> captains;
    std::set<int> ids;
    for (int i = 0; i < SCRIPTED_CAPTAINS; ++i) {
        captains.push_back(std::unique_ptr<JoinedClient>(new JoinedClient));
        if (!captains.back()->join()) {
            std::printf("scripted captain %d could not join\n", i);
            c.failed = true;
            c.ready = true;
            return;
        }
        ids.insert(captains.back()->id);
    }
    // A message sent: when, and how many receptions it is owed and got.
    struct Sent {
        int64_t at;
        int expected;
        int received;
    };
    std::map<std::string, Sent> sent;
    for (std::unique_ptr<JoinedClient>& captain : captains) {
        captain->client.skipAll();
        captain->client.setLineHandler([&](const std::string& line, int64_t receivedAt) {
            std::string key;
            if (line.compare(0, 5, "SHIP ") == 0) {
                // "SHIP id x y sender.000 seq.000 ..."
                std::istringstream in(line.substr(5));
                int id = -1;
                double x = 0, y = 0, sender = 0, seq = 0;
                in >> id >> x >> y >> sender >> seq;
                if (!ids.count(id)) {
                    ++c.clientRelays;
                    return;
                }
                key = "S" + std::to_string(static_cast<int>(sender)) + "." + std::to_string(static_cast<int>(seq));
            } else if (line.compare(0, 5, "TALK ") == 0) {
                const size_t at = line.find(" load ");
                key = at != std::string::npos ? line.substr(at + 6) : "?";
            } else {
                return;
            }
            auto record = sent.find(key);
            if (record == sent.end()) {
                ++c.unknownRelays;
                return;
            }
            ++record->second.received;
            c.latencies.push_back(receivedAt - record->second.at);
        });
    }
    c.ready = true;

    const int64_t start = nowMs();
    std::vector<int64_t> nextShip(captains.size());
    std::vector<int> shipSeq(captains.size(), 0);
    for (size_t i = 0; i < captains.size(); ++i)
        nextShip[i] = start + static_cast<int64_t>(i) * NETWORK_SHIP_INTERVAL_MS / SCRIPTED_CAPTAINS;
    int64_t nextTalk = start;
    int talkSeq = 0;
    while (!c.stop) {
        const int64_t now = nowMs();
        for (size_t i = 0; i < captains.size(); ++i) {
            if (now < nextShip[i])
                continue;
            const std::string key = "S" + std::to_string(i) + "." + std::to_string(shipSeq[i]);
            sent[key] = Sent{now, SCRIPTED_CAPTAINS - 1, 0};
            const double angle = 2.0 * M_PI * static_cast<double>(i) / SCRIPTED_CAPTAINS + CAPTAIN_STEP * shipSeq[i];
            char line[128];
            std::snprintf(line, sizeof(line), "SHIP %.3f %.3f %zu.000 %d.000 1 1 1 1 1 1",
                          CAPTAIN_ORBIT * std::cos(angle), CAPTAIN_ORBIT * std::sin(angle), i, shipSeq[i]);
            captains[i]->client.sendLine(line);
            ++shipSeq[i];
            nextShip[i] += NETWORK_SHIP_INTERVAL_MS;
        }
        if (now >= nextTalk) {
            const std::string key = "T" + std::to_string(talkSeq);
            sent[key] = Sent{now, SCRIPTED_CAPTAINS, 0};
            captains[static_cast<size_t>(talkSeq) % captains.size()]->client.sendLine("TALK load " + key);
            ++talkSeq;
            nextTalk += NETWORK_TALK_INTERVAL_MS;
        }
        pumpClients(1);
    }
    pumpClients(NETWORK_DRAIN_MS);
    c.sent = static_cast<long>(sent.size());
    for (const auto& entry : sent) {
        c.relaysExpected += entry.second.expected;
        c.relaysReceived += std::min(entry.second.received, entry.second.expected);
    }
    for (std::unique_ptr<JoinedClient>& captain : captains) {
        c.dropped += captain->client.closedByPeer();
        captain->client.close();
    }
}

enum NetworkPhase { NET_MENU, NET_JOIN, NET_SETTLE, NET_PLAY, NET_DONE };

struct NetworkRun {
    int framesPerPhase = 300;
    NetworkPhase phase = NET_MENU;
    int framesInPhase = 0;
    bool menuKeysSent = false;
    bool sleepInstalled = false;
    bool failed = false;
    ClientFrameKind lastKind = CLIENT_MENU_FRAME;
    // Milliseconds the limiter slept since the last frame began.
    double slept = 0;
    int64_t nextShipUpdate = 0;
    size_t remoteShips = 0;
    std::chrono::steady_clock::time_point last;
    std::vector<double> samples;
    // The main thread's processor time in each sampled frame, and its start.
    double lastCpuMs = 0;
    std::vector<double> cpuSamples;
    // Where each sampled frame began on the steady clock, in seconds (to find it in a
    // profile recorded with `perf record -k CLOCK_MONOTONIC`).
    std::vector<double> startSeconds;
};
NetworkRun g_network;

// Processor time of the calling thread: a frame whose work took far longer than this
// waited off the processor (another process ran, or a call blocked).
double threadCpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1000.0 + static_cast<double>(t.tv_nsec) / 1.0e6;
}

void recordingSleep(uint32_t ms)
{
    const auto start = std::chrono::steady_clock::now();
    SDL_Delay(ms);
    g_network.slept += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

void networkNext(NetworkPhase phase)
{
    g_network.phase = phase;
    g_network.framesInPhase = 0;
}

void stopNetworkRun(const char* why)
{
    std::printf("%s\n", why);
    g_network.failed = true;
    networkNext(NET_DONE);
    testsupport::pushQuit();
}

void observeNetwork(ClientFrameKind kind)
{
    NetworkRun& r = g_network;
    const auto now = std::chrono::steady_clock::now();
    // Once the client has set its clocks up: the real ticks, the sleep measured.
    if (!r.sleepInstalled) {
        setSleepFunction(recordingSleep);
        r.sleepInstalled = true;
    }
    const double cpuNow = threadCpuMs();
    if (r.phase == NET_PLAY && kind == CLIENT_GAME_FRAME && r.lastKind == CLIENT_GAME_FRAME) {
        r.samples.push_back(std::chrono::duration<double, std::milli>(now - r.last).count() - r.slept);
        r.cpuSamples.push_back(cpuNow - r.lastCpuMs);
        r.startSeconds.push_back(std::chrono::duration<double>(r.last.time_since_epoch()).count());
    }
    r.slept = 0;
    r.lastKind = kind;
    r.last = now;
    if (kind == CLIENT_MENU_FRAME) {
        if (!r.menuKeysSent) {
            // "Start Network Game", the menu's first item.
            if (MainMenu::currentScreen() != SCREEN_MAIN_MENU)
                pushKey(SDLK_RETURN, 13);
            pushKey(SDLK_RETURN, 13);
            r.menuKeysSent = true;
        } else if (r.phase != NET_MENU && r.phase != NET_DONE) {
            stopNetworkRun("The menu came back during the network game.");
        }
        return;
    }
    if (kind != CLIENT_GAME_FRAME)
        return;
    ++r.framesInPhase;
    Player* player = localPlayer();
    switch (r.phase) {
    case NET_MENU:
        networkNext(NET_JOIN);
        break;
    case NET_JOIN:
        // The server's setup has placed the ship, and every captain's ship is known.
        if (!serverConnection())
            stopNetworkRun("The client is not connected to the server.");
        else if (player && !player->destination().isNull() && remotePlayers().size() >= SCRIPTED_CAPTAINS) {
            // The setup sent the ship's first report.
            ++g_captains.clientShips;
            networkNext(NET_SETTLE);
        }
        else if (r.framesInPhase > NETWORK_JOIN_FRAMES_MAX)
            stopNetworkRun("The network game did not start with every captain's ship.");
        break;
    case NET_SETTLE:
        if (r.framesInPhase >= NETWORK_SETTLE_FRAMES && GalaxyView::imagesDecoded()) {
            r.nextShipUpdate = nowMs();
            networkNext(NET_PLAY);
        }
        break;
    case NET_PLAY:
        r.remoteShips = std::max(r.remoteShips, remotePlayers().size());
        if (nowMs() >= r.nextShipUpdate && player && serverConnection()) {
            sendShipUpdate(*player);
            ++g_captains.clientShips;
            r.nextShipUpdate += NETWORK_SHIP_INTERVAL_MS;
        }
        if (!serverConnection())
            stopNetworkRun("The client lost the server during the run.");
        else if (r.framesInPhase >= r.framesPerPhase) {
            networkNext(NET_DONE);
            testsupport::pushQuit();
        }
        break;
    case NET_DONE:
        break;
    }
    r.last = std::chrono::steady_clock::now();
    r.lastCpuMs = threadCpuMs();
}

// The slowest frames with the processor time the main thread spent in each.
void reportWorstNetworkFrames()
{
    const NetworkRun& r = g_network;
    std::vector<size_t> order(r.samples.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    std::sort(order.begin(), order.end(), [&](size_t a, size_t b) { return r.samples[a] > r.samples[b]; });
    std::vector<double> cpu = r.cpuSamples;
    std::sort(cpu.begin(), cpu.end());
    if (!cpu.empty())
        std::printf("%-15s processor time per frame: median %6.3f ms  p95 %6.3f ms  max %6.3f ms\n", "",
                    cpu[cpu.size() / 2], cpu[cpu.size() * 95 / 100], cpu.back());
    std::printf("%-15s slowest frames (work / processor time, ms):", "");
    for (size_t i = 0; i < order.size() && i < 8; ++i)
        std::printf(" %.1f/%.1f", r.samples[order[i]], r.cpuSamples[order[i]]);
    std::printf("\n");
    std::sort(order.begin(), order.end(), [&](size_t a, size_t b) { return r.cpuSamples[a] > r.cpuSamples[b]; });
    std::printf("%-15s busiest frames (processor ms at steady-clock s):", "");
    for (size_t i = 0; i < order.size() && i < 8; ++i)
        std::printf(" %.1f@%.6f", r.cpuSamples[order[i]], r.startSeconds[order[i]]);
    std::printf("\n");
}

int runNetworkFrames(int framesPerPhase)
{
    g_network.framesPerPhase = framesPerPhase;
    ServerProcess server;
    if (!server.started()) {
        std::printf("the server %s did not start\n", QUORVEX_BINARY);
        return 1;
    }
    std::thread captains(runCaptains);
    const int64_t readyBy = nowMs() + CAPTAINS_READY_TIMEOUT_MS;
    while (!g_captains.ready && nowMs() < readyBy)
        SDL_Delay(10);
    if (!g_captains.ready || g_captains.failed) {
        g_captains.stop = true;
        captains.join();
        std::printf("the scripted captains did not join\n");
        return 1;
    }
    setClientFrameObserver(observeNetwork);
    runClient();
    setClientFrameObserver(nullptr);
    setSleepFunction(nullptr);
    g_captains.stop = true;
    captains.join();

    const Captains& c = g_captains;
    std::printf("Work per frame of a network game beside %d scripted captains (the limiter's sleep excluded):\n",
                SCRIPTED_CAPTAINS);
    reportSamples("network play", g_network.samples, "(goal: 3 ms)");
    reportWorstNetworkFrames();
    std::printf("%-15s %5zu other ships known; the client sent %ld ship reports\n", "", g_network.remoteShips,
                c.clientShips.load());
    std::vector<int64_t> latencies = c.latencies;
    std::sort(latencies.begin(), latencies.end());
    const auto at = [&](double p) {
        return latencies.empty() ? 0LL : static_cast<long long>(latencies[static_cast<size_t>(p * (latencies.size() - 1))]);
    };
    std::printf("Relays among the scripted captains: %ld messages, %ld of %ld receptions, latency ms p50 %lld, p99 "
                "%lld, max %lld; unknown %ld; captains dropped %ld\n",
                c.sent, c.relaysReceived, c.relaysExpected, at(0.5), at(0.99), at(1.0), c.unknownRelays, c.dropped);
    std::printf("Relays of the real client's ship reports: %ld of %ld\n", c.clientRelays,
                c.clientShips.load() * SCRIPTED_CAPTAINS);
    return g_network.failed || g_network.samples.empty() ? 1 : 0;
}

}  // namespace

int runGameFrameScenario(int argc, char** argv)
{
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    bool network = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "network") == 0)
            network = true;
        else
            g_run.framesPerPhase = std::max(2 * DIALOG_RESTART_FRAMES, std::atoi(argv[i]));
    }
    if (network)
        return runNetworkFrames(g_run.framesPerPhase);
    setClientFrameObserver(observe);
    runClient();
    setClientFrameObserver(nullptr);
    std::printf("Work per frame of the client loop (the limiter's sleep excluded):\n");
    report(REST, "(goal: 3 ms)");
    report(SCROLL, "");
    report(ZOOM, "(goal: 10 ms)");
    std::printf("%-15s %5d of its frames zooming, down to depth %d\n", "", g_run.zooming, g_run.deepest);
    report(DIALOG, "(goal: 3 ms)");
    std::printf("%-15s %5d of its frames typing\n", "", g_run.dialogTyping);
    report(END_LOOP, "");
    return g_run.samples[END_LOOP].empty() || g_run.samples[DIALOG].empty() ? 1 : 0;
}
