// Hostile peers against the real server: garbage, oversized lines, repeated joins and
// floods. Afterwards the server runs, the honest clients are still connected, have
// lost nothing and seen nothing of the garbage, the server's memory is bounded and its
// log is still made of printable records.
#include <cstdlib>
#include <random>
#include <sstream>

#include <gtest/gtest.h>

#include "net/scrambler.h"
#include "tests/harness/server_harness.h"
#include "tests/support/log_record.h"

namespace {

const int WAIT_MS = 5000;
// The honest pair's pace: a line every quarter second between them, each speaker's
// well within the server's chat rate.
const int HONEST_CHAT_INTERVAL_MS = 250;
// Resident memory the server may gain over a hostile run.
const long RSS_GROWTH_LIMIT_KB = 32 * 1024;

bool sawEver(const TestClient& client, const std::string& prefix)
{
    for (const std::string& seen : client.lines()) {
        if (seen.compare(0, prefix.size(), prefix) == 0)
            return true;
    }
    return false;
}

// Two honest players who chat in turns while something else goes on; each must
// receive every chat line of both, in order, and nothing else that is not chat.
struct HonestPair {
    JoinedClient a, b;
    int sent = 0;
    int64_t lastSent = 0;

    bool join() { return a.join() && b.join() && a.client.waitFor("JOIN ", WAIT_MS).size() > 0; }

    // The next line once its time has come, waiting for it.
    void chat()
    {
        pumpUntil([this] { return nowMs() - lastSent >= HONEST_CHAT_INTERVAL_MS; }, HONEST_CHAT_INTERVAL_MS + 1000);
        chatIfDue();
    }

    // The next line if its time has come.
    void chatIfDue()
    {
        if (nowMs() - lastSent < HONEST_CHAT_INTERVAL_MS)
            return;
        JoinedClient& speaker = sent % 2 == 0 ? a : b;
        ASSERT_TRUE(speaker.client.sendLine("TALK line " + std::to_string(sent)));
        ++sent;
        lastSent = nowMs();
    }

    bool isHonestChat(const std::string& line) const
    {
        for (int id : {a.id, b.id}) {
            std::string prefix = "TALK " + std::to_string(id) + " line ";
            if (line.compare(0, prefix.size(), prefix) == 0)
                return true;
        }
        return false;
    }

    // Every chat line has come back to both, in order, and nothing else arrived but
    // "PONG" and lines with the allowed prefixes.
    void expectComplete(const std::vector<std::string>& allowedPrefixes = {})
    {
        for (JoinedClient* c : {&a, &b}) {
            std::vector<std::string> expected;
            for (int i = 0; i < sent; ++i)
                expected.push_back("TALK " + std::to_string(i % 2 == 0 ? a.id : b.id) + " line " +
                                   std::to_string(i));
            std::vector<std::string> chat;
            std::vector<std::string> unexpected;
            bool complete = pumpUntil(
                [&] {
                    chat.clear();
                    unexpected.clear();
                    for (size_t i = c->client.lines().size() - c->client.unread(); i < c->client.lines().size(); ++i) {
                        const std::string& line = c->client.lines()[i];
                        if (isHonestChat(line)) {
                            chat.push_back(line);
                            continue;
                        }
                        bool allowed = line == "PONG";
                        for (const std::string& prefix : allowedPrefixes)
                            allowed = allowed || line.compare(0, prefix.size(), prefix) == 0;
                        if (!allowed)
                            unexpected.push_back(line.substr(0, 80));
                    }
                    return chat.size() >= expected.size();
                },
                10000);
            EXPECT_TRUE(unexpected.empty()) << "unexpected line: " << unexpected.front();
            EXPECT_TRUE(complete);
            // Lines of one speaker keep their order; the two speakers' lines handled in
            // one pass may come either way round.
            for (int id : {a.id, b.id}) {
                std::string prefix = "TALK " + std::to_string(id) + " ";
                std::vector<std::string> got, want;
                for (const std::string& line : chat)
                    if (line.compare(0, prefix.size(), prefix) == 0)
                        got.push_back(line);
                for (const std::string& line : expected)
                    if (line.compare(0, prefix.size(), prefix) == 0)
                        want.push_back(line);
                EXPECT_EQ(got, want);
            }
            EXPECT_FALSE(c->client.closedByPeer());
        }
    }
};

}  // namespace

