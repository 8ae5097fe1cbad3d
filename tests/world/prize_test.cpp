/*
 * Tests the prize state: choosing a prize star from the generated stars, writing and reading the
 * one-line game setup, and copying a read setup into the prize. Each test starts from a freshly
 * generated galaxy and a reset navigator. The fixture generates the galaxy again afterwards,
 * because tests overwrite global prize state and the seed. The setup text has ten fields separated
 * by single blanks: the prize id, the two coordinates, then the seven sector path digits.
 * readGameSetup must refuse every other form and leave its output untouched when it does.
 */
#include <gtest/gtest.h>

#include <string>

#include "world/galaxy.h"
#include "world/navigation.h"
#include "world/prize.h"
#include "world/util/random.h"

namespace {

// Read before main runs, before any test could have started a game.
const bool g_foundBeforeAnyGame = isPrizeFound();

// Fixture shared by every prize test; SetUp and TearDown both call Galaxy::generate so no test
// sees another's prize or star store.
class PrizeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Galaxy::generate();
        Navigator::reset();
    }
    void TearDown() override { Galaxy::generate(); }
};

// Fills slots from index 0 in the order listed; slots past the listed digits keep what a default
// SectorPath holds.
SectorPath makePath(std::initializer_list<int32_t> digits)
{
    SectorPath path;
    int i = 0;
    for (int32_t d : digits)
        path[i++] = d;
    return path;
}

// Splits on single blanks only and keeps empty fields, so stray blanks change the field count: "a
// b" gives "a", "" and "b", and a trailing blank adds a final empty string.
std::vector<std::string> words(const std::string& text)
{
    std::vector<std::string> result;
    std::size_t start = 0;
    for (;;) {
        const std::size_t blank = text.find(' ', start);
        result.push_back(text.substr(start, blank == std::string::npos ? std::string::npos : blank - start));
        if (blank == std::string::npos)
            return result;
        start = blank + 1;
    }
}

TEST_F(PrizeTest, NoPrizeBeforeTheFirstGame)
{
    // The flag was captured during static initialization, so this checks that the found flag
    // starts out true.
    EXPECT_TRUE(g_foundBeforeAnyGame);
    // While there is no prize (id -1), the empty artifact is not the prize.
    g_prizeArtifact = Artifact(-1);
    EXPECT_FALSE(isPrize(Artifact(-1)));
    EXPECT_FALSE(isPrize(noArtifact()));
    EXPECT_FALSE(isPrize(Artifact(0)));
}

TEST_F(PrizeTest, ChoosePrizePicksAnArtifactStar)
{
    // Thirty different seeds; for each, the chosen star must hold an artifact whose id is a
    // multiple of 9 and equal to the prize artifact's id.
    for (int32_t seed = 1; seed <= 30; ++seed) {
        g_randomSeed = seed * 31337;
        setPrizeFound(true);
        choosePrize();
        // choosePrize must clear the found flag, which was set just before.
        EXPECT_FALSE(isPrizeFound());
        const Star star = getPrizeStar();
        ASSERT_FALSE(star.isNull());
        EXPECT_TRUE(star.hasArtifact());
        EXPECT_EQ(star.id() % 9, 0);
        EXPECT_EQ(getPrizeArtifact().id(), star.id());
        EXPECT_TRUE(isPrize(star.artifact()));
        // A different multiple of 9 is still not the prize, so isPrize does not accept just any
        // artifact star.
        EXPECT_FALSE(isPrize(Artifact(star.id() + 9)));
        EXPECT_FALSE(isPrize(Artifact(-1)));
        for (int i = 0; i < SECTOR_PATH_DEPTH; ++i)
            EXPECT_TRUE(getPrizeSectorPath()[i] >= 1 && getPrizeSectorPath()[i] <= 9);
        // Choosing a prize must leave the store at its 5000 stars.
        EXPECT_EQ(g_stars.size(), 5000u);
    }
    // Clearing the flag by hand must also take effect.
    setPrizeFound(false);
    EXPECT_FALSE(isPrizeFound());
}

