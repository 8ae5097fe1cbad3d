// Applying the server's game setup: the new game it starts, what it leaves alone, and
// the texts it refuses without changing anything.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "client/game_setup.h"
#include "client/input.h"
#include "client/panels/info_panel.h"
#include "client/screens/alien_dialog.h"
#include "client/screens/main_menu.h"
#include "net/client.h"
#include "net/connection.h"
#include "net/wire.h"
#include "tests/support/log_capture.h"
#include "tests/support/messages.h"
#include "tests/support/sdl_events.h"
#include "tests/support/world_reset.h"
#include "world/cargo.h"
#include "world/clues.h"
#include "world/galaxy.h"
#include "world/message_log.h"
#include "world/player.h"
#include "world/players.h"
#include "world/prize.h"
#include "world/util/clock.h"

namespace {

using namespace testsupport;

// A real artifact star (its id divisible by 9) with a made-up position.
const char* const SETUP = "1233 10.5 -20.25 1 2 3 4 5 6 7";

// Mid-game, in a network game: a clue, cargo, a spent tank, a name, another ship,
// shown and pending log lines, an open trade, a prize of the last game.
class GameSetupTest : public WorldTest {
protected:
    void SetUp() override
    {
        WorldTest::SetUp();
        m_clock.set(100000);
        setLocalPlayer(&m_local);
        placeLocalPlayerAtStart();
        resetClock();
        m_clock.advance(65000);
        choosePrize();
        m_oldPrize = getPrizeArtifact();
        setPrizeFound(true);
        addToCargo(Artifact(9));
        addInformation(Information(CLUE_NOT_WITHIN, Vec2(1.0f, 2.0f), 300.0f, 0.0f));
        m_plundered = g_stars[3];
        Galaxy::plunderStar(m_plundered);
        m_local.setFuel(2.0f);
        m_local.addCash(55.0f);
        m_local.raiseLevel(UPGRADE_SPEED);
        m_local.setName("Captain Vess");
        remotePlayer(4).setName("Orin");
        remotePlayer(4).setPosition(Vec2(7.0f, 8.0f));
        MainMenu::setGameMode(GAME_MODE_NETWORK);
        MainMenu::leaveTitleScreen();
        MainMenu::handleInput(InputState(keyDownEvent(SDLK_DOWN)));
        MessageLog::addPlainMessage("an old line");
        MessageLog::promotePendingMessage();
        MessageLog::addPlainMessage("a pending line");
        m_local.setTrading(true);
        AlienDialog::handleInput(InputState(keyDownEvent(SDLK_RETURN, KMOD_NONE, 13)));
        InfoPanel::update();
        adoptServerConnection(Connection());
        m_connection = serverConnection();
    }

    FakeClock m_clock;
    Player m_local;
    Star m_plundered;
    Artifact m_oldPrize;
    Connection* m_connection = nullptr;
};

TEST_F(GameSetupTest, ASetupStartsAFreshGameAtANewStartStarWithTheServersPrize)
{
    ASSERT_TRUE(applyGameSetup(SETUP));

    // The prize, from the text.
    EXPECT_EQ(getPrizeArtifact().id(), 1233);
    EXPECT_EQ(getPrizeStar().id(), 1233);
    EXPECT_FLOAT_EQ(getPrizeStar().position().x, 10.5f);
    EXPECT_FLOAT_EQ(getPrizeStar().position().y, -20.25f);
    for (int i = 0; i < SECTOR_PATH_DEPTH; ++i)
        EXPECT_EQ(getPrizeSectorPath()[i], i + 1);
    EXPECT_FALSE(isPrizeFound());

    // A new game's ship, hold, clues, galaxy and clock.
    EXPECT_TRUE(getCargo().empty());
    EXPECT_TRUE(copyInformationList().empty());
    EXPECT_TRUE(g_plunderedIds.empty());
    EXPECT_FLOAT_EQ(m_local.fuel(), m_local.tankCapacity());
    EXPECT_FLOAT_EQ(m_local.cash(), START_CASH);
    EXPECT_EQ(m_local.level(UPGRADE_SPEED), 1);
    EXPECT_FALSE(m_local.destination().isNull());
    EXPECT_EQ(m_local.position(), m_local.destination().position());
    EXPECT_EQ(getPlaySeconds(), 0);
    EXPECT_TRUE(Navigator::cluesChanged());
    // The whole galaxy in view, not the stars the start star's pick descended through.
    EXPECT_GT(Galaxy::visibleStars().size(), 4000u);

    // The trade is over; the client's parts are reset.
    EXPECT_FALSE(m_local.isTrading());
    EXPECT_EQ(AlienDialog::state(), DIALOG_HAIL);
    EXPECT_TRUE(InfoPanel::isDirty());
    EXPECT_EQ(MainMenu::selectedItem(), 0);

    // The server hears where the ship now is.
    ASSERT_EQ(serverConnection(), m_connection);
    EXPECT_EQ(m_connection->outBuffer().compare(0, 5, "SHIP "), 0) << m_connection->outBuffer();

    // What belongs to the session stays: the captain, the other ships, the log's
    // lines (the announcement follows them), the game mode, the connection.
    EXPECT_EQ(m_local.name(), "Captain Vess");
    ASSERT_EQ(remotePlayers().size(), 1u);
    EXPECT_EQ(remotePlayers().at(4).name(), "Orin");
    EXPECT_EQ(remotePlayers().at(4).position(), Vec2(7.0f, 8.0f));
    EXPECT_EQ(MainMenu::gameMode(), GAME_MODE_NETWORK);
    ASSERT_EQ(MessageLog::lineCount(), 1);
    EXPECT_EQ(MessageLog::lineText(0), "an old line");
    const std::vector<LoggedMessage> messages = takeMessages();
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0].text, "a pending line");
    EXPECT_EQ(messages[1], (LoggedMessage{prizeAnnouncement(), MESSAGE_COLOUR_PLAIN}));
    EXPECT_NE(prizeAnnouncement().find("'" + Artifact(1233).name() + "'"), std::string::npos);
}

