// Join reply scenario for the dedicated server: `quorvex_bench --server-replay [KEPT...]`
// starts the shipped server through the server harness the tests use, with the
// plunders per captain unlimited, joins 31 captains (29 who plunder, one who listens,
// one who speaks), each from a loopback address of its own, and has the server relay
// plunders until it keeps each number given (10,000 and 100,000 by default, in turn).
// At each, two captains join one after the other, one that reads as fast as it can
// and one at the real client's pace (a receive of 1 KB every 30 ms frame), and right
// after each JOIN the speaker chats, plunders and reports its ship. Reported: the time
// from the JOIN to the whole reply (its last replayed star, the speaker's plunder,
// which the replay carries, among them), and from the speaker's lines to their
// arrival amid the replay. Goals: with 10,000 kept, the whole reply within 5 s and the
// relayed lines within 3 s of being sent, for both readers; with 100,000 kept, within
// 60 s (and the same 3 s) at the client's pace. Run in a network namespace of its own
// (the port is fixed):
//     unshare -n sh -c 'ip link set lo up && build/quorvex_bench --server-replay'
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "net/server.h"
#include "tests/harness/server_harness.h"

namespace {

const int PLUNDERERS = 29;
const int WAIT_MS = 600000;
const int64_t REPLY_GOAL_MS = 5000;
const int64_t LONG_REPLY_GOAL_MS = 60000;
const int64_t FOLLOWING_GOAL_MS = 3000;
// Above it a reply is a long one, with the longer goal, and only the reader at the
// client's pace is timed (a fast reader's figure is reported all the same).
const int LONG_REPLY_STARS = 50000;

struct Reader {
    const char* what;
    size_t paceBytes;
    int paceMs;
};

// One joiner's figures; false when it was dropped or a line did not come.
bool timeJoiner(JoinedClient& speaker, const Reader& reader, int kept, int round, bool& metGoal)
{
    JoinedClient joiner;
    joiner.client.setReadPace(reader.paceBytes, reader.paceMs);
    if (!joiner.join())
        return false;
    const std::string talk = "TALK " + std::to_string(speaker.id) + " welcome " + std::to_string(round);
    const std::string plunder = "PLUN " + std::to_string(70000000 + round);
    const std::string ship = "SHIP " + std::to_string(speaker.id) + " " + shipPayload(round);
    if (!speaker.client.sendText("TALK welcome " + std::to_string(round) + "\n" + plunder + "\nSHIP " +
                                 shipPayload(round) + "\n"))
        return false;
    const int64_t sentAt = nowMs();
    // The kept stars and the speaker's.
    const size_t stars = static_cast<size_t>(kept) + 1;
    StarCounter counter;
    const bool came = pumpUntil(
        [&] {
            if (joiner.client.closedByPeer())
                return true;
            if (counter.count(joiner.client) < stars)
                return false;
            const ReceivedJoinReply reply = receivedJoinReply(joiner.client);
            return reply.indexAfter(talk) >= 0 && reply.indexAfter(ship) >= 0;
        },
        WAIT_MS);
    const ReceivedJoinReply reply = receivedJoinReply(joiner.client);
    if (!came || joiner.client.closedByPeer()) {
        std::printf("  %-34s dropped or incomplete: %zu stars, %zu PLAY lines\n", reader.what, reply.stars.size(),
                    reply.plays.size());
        metGoal = false;
        return false;
    }
    int64_t following = 0;
    for (const std::string& line : {talk, ship})
        following = std::max(following, reply.afterTimes[static_cast<size_t>(reply.indexAfter(line))]);
    const int64_t replyMs = reply.lastStarAt - joiner.joinSentAt;
    const int64_t followingMs = following - sentAt;
    const bool timed = kept < LONG_REPLY_STARS || reader.paceBytes > 0;
    const int64_t goal = kept < LONG_REPLY_STARS ? REPLY_GOAL_MS : LONG_REPLY_GOAL_MS;
    const bool met = replyMs <= goal && followingMs <= FOLLOWING_GOAL_MS;
    if (timed)
        metGoal = metGoal && met;
    std::printf("  %-34s %6zu stars, %2zu PLAY lines: whole reply %6lld ms after its JOIN, the relayed lines "
                "%5lld ms after they were sent%s\n",
                reader.what, reply.stars.size(), reply.plays.size(), static_cast<long long>(replyMs),
                static_cast<long long>(followingMs), !timed ? "" : met ? "  (goal met)" : "  (GOAL MISSED)");
    std::fflush(stdout);
    joiner.client.sendLine("PART");
    return true;
}

}  // namespace

int runServerReplayScenario(int argc, char** argv)
{
    std::vector<int> kepts;
    for (int i = 1; i < argc; ++i)
        kepts.push_back(std::atoi(argv[i]));
    if (kepts.empty())
        kepts = {10000, 100000};
    ServerSettings settings;
    settings.arguments = {"--plunders-per-captain", "0"};
    ServerProcess server(settings);
    if (!server.started()) {
        std::fprintf(stderr, "the server did not start (run in a network namespace of its own)\n");
        return 1;
    }
    std::vector<std::unique_ptr<JoinedClient>> plunderers;
    std::vector<TestClient*> senders;
    for (int i = 0; i < PLUNDERERS; ++i) {
        plunderers.emplace_back(new JoinedClient);
        if (!plunderers.back()->join())
            return 1;
        // They hear every plunder of the others: nothing of it is kept.
        plunderers.back()->client.setLineHandler([](const std::string&, int64_t) {});
        senders.push_back(&plunderers.back()->client);
    }
    JoinedClient listener, speaker;
    if (!listener.join() || !speaker.join())
        return 1;
    speaker.client.setLineHandler([](const std::string&, int64_t) {});
    const Reader readers[] = {{"a fast reader", 0, 0}, {"a reader at the client's pace", 1024, 30}};
    int kept = 0, round = 0;
    bool metGoal = true;
    const int readerCount = static_cast<int>(sizeof(readers) / sizeof(readers[0]));
    for (int target : kepts) {
        // Room in the game's bound for the speaker's plunders after each join.
        target = std::min(target, static_cast<int>(PLUNDER_GAME_MAX_STARS) - readerCount);
        if (target > kept) {
            const int64_t start = nowMs();
            if (!plunderStars(senders, listener.client, 10000000 + kept, target - kept, WAIT_MS))
                return 1;
            std::printf("%d plunders kept (%d relayed in %lld ms)\n", target, target - kept,
                        static_cast<long long>(nowMs() - start));
            kept = target;
        }
        for (const Reader& reader : readers) {
            listener.client.skipAll();
            if (!timeJoiner(speaker, reader, kept, round, metGoal))
                return 1;
            // The speaker's plunder is the game's too.
            ++kept;
            ++round;
            pumpUntil([&] { return listener.client.countUnread("PART ") > 0; }, WAIT_MS);
        }
    }
    std::printf("goals %s\n", metGoal ? "met" : "MISSED");
    return metGoal ? 0 : 1;
}