TEST_F(PrizeTest, GameSetupTextNumberForms)
{
    // Coordinates are written with six significant digits: -12345.678 becomes -12345.7.
    EXPECT_EQ(writeGameSetup(140625, Vec2(-12345.678f, 2500.5f), makePath({7, 3, 9, 1, 5, 5, 2})),
              "140625 -12345.7 2500.5 7 3 9 1 5 5 2");
    struct Case {
        float coordinate;
        const char* written;
    };
    // No trailing zeros, and exponent form for small values: 1234.5678 gives 1234.57, 123456.7
    // rounds to 123457, 0.00003 gives 3e-05 and -49999.99 gives -50000.
    const Case cases[] = {
        {0.00003f, "3e-05"}, {-7.25f, "-7.25"}, {50000.0f, "50000"}, {123456.7f, "123457"},
        {0.0f, "0"},         {1234.5678f, "1234.57"}, {-49999.99f, "-50000"},
    };
    for (const Case& c : cases) {
        const std::vector<std::string> fields =
            words(writeGameSetup(9, Vec2(c.coordinate, c.coordinate), makePath({5, 5, 5, 5, 5, 5, 5})));
        // Ten fields: the id, x, y and seven digits. x and y are equal here, so fields 1 and 2
        // must both show the same form.
        ASSERT_EQ(fields.size(), 10u);
        EXPECT_EQ(fields[1], c.written);
        EXPECT_EQ(fields[2], c.written);
    }
}

TEST_F(PrizeTest, CreateGameSetupDescribesTheNewPrize)
{
    g_randomSeed = 2718281;
    SectorPath deep = makePath({1, 2, 3, 4, 5, 6, 7});
    // A path is followed before the setup is made; afterwards the store must still hold 5000 stars
    // and the text must describe the current prize.
    Galaxy::followSectorPath(SectorPath(), deep, 7);
    createGameSetup();
    const std::string text = getGameSetup();
    EXPECT_EQ(text, g_gameSetup);
    EXPECT_EQ(g_stars.size(), 5000u);
    EXPECT_FALSE(isPrizeFound());
    ASSERT_FALSE(text.empty());
    // One line with no trailing blank, which is the only form readGameSetup accepts.
    EXPECT_NE(text.back(), ' ');
    EXPECT_EQ(text.find('\n'), std::string::npos);
    EXPECT_EQ(text, writeGameSetup(getPrizeStar().id(), getPrizeStar().position(), getPrizeSectorPath()));

    GameSetup setup;
    // On failure the streamed text is printed with the message.
    ASSERT_TRUE(readGameSetup(text, setup)) << text;
    EXPECT_EQ(setup.prizeId, getPrizeArtifact().id());
    EXPECT_TRUE(setup.prizeSectorPath == getPrizeSectorPath());
    // Six significant digits: within 0.1 ly of the true place.
    EXPECT_NEAR(setup.prizePosition.x, getPrizeStar().position().x, 0.1);
    EXPECT_NEAR(setup.prizePosition.y, getPrizeStar().position().y, 0.1);
}

// The texts written by writeGameSetup and similar texts, including ids at both ends and
// coordinates of plus and minus 50000.
TEST_F(PrizeTest, ReadGameSetupAcceptsWellFormedTexts)
{
    struct Case {
        const char* text;
        int32_t id;
        float x;
        float y;
    };
    const Case cases[] = {
        {"140625 -12345.7 2500.5 7 3 9 1 5 5 2", 140625, -12345.7f, 2500.5f},
        {"0 3e-05 -7.25 1 1 1 1 1 1 1", 0, 3e-05f, -7.25f},
        {"78124995 50000 -50000 9 9 9 9 9 9 9", 78124995, 50000.0f, -50000.0f},
    };
    for (const Case& c : cases) {
        GameSetup setup;
        ASSERT_TRUE(readGameSetup(c.text, setup)) << c.text;
        EXPECT_EQ(setup.prizeId, c.id);
        EXPECT_EQ(setup.prizePosition, Vec2(c.x, c.y));
    }
    GameSetup setup;
    // Fields 1 and 2 are coordinates, so the path is read from the last seven fields.
    ASSERT_TRUE(readGameSetup("9 1 2 7 3 9 1 5 5 2", setup));
    EXPECT_TRUE(setup.prizeSectorPath == makePath({7, 3, 9, 1, 5, 5, 2}));
}

