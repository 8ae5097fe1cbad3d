/*
 * Keeps the server's captain-name pool: CAPTAIN_NAMES is the fixed list, and g_freeCaptainNames
 * holds the names free now, filled in list order when a CaptainNamePool is constructed.
 * takeCaptainName draws a random place among the free names and removes that name, so it is not
 * drawn again until it is released. releaseCaptainName appends a returned name at the end, so the
 * free names' order drifts from the list's over time.
 */
#include "net/names.h"

#include "world/util/random.h"

const char* const CAPTAIN_NAMES[CAPTAIN_NAME_COUNT] = {
    "Abernathy",
    "Achterberg",
    "Adeyemi",
    "Albrecht",
    "Alvarado",
    "Amundsen",
    "Anselm",
    "Arkwright",
    "Ashdown",
    "Azevedo",
    "Balderas",
    "Bancroft",
    "Barrowman",
    "Beaumont",
    "Bellamy",
    "Benedetti",
    "Blackwood",
    "Bogdanov",
    "Bramwell",
    "Brennan",
    "Brightwater",
    "Calloway",
    "Carrington",
    "Castellano",
    "Chadwick",
    "Chandrasekar",
    "Cho",
    "Cormac",
    "Crowther",
    "Dalgleish",
    "Danvers",
    "Delacroix",
    "Drummond",
    "Dunmore",
    "Eckhart",
    "Ellsworth",
    "Espinoza",
    "Falkner",
    "Farrow",
    "Fenwick",
    "Fitzroy",
    "Fontaine",
    "Galbraith",
    "Garrick",
    "Gideon",
    "Goldwyn",
    "Greaves",
    "Haldane",
    "Halloran",
    "Hargreave",
    "Hawthorne",
    "Heyerdahl",
    "Holloway",
    "Ibarra",
    "Ingersoll",
    "Iwasaki",
    "Jablonski",
    "Jessup",
    "Kalinowski",
    "Keating",
    "Kessler",
    "Kincaid",
    "Kowalczyk",
    "Lachance",
    "Lambert",
    "Larkspur",
    "Lindqvist",
    "Lockhart",
    "Lowell",
    "Macready",
    "Marchetti",
    "Mercer",
    "Montague",
    "Morrow",
    "Nakamura",
    "Navarro",
    "Nettleton",
    "Nyberg",
    "Oakley",
    "Okonkwo",
    "Olander",
    "Ortega",
    "Pemberton",
    "Pennington",
    "Quartermain",
    "Quill",
    "Radcliffe",
    "Ravensworth",
    "Redgrave",
    "Rinaldi",
    "Rookwood",
    "Saltonstall",
    "Sandoval",
    "Scarlett",
    "Sheffield",
    "Sinclair",
    "Sorensen",
    "Strand",
    "Sutherland",
    "Takahashi",
    "Tallis",
    "Thorne",
    "Tremaine",
    "Underhill",
    "Upton",
    "Valdivia",
    "Vance",
    "Varga",
    "Vasquez",
    "Wakefield",
    "Walcott",
    "Whitlock",
    "Winterbourne",
    "Wolcott",
    "Yardley",
    "Yamamoto",
    "Zabini",
    "Zeller",
    "Zielinski",
    "Ashgrove",
    "Belcourt",
    "Calder",
    "Dravenport",
    "Everhart",
    "Finnegan",
    "Grimsby",
    "Harlan",
    "Ivers",
    "Jorvik",
    "Kestrel",
    "Lorimer",
    "Van Dyke",
    "De Souza",
    "Le Grand",
    "Mac Innes",
    "Da Silva",
    "Ostrander",
};

// Empty until a CaptainNamePool is constructed; each construction appends the whole list.
std::vector<std::string> g_freeCaptainNames;

CaptainNamePool::CaptainNamePool()
{
    for (int i = 0; i < CAPTAIN_NAME_COUNT; ++i)
        g_freeCaptainNames.push_back(CAPTAIN_NAMES[i]);
}

std::string takeCaptainName()
{
    if (g_freeCaptainNames.empty())
        return "";
    int32_t count = static_cast<int32_t>(g_freeCaptainNames.size());
    // random01 can give exactly 1, which lands on count and wraps to the first name.
    int32_t drawn = static_cast<int32_t>(random01() * static_cast<float>(count));
    // With 3 free names, random01 giving 0.5 gives drawn 1 (1.5 truncated) and index 1, while 1.0
    // gives drawn 3 and index 0.
    int32_t index = drawn % count;
    // A negative draw leaves a negative remainder, which is clamped to the first name.
    if (index < 0)
        index = 0;
    std::string name = g_freeCaptainNames[static_cast<size_t>(index)];
    // The erase shifts the later names down, so the rest keep their order.
    g_freeCaptainNames.erase(g_freeCaptainNames.begin() + index);
    return name;
}

void releaseCaptainName(const std::string& name)
{
    // "" is what takeCaptainName returns when no name is free, so releasing it adds nothing to the
    // pool.
    if (!name.empty())
        g_freeCaptainNames.push_back(name);
}