TEST(ServerHostile, RandomBytesFromOnePeerLeaveTheOthersChatIntact)
{
    ServerProcess server;
    ASSERT_TRUE(server.started());
    HonestPair honest;
    ASSERT_TRUE(honest.join());
    honest.a.client.skipAll();
    honest.b.client.skipAll();
    long rssBefore = server.statusValue("VmRSS");

    TestClient garbage;
    ASSERT_TRUE(garbage.connect());
    std::mt19937 random(2009);
    size_t sent = 0;
    int64_t end = nowMs() + 3000;
    while (nowMs() < end) {
        std::string bytes(4096, '\0');
        for (char& c : bytes)
            c = static_cast<char>(random() & 0xff);
        sent += garbage.sendRawNow(bytes);
        honest.chatIfDue();
        pumpClients(40);
    }
    honest.expectComplete();
    EXPECT_GT(sent, 16u * 1024);
    EXPECT_TRUE(server.running());
    EXPECT_LT(server.statusValue("VmRSS") - rssBefore, RSS_GROWTH_LIMIT_KB);
    // Whatever the garbage held, every record of the log is one printable line.
    std::istringstream log(server.log());
    size_t records = 0;
    for (std::string record; std::getline(log, record); ++records)
        ASSERT_TRUE(testsupport::isPrintableLogRecord(record)) << record;
    EXPECT_GT(records, 100u);
}

TEST(ServerHostile, OverlongLinesAreDroppedAndChatIsCut)
{
    ServerProcess server;
    ASSERT_TRUE(server.started());
    HonestPair honest;
    ASSERT_TRUE(honest.join());
    TestClient& a = honest.a.client;
    TestClient& b = honest.b.client;
    a.skipAll();
    b.skipAll();

    // A chat text is cut to 120 characters, for everyone.
    std::string text;
    for (int i = 0; text.size() < 595; ++i)
        text += static_cast<char>('a' + i % 26);
    ASSERT_TRUE(a.sendLine("TALK " + text));
    EXPECT_EQ(b.waitFor("TALK", WAIT_MS), "TALK 0 " + text.substr(0, 120));
    EXPECT_EQ(a.waitFor("TALK", WAIT_MS), "TALK 0 " + text.substr(0, 120));

    // A relayed line of 511 bytes fits one chunk and goes out; one of 512 is dropped,
    // as are a 600-byte ship and plunder, and a line too long to be received at all.
    // (The ship that fits has arrived before the next: a newer one would replace it.)
    std::string fits(511 - 7, '1');
    ASSERT_TRUE(a.sendLine("SHIP " + fits));
    EXPECT_EQ(b.waitFor("SHIP", WAIT_MS), "SHIP 0 " + fits);
    ASSERT_TRUE(a.sendLine("SHIP " + fits + "2"));
    ASSERT_TRUE(a.sendLine("SHIP " + std::string(595, '3')));
    ASSERT_TRUE(a.sendLine("PLUN " + std::string(595, '4')));
    ASSERT_TRUE(a.sendLine("TALK " + std::string(1500, '5')));
    ASSERT_TRUE(a.sendLine("SHIP " + shipPayload(1)));
    EXPECT_EQ(b.nextLine(WAIT_MS), "SHIP 0 " + shipPayload(1));
    EXPECT_EQ(server.logLinesWith(">> DROP SHIP line of ").size(), 2u);
    EXPECT_EQ(server.logLinesWith(">> DROP PLUN payload that is not one star id").size(), 1u);

    // Nothing of the plunder was kept; both players are still there.
    JoinedClient c;
    ASSERT_TRUE(c.join());
    EXPECT_EQ(c.client.nextLine(WAIT_MS).compare(0, 5, "PLAY "), 0);
    EXPECT_EQ(c.client.nextLine(WAIT_MS).compare(0, 5, "PLAY "), 0);
    honest.sent = 0;
    a.skipAll();
    b.skipAll();
    for (int i = 0; i < 4; ++i)
        honest.chat();
    honest.expectComplete({"JOIN "});
    EXPECT_FALSE(sawEver(b, "TALK 0 555"));
}