TEST_F(PrizeTest, ReadGameSetupRefusesEverythingElse)
{
    // The last field becomes 301 ones, which is not a single digit; this text is checked for
    // refusal only, with no log or output checks.
    const std::string longText = "9 1 2 1 1 1 1 1 1 1" + std::string(300, '1');
    const char* refused[] = {
        "",
        "9 1 2 1 1 1 1 1 1",            // nine fields
        "9 1 2 1 1 1 1 1 1 1 1",        // eleven
        " 9 1 2 1 1 1 1 1 1 1",         // leading blank
        "9 1 2 1 1 1 1 1 1 1 ",         // trailing blank
        "9 1 2 1 1  1 1 1 1 1",         // doubled blank
        "9 1 2 1 1 1 1 1 1 1\n",        // line end
        "-9 1 2 1 1 1 1 1 1 1",         // negative id
        "10 1 2 1 1 1 1 1 1 1",         // no artifact star
        "78125004 1 2 1 1 1 1 1 1 1",   // divisible by 9, beyond the last id
        "9x 1 2 1 1 1 1 1 1 1",
        "99999999999999999999 1 2 1 1 1 1 1 1 1",
        "9 nan 2 1 1 1 1 1 1 1",
        "9 1 inf 1 1 1 1 1 1 1",
        "9 1e39 2 1 1 1 1 1 1 1",       // no finite float
        "9 0x10 2 1 1 1 1 1 1 1",
        "9 1,5 2 1 1 1 1 1 1 1",
        "9 1.5.2 2 1 1 1 1 1 1 1",
        "9 1 2 0 1 1 1 1 1 1",          // digit 0
        "9 1 2 1 1 1 1 1 1 10",
        "9 1 2 1 1 1 a 1 1 1",
        "9 1 2 1 1 1 1.0 1 1 1",
        "9\t1 2 1 1 1 1 1 1 1",
    };
    for (const char* text : refused) {
        GameSetup setup;
        // Sentinel values preset in setup prove that a refusal writes nothing into it.
        setup.prizeId = 4242;
        setup.prizePosition = Vec2(1.0f, 2.0f);
        setup.prizeSectorPath = makePath({3, 3, 3, 3, 3, 3, 3});
        // Stdout is captured so each refusal can be checked for its "Refused game setup" line.
        testing::internal::CaptureStdout();
        const bool accepted = readGameSetup(text, setup);
        const std::string log = testing::internal::GetCapturedStdout();
        EXPECT_FALSE(accepted) << '"' << text << '"';
        EXPECT_NE(log.find("Refused game setup"), std::string::npos) << '"' << text << '"';
        EXPECT_EQ(setup.prizeId, 4242);
        EXPECT_EQ(setup.prizePosition, Vec2(1.0f, 2.0f));
        EXPECT_TRUE(setup.prizeSectorPath == makePath({3, 3, 3, 3, 3, 3, 3}));
    }
    GameSetup setup;
    EXPECT_FALSE(readGameSetup(longText, setup));
}

TEST_F(PrizeTest, SetPrizeFromSetup)
{
    // Starting from store entry 9 shows which fields setPrizeFromSetup replaces: id, artifact,
    // position and path change, while the spectral class is kept.
    g_prizeStar = g_stars[9];
    setPrizeFound(true);
    GameSetup setup;
    // 1233 is a multiple of 9, so the text passes the artifact-star check.
    ASSERT_TRUE(readGameSetup("1233 10.5 -20.25 1 2 3 4 5 6 7", setup));
    setPrizeFromSetup(setup);
    EXPECT_EQ(getPrizeArtifact().id(), 1233);
    EXPECT_EQ(getPrizeStar().id(), 1233);
    EXPECT_EQ(getPrizeStar().position(), Vec2(10.5f, -20.25f));
    EXPECT_EQ(getPrizeStar().spectralClass(), g_stars[9].spectralClass());  // other fields kept
    EXPECT_TRUE(getPrizeSectorPath() == makePath({1, 2, 3, 4, 5, 6, 7}));
    EXPECT_TRUE(isPrize(Artifact(1233)));
    EXPECT_TRUE(isPrizeFound());  // the flag is the caller's
}

}  // namespace
