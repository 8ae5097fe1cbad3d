#include "world/util/parsing.h"

#include <locale>
#include <sstream>

namespace {

// Splits the first word off at the first space (character 32 only); exactly one
// space is removed, so two spaces in a row leave an empty word for the next call.
std::string popWord(std::string& text)
{
    const std::string::size_type p = text.find(' ');
    std::string word;
    if (p == std::string::npos) {
        word.swap(text);
    } else {
        word = text.substr(0, p);
        text.erase(0, p + 1);
    }
    return word;
}

template <typename T>
T readNumber(const std::string& word)
{
    std::istringstream in(word);
    in.imbue(std::locale::classic());
    T value = 0;
    in >> value;
    // A failed read, an out-of-range value among them, counts as no number.
    if (in.fail()) {
        return 0;
    }
    return value;
}

}

int32_t popInt(std::string& text)
{
    return readNumber<int32_t>(popWord(text));
}

float popFloat(std::string& text)
{
    return readNumber<float>(popWord(text));
}