TEST(ServerHostile, RepeatedJoinsTakeOneNameAndReachOthersOnce)
{
    ServerProcess server;
    ASSERT_TRUE(server.started());
    JoinedClient honest;
    ASSERT_TRUE(honest.join());
    TestClient joiner;
    ASSERT_TRUE(joiner.connect());
    std::string joins;
    for (int i = 0; i < 150; ++i)
        joins += "JOIN 329\n";
    ASSERT_TRUE(joiner.sendText(joins));
    // Drop lines are rate-limited: those beyond a handful a second are counted in the
    // summary lines.
    const auto dropsLogged = [&] {
        size_t drops = server.logLinesWith("JOIN from a connection that has already joined").size();
        for (const std::string& line : server.logLinesWith(" more received lines dropped in the last second")) {
            const size_t at = line.find(" more received");
            const size_t blank = at == 0 ? std::string::npos : line.rfind(' ', at - 1);
            drops += static_cast<size_t>(std::atol(line.substr(blank == std::string::npos ? 0 : blank + 1).c_str()));
        }
        return drops;
    };
    ASSERT_TRUE(pumpUntil([&] { return dropsLogged() >= 149; }, 15000)) << dropsLogged();
    ASSERT_TRUE(joiner.sendLine("TALK done"));
    ASSERT_TRUE(joiner.waitFor("TALK 1 done", WAIT_MS).size() > 0);
    size_t idens = 0;
    for (const std::string& line : joiner.lines())
        idens += line.compare(0, 5, "IDEN ") == 0;
    EXPECT_EQ(idens, 1u);
    ASSERT_TRUE(honest.client.waitFor("TALK 1 done", WAIT_MS).size() > 0);
    size_t joinsSeen = 0;
    for (const std::string& line : honest.client.lines())
        joinsSeen += line.compare(0, 5, "JOIN ") == 0;
    EXPECT_EQ(joinsSeen, 1u);

    // The pool still has names for newcomers.
    JoinedClient late;
    ASSERT_TRUE(late.join());
    EXPECT_FALSE(late.name.empty());
    EXPECT_TRUE(server.running());
}

TEST(ServerHostile, FloodsOfPingTalkAndJoinLeaveHonestPlayersServed)
{
    ServerProcess server;
    ASSERT_TRUE(server.started());
    HonestPair honest;
    ASSERT_TRUE(honest.join());
    honest.a.client.skipAll();
    honest.b.client.skipAll();
    long rssBefore = server.statusValue("VmRSS");

    struct Flood {
        const char* name;
        std::string line;
    };
    const Flood floods[] = {
        {"ping", "PING\n"},
        {"talk", "TALK " + std::string(110, 'f') + "\n"},
        {"join", "JOIN 329\n"},
    };
    for (const Flood& flood : floods) {
        SCOPED_TRACE(flood.name);
        TestClient flooder;
        ASSERT_TRUE(flooder.connect());
        std::string burst;
        while (burst.size() < 16 * 1024)
            burst += flood.line;
        // Whole lines scramble the same wherever they stand, so one scrambled burst can
        // be sent again and again, and a partial send resumes where it stopped.
        const std::string bytes = scrambleText(burst);
        size_t offset = 0;
        size_t sent = 0;
        int64_t end = nowMs() + 2500;
        while (nowMs() < end && server.running()) {
            // The flooder never reads; it sends as fast as the socket takes it.
            for (int i = 0; i < 16; ++i) {
                size_t n = flooder.sendRawNow(bytes.substr(offset));
                sent += n;
                offset = (offset + n) % bytes.size();
            }
            honest.chatIfDue();
            pumpClients(20);
        }
        EXPECT_GT(sent, 0u);
        honest.expectComplete({"TALK ", "JOIN "});
        EXPECT_TRUE(server.running());
        EXPECT_LT(server.statusValue("VmRSS") - rssBefore, RSS_GROWTH_LIMIT_KB);
        flooder.close();
        honest.a.client.skipAll();
        honest.b.client.skipAll();
        honest.sent = 0;
    }
    EXPECT_EQ(server.logLinesWith("<< IDEN ").size(), 3u);
}
