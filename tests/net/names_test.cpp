/*
 * Checks the fixed captain name list and the global free-name pool that hands names out and takes
 * them back.
 */
#include "net/names.h"

#include <gtest/gtest.h>

#include <set>

#include "world/util/random.h"

namespace {

class NamePool : public ::testing::Test {
protected:
    // g_freeCaptainNames is global, so each test starts and ends with it empty.
    void SetUp() override
    {
        // The seed is saved because a test sets g_randomSeed itself; restoring it keeps later
        // tests on the seed they expect.
        m_savedSeed = g_randomSeed;
        g_freeCaptainNames.clear();
    }
    void TearDown() override
    {
        g_freeCaptainNames.clear();
        g_randomSeed = m_savedSeed;
    }

    int32_t m_savedSeed = 0;
};

}  // namespace

TEST(CaptainNames, AreDistinctPrintableAndFiveHoldABlank)
{
    std::set<std::string> seen;
    int withBlank = 0;
    for (const char* name : CAPTAIN_NAMES) {
        std::string text(name);
        EXPECT_GE(text.size(), 3u) << text;
        EXPECT_LE(text.size(), 12u) << text;
        for (char c : text)
            EXPECT_TRUE(c >= 32 && c < 127) << text;
        if (text.find(' ') != std::string::npos)
            ++withBlank;
        EXPECT_TRUE(seen.insert(text).second) << "twice: " << text;
    }
    EXPECT_EQ(withBlank, 5);
}

TEST_F(NamePool, HandsOutEveryNameOnceThenNone)
{
    CaptainNamePool pool;
    // Constructing the pool fills it with the whole list, first name at the front.
    ASSERT_EQ(g_freeCaptainNames.size(), 137u);
    EXPECT_EQ(g_freeCaptainNames.front(), CAPTAIN_NAMES[0]);
    std::set<std::string> taken;
    for (int i = 0; i < CAPTAIN_NAME_COUNT; ++i) {
        std::string name = takeCaptainName();
        EXPECT_TRUE(taken.insert(name).second) << name;
        EXPECT_EQ(g_freeCaptainNames.size(), static_cast<size_t>(CAPTAIN_NAME_COUNT - 1 - i));
    }
    // An empty pool gives an empty string.
    EXPECT_EQ(takeCaptainName(), "");
    EXPECT_TRUE(g_freeCaptainNames.empty());
}

TEST_F(NamePool, GivesBackAtTheEndAndTheLastFreeNameAlwaysComesOut)
{
    releaseCaptainName("Nyberg");
    // An empty name adds nothing, so the pool still holds only "Nyberg".
    releaseCaptainName("");
    ASSERT_EQ(g_freeCaptainNames, (std::vector<std::string>{"Nyberg"}));
    // With one free name, every seed, including one near the int32 maximum, must pick it.
    for (int32_t seed : {1, 12345, 2147483000}) {
        g_randomSeed = seed;
        EXPECT_EQ(takeCaptainName(), "Nyberg");
        releaseCaptainName("Nyberg");
    }
    CaptainNamePool pool;
    // Construction keeps the already free name at the front and adds the list after it: 1 + 137 =
    // 138.
    EXPECT_EQ(g_freeCaptainNames.size(), 138u);
    EXPECT_EQ(g_freeCaptainNames.front(), "Nyberg");
    releaseCaptainName("Le Grand");
    EXPECT_EQ(g_freeCaptainNames.back(), "Le Grand");
}
