/*
 * Checks the scrambler that encodes text on the wire. The two factor tables must undo each other
 * byte by byte, and scrambling must keep the length and round-trip any text without zero bytes. A
 * zero byte ends the text, and the bytes of one known line are pinned. A line scrambles alike
 * wherever it stands, and a receive joined mid-line recovers at the next newline. unscrambleStream
 * carries its state between calls, so any split of the input gives back the same text.
 */
#include "net/scrambler.h"

#include <gtest/gtest.h>

namespace {

std::string allNonZeroBytes()
{
    std::string text;
    for (int b = 1; b < 256; ++b)
        text.push_back(static_cast<char>(b));
    return text;
}

}  // namespace

TEST(Scrambler, TablesInvertEachOtherEntryByEntry)
{
    for (int k = 0; k < SCRAMBLE_TABLE_SIZE; ++k) {
        // Multiplied as unsigned 32-bit so the product cannot overflow. Only the low byte must be
        // 1, which makes each pair inverses mod 256; for example, 3 * 171 = 513, and 513 & 0xff =
        // 1.
        uint32_t product = static_cast<uint32_t>(SCRAMBLE_FACTORS[k]) * static_cast<uint32_t>(UNSCRAMBLE_FACTORS[k]);
        EXPECT_EQ(product & 0xffu, 1u) << "entry " << k;
    }
    EXPECT_GE(SCRAMBLE_START_STATE, 0);
}

TEST(Scrambler, RoundTripsTextsWithoutZeroBytes)
{
    const std::string texts[] = {
        "",
        "PING\n",
        "SHIP -110000.000 -110000.000 12.500 -3.250 0 1 2 3 4 5\nTALK hello there\n\n",
        allNonZeroBytes(),
        allNonZeroBytes() + "\n" + allNonZeroBytes(),
    };
    for (const std::string& text : texts) {
        std::string scrambled = scrambleText(text);
        EXPECT_EQ(scrambled.size(), text.size());
        EXPECT_EQ(unscrambleText(scrambled), text);
    }
    EXPECT_NE(scrambleText("TALK hello\n"), "TALK hello\n");
}

TEST(Scrambler, StopsAtTheFirstZeroByte)
{
    std::string text = std::string("AB") + '\0' + "CD\n";
    // Everything from the zero byte on is lost; the next check shows that unscrambling alone also
    // stops at a zero byte.
    EXPECT_EQ(unscrambleText(scrambleText(text)), "AB");
    std::string scrambled = scrambleText("AB\n");
    EXPECT_EQ(unscrambleText(scrambled + '\0' + scrambled), "AB\n");
}

// The bytes of one line are fixed by the constants; a change here breaks every peer.
TEST(Scrambler, WireBytesOfAKnownLine)
{
    const unsigned char expected[] = {0x90, 0x6d, 0x82, 0x3d, 0x5a};
    std::string scrambled = scrambleText("PING\n");
    ASSERT_EQ(scrambled.size(), sizeof(expected));
    for (size_t i = 0; i < sizeof(expected); ++i)
        EXPECT_EQ(static_cast<unsigned char>(scrambled[i]), expected[i]) << "byte " << i;
}

TEST(Scrambler, ALineScramblesTheSameWhereverItStands)
{
    const std::string line = "PLUN 1234 5678\n";
    std::string alone = scrambleText(line);
    std::string last = scrambleText("TALK first\n" + line);
    std::string first = scrambleText(line + "VICT\n");
    EXPECT_EQ(last.substr(last.size() - line.size()), alone);
    EXPECT_EQ(first.substr(0, line.size()), alone);
}

TEST(Scrambler, AReceiveStartingMidLineRecoversAfterTheNextNewline)
{
    std::string scrambled = scrambleText("JOIN 329\nTALK hi\n");
    // Cutting off two bytes starts the state at the wrong place, so the first line comes back
    // garbled, and only the newline brings back the right state for the TALK line.
    std::string plain = unscrambleText(scrambled.substr(2));
    EXPECT_NE(plain.substr(0, 7), "IN 329\n");
    ASSERT_GE(plain.size(), 8u);
    EXPECT_EQ(plain.substr(plain.size() - 8), "TALK hi\n");
}

TEST(Scrambler, StreamStateCarriesAcrossEverySplit)
{
    const std::string text = "MESG Connected.  Welcome!\nPING\nTALK 3 " + allNonZeroBytes() + "\n";
    std::string scrambled = scrambleText(text);
    // The cut runs up to the size inclusive, which also covers an empty first piece and an empty
    // second piece.
    for (size_t cut = 0; cut <= scrambled.size(); ++cut) {
        int32_t state = SCRAMBLE_START_STATE;
        std::string plain = unscrambleStream(scrambled.substr(0, cut), state);
        plain += unscrambleStream(scrambled.substr(cut), state);
        ASSERT_EQ(plain, text) << "cut at " << cut;
    }
}
