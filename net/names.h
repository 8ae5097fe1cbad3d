// The server's pool of captain names: every player who joins is given a surname
// drawn at random from the free ones, and gives it back on leaving.
#pragma once

#include <string>
#include <vector>

const int CAPTAIN_NAME_COUNT = 137;
extern const char* const CAPTAIN_NAMES[CAPTAIN_NAME_COUNT];

// The names that can be handed out now, in order.
extern std::vector<std::string> g_freeCaptainNames;

// Empty: its constructor appends every name of CAPTAIN_NAMES, in order, to the free names.
class CaptainNamePool {
public:
    CaptainNamePool();
};

// A free name drawn with random01 and removed from the pool; "" when none is free.
std::string takeCaptainName();
// Appends the name to the free names; an empty name changes nothing.
void releaseCaptainName(const std::string& name);
