/*
 * Checks Artifact against worked ids: name code, race, rarity, prices and the built name. It also
 * checks that extreme ids stay inside the word tables, the shape and chosen rows of those tables,
 * and equality together with the cargo-changed flag. Each test builds Artifacts straight from ids.
 * Only the last test reads the shared flag, and it drains the flag with takeCargoChanged before
 * looking.
 */
#include <gtest/gtest.h>

#include "world/artifact.h"
#include "world/cargo.h"

namespace {

TEST(ArtifactTest, WorkedArtifacts)
{
    struct Case {
        int32_t id;
        int32_t nameCode;  // -1: not checked
        AlienRace race;
        int32_t rarity;
        int32_t priceToAncients;
        int32_t priceToOwnRace;
        const char* name;
    };
    // Ids 0, 9 and 18 change race while staying at rarity 0, and 27 and 54 reach rarities 1 and 2.
    // The two large ids build names from placeholder words such as I3-114, so their name codes are
    // not pinned.
    const Case cases[] = {
        {0, 0, RACE_ANCIENT, 0, 30, 30, "The Marble Sword of the Knights Templar"},
        {9, 0, RACE_INDUSTRIALIST, 0, 10, 30, "The Silver Text of the Illuminati"},
        {18, 0, RACE_FUTURIST, 0, 10, 30, "The Uranium Hypercube of the Technomages"},
        {27, 1687489, RACE_ANCIENT, 1, 120, 120, "The Bedraggled Trunk of the Apparitions"},
        {54, 481459, RACE_ANCIENT, 2, 210, 210, "The Slate Cymbals of the Sexton"},
        {140625, -1, RACE_INDUSTRIALIST, 1, 40, 120, "The Discarded Arquebus of I3-114"},
        {281250, -1, RACE_FUTURIST, 1, 40, 120, "The Functioning F2-106 of F3-84"},
    };
    for (const Case& c : cases) {
        const Artifact a(c.id);
        if (c.nameCode >= 0) {
            EXPECT_EQ(a.nameCode(), c.nameCode) << c.id;
        }
        EXPECT_EQ(a.race(), c.race) << c.id;
        EXPECT_EQ(a.rarity(), c.rarity) << c.id;
        // For Ancient rows both price columns hold one number, since a.race() is RACE_ANCIENT
        // there. Elsewhere the own race is expected to pay three times what other buyers pay: 10
        // and 30 at rarity 0, 40 and 120 at rarity 1.
        EXPECT_EQ(a.price(RACE_ANCIENT), c.priceToAncients) << c.id;
        EXPECT_EQ(a.price(a.race()), c.priceToOwnRace) << c.id;
        EXPECT_EQ(a.name(), c.name) << c.id;
    }
    // Of another race's buyers, every artifact fetches its base price.
    EXPECT_EQ(Artifact(27).price(RACE_FUTURIST), 40);
    // Rarity 2 follows the same threefold rule: 70 from another race against the 210 that id 54
    // fetches from its own.
    EXPECT_EQ(Artifact(54).price(RACE_INDUSTRIALIST), 70);
}

TEST(ArtifactTest, NegativeIdsStayInsideTheTables)
{
    // INT32_MIN is included so that negating or taking a remainder of the smallest id is covered.
    // Every negative id is expected to read as an Ancient of rarity 0 with name code 0 and an
    // empty name.
    for (int32_t id : {-1, -10, -27, -28, -1000000, INT32_MIN}) {
        const Artifact a(id);
        EXPECT_EQ(a.nameCode(), 0) << id;
        EXPECT_EQ(a.race(), RACE_ANCIENT) << id;
        EXPECT_EQ(a.rarity(), 0) << id;
        EXPECT_EQ(a.price(RACE_INDUSTRIALIST), 10) << id;
        EXPECT_EQ(a.name(), "") << id;
    }
    // The largest ids still name something from the tables.
    for (int32_t id : {78124999, INT32_MAX - 1, INT32_MAX}) {
        const Artifact a(id);
        EXPECT_GE(a.nameCode(), 0);
        EXPECT_LE(a.nameCode(), 2893518);
        EXPECT_EQ(a.name().compare(0, 4, "The "), 0) << id;
    }
}

TEST(ArtifactTest, WordTableRows)
{
    for (int race = 0; race < RACE_COUNT; ++race) {
        // ASSERT rather than EXPECT, because the loop below indexes rows 0..142 and a shorter
        // table must stop the test before that.
        ASSERT_EQ(ARTIFACT_ADJECTIVES[race].size(), 143u) << race;
        ASSERT_EQ(ARTIFACT_OBJECTS[race].size(), 143u) << race;
        ASSERT_EQ(ARTIFACT_OWNERS[race].size(), 143u) << race;
        for (int row = 0; row < 143; ++row) {
            // Only the unused last Futurist adjective is empty.
            const bool emptyRow = race == RACE_FUTURIST && row == 142;
            EXPECT_EQ(ARTIFACT_ADJECTIVES[race][row].empty(), emptyRow) << race << " " << row;
            EXPECT_FALSE(ARTIFACT_OBJECTS[race][row].empty()) << race << " " << row;
            EXPECT_FALSE(ARTIFACT_OWNERS[race][row].empty()) << race << " " << row;
        }
    }

    struct Row {
        const std::vector<std::string>* table;
        int row;
        const char* word;
    };
    // Spot checks. Placeholder words carry their row plus one, so row 123 holds I1-124. Each
    // placeholder run is pinned at its first and last rows and at the real words just outside
    // them.
    const Row rows[] = {
        // Repeated words take both rows.
        {&ARTIFACT_ADJECTIVES[RACE_ANCIENT], 0, "Marble"},
        {&ARTIFACT_ADJECTIVES[RACE_ANCIENT], 27, "Marble"},
        {&ARTIFACT_ADJECTIVES[RACE_ANCIENT], 7, "Jasper"},
        {&ARTIFACT_ADJECTIVES[RACE_ANCIENT], 39, "Jasper"},
        {&ARTIFACT_ADJECTIVES[RACE_ANCIENT], 32, "Cracked"},
        {&ARTIFACT_ADJECTIVES[RACE_ANCIENT], 57, "Cracked"},
        {&ARTIFACT_ADJECTIVES[RACE_ANCIENT], 35, "Travertine"},
        {&ARTIFACT_ADJECTIVES[RACE_ANCIENT], 49, "Travertine"},
        {&ARTIFACT_ADJECTIVES[RACE_ANCIENT], 142, "Diamond"},
        {&ARTIFACT_OBJECTS[RACE_ANCIENT], 142, "Vase"},
        {&ARTIFACT_OWNERS[RACE_ANCIENT], 142, "the Matriarch"},
        // The edges of every placeholder run.
        {&ARTIFACT_ADJECTIVES[RACE_INDUSTRIALIST], 122, "Cork"},
        {&ARTIFACT_ADJECTIVES[RACE_INDUSTRIALIST], 123, "I1-124"},
        {&ARTIFACT_ADJECTIVES[RACE_INDUSTRIALIST], 131, "I1-132"},
        {&ARTIFACT_ADJECTIVES[RACE_INDUSTRIALIST], 132, "Plaster"},
        {&ARTIFACT_ADJECTIVES[RACE_INDUSTRIALIST], 142, "Diamond"},
        {&ARTIFACT_OBJECTS[RACE_INDUSTRIALIST], 86, "Cheese grater"},
        {&ARTIFACT_OBJECTS[RACE_INDUSTRIALIST], 87, "I2-88"},
        {&ARTIFACT_OBJECTS[RACE_INDUSTRIALIST], 118, "I2-119"},
        {&ARTIFACT_OBJECTS[RACE_INDUSTRIALIST], 119, "Medallion"},
        {&ARTIFACT_OBJECTS[RACE_INDUSTRIALIST], 142, "Vase"},
        {&ARTIFACT_OWNERS[RACE_INDUSTRIALIST], 73, "the Cowboy"},
        {&ARTIFACT_OWNERS[RACE_INDUSTRIALIST], 74, "I3-75"},
        {&ARTIFACT_OWNERS[RACE_INDUSTRIALIST], 142, "I3-143"},
        {&ARTIFACT_ADJECTIVES[RACE_FUTURIST], 93, "Cyrogenic"},
        {&ARTIFACT_ADJECTIVES[RACE_FUTURIST], 94, "F1-95"},
        {&ARTIFACT_ADJECTIVES[RACE_FUTURIST], 131, "F1-132"},
        {&ARTIFACT_ADJECTIVES[RACE_FUTURIST], 132, "Garnet"},
        {&ARTIFACT_ADJECTIVES[RACE_FUTURIST], 141, "Diamond"},
        {&ARTIFACT_OBJECTS[RACE_FUTURIST], 42, "Matter transmitter"},
        {&ARTIFACT_OBJECTS[RACE_FUTURIST], 43, "F2-44"},
        {&ARTIFACT_OBJECTS[RACE_FUTURIST], 118, "F2-119"},
        {&ARTIFACT_OBJECTS[RACE_FUTURIST], 119, "Medallion"},
        {&ARTIFACT_OWNERS[RACE_FUTURIST], 25, "the Biotechnicians"},
        {&ARTIFACT_OWNERS[RACE_FUTURIST], 26, "F3-27"},
        {&ARTIFACT_OWNERS[RACE_FUTURIST], 142, "F3-143"},
        // Rows around those whose words were free to choose.
        {&ARTIFACT_ADJECTIVES[RACE_FUTURIST], 5, "Cryogenic"},
        {&ARTIFACT_ADJECTIVES[RACE_FUTURIST], 7, "Antimatter"},
        {&ARTIFACT_ADJECTIVES[RACE_FUTURIST], 35, "Sparkling"},
        {&ARTIFACT_ADJECTIVES[RACE_FUTURIST], 37, "Adamantium"},
        {&ARTIFACT_OWNERS[RACE_FUTURIST], 3, "the Anarchists"},
        {&ARTIFACT_OWNERS[RACE_FUTURIST], 15, "the Slackers"},
        {&ARTIFACT_OWNERS[RACE_FUTURIST], 17, "Wonder"},
    };
    for (const Row& r : rows) {
        EXPECT_EQ((*r.table)[r.row], r.word) << r.row;
    }

    const std::vector<std::string> races = {"Ancient", "Industrialist", "Futurist"};
    // The whole vector is compared, so the order and the count of race names are both checked.
    EXPECT_EQ(getRaceNames(), races);
}

TEST(ArtifactTest, EqualityAndTheCargoFlag)
{
    EXPECT_EQ(Artifact(27), Artifact(27));
    EXPECT_NE(Artifact(27), Artifact(54));
    EXPECT_EQ(Artifact(), noArtifact());
    EXPECT_EQ(Artifact(-1), noArtifact());

    // Drains whatever earlier code left in the flag, so that only the constructions below can
    // raise it.
    takeCargoChanged();
    const Artifact fromId(9);
    const Artifact copy(fromId);
    Artifact assigned(18);
    assigned = copy;
    EXPECT_EQ(noArtifact().id(), -1);
    EXPECT_EQ(assigned.id(), 9);
    EXPECT_FALSE(takeCargoChanged()) << "ids, copies and noArtifact leave the flag alone";

    const Artifact empty;
    EXPECT_TRUE(takeCargoChanged()) << "an artifact built without an id raises it";
    EXPECT_EQ(empty.id(), -1);
}

}  // namespace
