// Reading space-separated payloads (network lines, the game setup) one word at a
// time. Each call takes the first word off the text; a word that does not read as
// a number gives 0. Numbers are read in the classic "C" format whatever the locale.
#pragma once

#include <cstdint>
#include <string>

int32_t popInt(std::string& text);
float popFloat(std::string& text);
