/*
 * Pins down how popInt and popFloat consume a string word by word: each call removes the text up
 * to and including the first space, parses that word in the classic locale and returns zero where
 * the word yields no usable number. The cases cover splitting, integer and float edges, a
 * decimal-comma global locale and random bytes.
 */
#include <gtest/gtest.h>

#include <locale>
#include <random>

#include "world/util/parsing.h"

namespace {

TEST(ParsingTest, SuccessiveCallsReadSuccessiveWords)
{
    std::string text = "12 34";
    EXPECT_EQ(popInt(text), 12);
    EXPECT_EQ(text, "34");
    EXPECT_EQ(popInt(text), 34);
    EXPECT_EQ(text, "");
    EXPECT_EQ(popInt(text), 0);
    EXPECT_EQ(text, "");

    // Exactly one space goes per call: two in a row leave an empty word.
    text = "12  34";
    EXPECT_EQ(popInt(text), 12);
    EXPECT_EQ(popInt(text), 0);
    EXPECT_EQ(popInt(text), 34);

    // Only the space separates words.
    text = "5\t6 7";
    // The first word is 5, a tab and 6; it reads as 5.
    EXPECT_EQ(popInt(text), 5);
    EXPECT_EQ(popInt(text), 7);

    text = " ";
    EXPECT_EQ(popFloat(text), 0.0f);
    EXPECT_EQ(text, "");
}

TEST(ParsingTest, WordsReadAsIntegers)
{
    struct Case {
        const char* word;
        int32_t expected;
    };
    // A leading number is read and the rest ignored; no leading digits, values outside int32 and
    // hex prefixes give 0, while a dot, an exponent or a comma ends the number.
    const Case cases[] = {
        {"7x", 7},          {"x7", 0},           {"1.5e2", 1},       {"-42", -42},
        {"+8", 8},          {"\t9", 9},          {"", 0},            {"-", 0},
        {"+", 0},           {"2147483647", 2147483647},  {"-2147483648", INT32_MIN},
        {"2147483648", 0},  {"-2147483649", 0},  {"99999999999999999999", 0},
        {"0x1F", 0},        {"1,000", 1},
    };
    for (const Case& c : cases) {
        std::string text = c.word;
        EXPECT_EQ(popInt(text), c.expected) << '"' << c.word << '"';
        EXPECT_EQ(text, "");
    }
}

TEST(ParsingTest, WordsReadAsFloats)
{
    struct Case {
        const char* word;
        float expected;
    };
    // An incomplete exponent, overflow of the float range and the words inf and nan all give 0.
    const Case cases[] = {
        {"1.5e2", 150.0f}, {"-0.25", -0.25f}, {"-12345.7", -12345.7f}, {"3e-05", 3e-05f},
        {"7x", 7.0f},      {"x7", 0.0f},      {"", 0.0f},              {"-", 0.0f},
        {".", 0.0f},       {"1e", 0.0f},      {"1e99", 0.0f},          {"-1e99", 0.0f},
        {"inf", 0.0f},     {"nan", 0.0f},     {"2,5", 2.0f},
    };
    for (const Case& c : cases) {
        std::string text = c.word;
        EXPECT_EQ(popFloat(text), c.expected) << '"' << c.word << '"';
        EXPECT_EQ(text, "");
    }
}

// Decimal comma and digit grouping by dots, as in many European locales.
class CommaNumbers : public std::numpunct<char> {
protected:
    char do_decimal_point() const override { return ','; }
    char do_thousands_sep() const override { return '.'; }
    std::string do_grouping() const override { return "\3"; }
};

TEST(ParsingTest, ReadsTheClassicFormatWhateverTheLocale)
{
    // The previous global locale is kept and restored before the expectations run, so later tests
    // see it again.
    const std::locale saved =
        std::locale::global(std::locale(std::locale::classic(), new CommaNumbers));
    std::string text = "2500.5 1,5 1234567 1.234";
    const float a = popFloat(text);
    const float b = popFloat(text);
    const int32_t c = popInt(text);
    const int32_t d = popInt(text);
    std::locale::global(saved);
    EXPECT_EQ(a, 2500.5f);
    EXPECT_EQ(b, 1.0f);
    EXPECT_EQ(c, 1234567);
    EXPECT_EQ(d, 1);
}

TEST(ParsingTest, RandomBytesNeverBreakTheReaders)
{
    std::mt19937 generator(2009);
    std::uniform_int_distribution<int> length(0, 40);
    std::uniform_int_distribution<int> byte(0, 255);
    for (int round = 0; round < 2000; ++round) {
        std::string text;
        const int n = length(generator);
        for (int i = 0; i < n; ++i) {
            // Spaces and number characters often enough to make real words.
            const int b = byte(generator);
            // Bytes below 40 become spaces, 40 to 119 pick a number character by remainder, and
            // the rest stay as raw bytes.
            text += b < 40 ? ' ' : b < 120 ? "0123456789+-.eE"[b % 15] : static_cast<char>(b);
        }
        std::size_t before = text.size();
        int calls = 0;
        // Each call must shorten the text, so at most 40 calls empty it; the cap of 100 only stops
        // a reader that fails to consume.
        while (!text.empty() && calls < 100) {
            if (calls % 2 == 0) {
                popInt(text);
            } else {
                const float f = popFloat(text);
                // f == f excludes NaN; f - f == 0 excludes infinity.
                EXPECT_TRUE(f == f && f - f == 0.0f) << "not a finite number";
            }
            EXPECT_LT(text.size(), before);
            before = text.size();
            ++calls;
        }
        EXPECT_TRUE(text.empty());
    }
}

}  // namespace