TEST_F(GameSetupTest, ASecondSetupRestartsTheGameWithItsOwnPrize)
{
    ASSERT_TRUE(applyGameSetup(SETUP));
    addToCargo(Artifact(18));
    ASSERT_TRUE(applyGameSetup("140625 -12345.7 2500.5 7 3 9 1 5 5 2"));
    EXPECT_EQ(getPrizeArtifact().id(), 140625);
    EXPECT_EQ(getPrizeSectorPath()[0], 7);
    EXPECT_TRUE(getCargo().empty());
}

TEST_F(GameSetupTest, ARefusedSetupChangesNothingAndTheLogSaysWhy)
{
    struct Case {
        const char* text;
        const char* reason;
    };
    const Case cases[] = {
        {"", "1 fields instead of 10"},
        {"1233 10.5 -20.25 1 2 3 4 5 6", "9 fields instead of 10"},
        {"1233 10.5 -20.25 1 2 3 0 5 6 7", "sector digit 4 is not one of 1..9"},
        {"1233 nan -20.25 1 2 3 4 5 6 7", "a prize coordinate is not"},
        {"1234 10.5 -20.25 1 2 3 4 5 6 7", "the prize id 1234 is no artifact star"},
    };
    const Vec2 position = m_local.position();
    const float fuel = m_local.fuel();
    for (const Case& c : cases) {
        LogCapture log;
        EXPECT_FALSE(applyGameSetup(std::string(c.text))) << c.text;
        const std::vector<std::string> refusals = log.linesWith("Refused game setup: ");
        ASSERT_EQ(refusals.size(), 1u) << c.text;
        EXPECT_NE(refusals[0].find(c.reason), std::string::npos) << refusals[0];

        EXPECT_EQ(getPrizeArtifact(), m_oldPrize) << c.text;
        EXPECT_TRUE(isPrizeFound()) << c.text;
        EXPECT_EQ(getCargo().size(), 1u) << c.text;
        EXPECT_EQ(copyInformationList().size(), 1u) << c.text;
        EXPECT_EQ(g_plunderedIds.size(), 1u) << c.text;
        EXPECT_EQ(m_local.position(), position) << c.text;
        EXPECT_FLOAT_EQ(m_local.fuel(), fuel) << c.text;
        EXPECT_TRUE(m_local.isTrading()) << c.text;
        EXPECT_EQ(AlienDialog::state(), DIALOG_OFFER) << c.text;
        EXPECT_EQ(MainMenu::selectedItem(), 1) << c.text;
        EXPECT_GE(getPlaySeconds(), 65) << c.text;
        EXPECT_EQ(m_connection->outBuffer(), "") << c.text;
    }
    const std::vector<LoggedMessage> messages = takeMessages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text, "a pending line");
}

// The set-up observer's record of what it was told; it moves the ship off its start.
struct SetupSeen {
    std::vector<GameSetupStage> stages;
    int32_t prizeId = -1;
    bool shipSentBefore = false;
};
SetupSeen g_setupSeen;
const Vec2 OBSERVER_START(100.5f, -200.25f);

void moveTheShip(GameSetupStage stage, const GameSetup* setup)
{
    g_setupSeen.stages.push_back(stage);
    g_setupSeen.prizeId = setup ? setup->prizeId : -1;
    g_setupSeen.shipSentBefore = serverConnection() && !serverConnection()->outBuffer().empty();
    localPlayer()->setPosition(OBSERVER_START);
}

TEST_F(GameSetupTest, TheSetUpObserverIsToldOnceWithTheSetupAndTheShipItMovesIsWhatTheServerHears)
{
    g_setupSeen = SetupSeen();
    setGameSetupObserver(moveTheShip);
    const bool applied = applyGameSetup(SETUP);
    // A refused text starts no game and tells nobody.
    const bool refused = applyGameSetup(std::string("1234 10.5 -20.25 1 2 3 4 5 6 7"));
    setGameSetupObserver(nullptr);
    ASSERT_TRUE(applied);
    EXPECT_FALSE(refused);

    EXPECT_EQ(g_setupSeen.stages, std::vector<GameSetupStage>{SETUP_NETWORK_GAME});
    EXPECT_EQ(g_setupSeen.prizeId, 1233);
    EXPECT_FALSE(g_setupSeen.shipSentBefore);
    const std::string ship =
        "SHIP " + formatShipCoordinate(OBSERVER_START.x) + " " + formatShipCoordinate(OBSERVER_START.y) + " ";
    EXPECT_EQ(m_connection->outBuffer().compare(0, ship.size(), ship), 0) << m_connection->outBuffer();
    EXPECT_EQ(m_local.position(), OBSERVER_START);
}

}  // namespace
