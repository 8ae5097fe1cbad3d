/*
 * Turns an artifact id into a race, a name, a rarity and a price by arithmetic alone. The id's
 * remainder modulo 27, divided by 9, picks one of three races. The id divided by 27 is multiplied
 * and reduced to a name code, which is read as three base-143 digits. Those digits index the
 * race's adjective, object and owner tables, and the code's low decimal digits set the rarity. The
 * tables are built by local functions during static initialisation. Placeholder rows pad some of
 * them, so word positions line up with the row the code can select.
 */
#include "world/artifact.h"

#include "world/cargo.h"

namespace {

// Row r of a placeholder run holds the table's tag, a hyphen and r + 1; appends the
// rows from the table's current end up to lastRow.
void appendPlaceholders(std::vector<std::string>& t, const char* tag, int lastRow)
{
    // Nothing is appended when the table already reaches past lastRow. If a list holds 120 words
    // and lastRow is 131, rows 120..131 become tag-121 through tag-132.
    for (int r = static_cast<int>(t.size()); r <= lastRow; ++r) {
        t.push_back(std::string(tag) + "-" + std::to_string(r + 1));
    }
}

// The word tables, 143 rows each. Repeated words occupy both rows; the last row of
// the Futurist adjectives is empty and never used by a name.
std::vector<std::string> ancientAdjectives()
{
    // These ancient tables get no padding, so their length is just the words listed. name()
    // returns an empty string for any index past the end.
    std::vector<std::string> t = {
        "Marble", "Copper", "Sandstone", "Basalt", "Alabaster", "Clay", "Lapis lazuli",
        "Jasper", "Terracotta", "Granite", "Carnelian", "Malachite", "Flint", "Obsidian",
        "Wooden", "Bone", "Bronze", "Limestone", "Moonstone", "Holy", "Tiger's Eye",
        "Pottery", "Ivory", "Slate", "Schist", "Pyrite", "Jade", "Marble", "Filthy",
        "Earthenware", "Decayed", "Crumbling", "Cracked", "Diorite", "Gneiss",
        "Travertine", "Onyx", "Chert", "Greywacke", "Jasper", "Nephrite", "Soapstone",
        "Micro-lithic", "Megalithic", "Argillite", "Turquoise", "Dolomite", "Serpentine",
        "Siliceous", "Travertine", "Gabbro", "Mother-of-pearl", "Ammolite", "Agate",
        "Amazonite", "Ametrine", "Citrine", "Cracked", "Breccia", "Anhydrite", "Steatite",
        "Copal", "Sodalite", "Sunstone", "Chrysoberyl", "Periclase", "Olivine",
        "Aquamarine", "Rock crystal", "Tektites", "Tanzanite", "Shell", "Wax", "Electrum",
        "Bitumen", "Chalcedony", "Meteoric iron", "Feldspar", "Galena", "Hematite", "Mica",
        "Quartzite", "Bedraggled", "Defiled", "Zoomorphic", "Antiquated", "Primative",
        "Traditional", "Ruined", "Humble", "Desecrated", "Sanctified", "Grubby",
        "Bloodstone", "Calcite", "Peridot", "Porphyry", "Rhodonite", "Vesuvianite",
        "Crushed", "Antler", "Driftwood", "Adamite", "Classic", "Aegirine", "Prototypal",
        "Cinnabar", "Enstatite", "Mysterious", "Barbaric", "Crude", "Unpolished",
        "Archaic", "Simple", "Legendary", "Famed", "Cursed", "Hallowed", "Divine",
        "Consecrated", "Venerable", "August", "Muddy", "Primal", "Magnificent",
        "Fragmentary", "Irregular", "Worn", "Fragile", "Rough", "Angular", "Lumpy",
        "Plaster", "Garnet", "Amethyst", "Ruby", "Broken", "Emerald", "Quartz", "Amber",
        "Pearl", "Jet", "Diamond"
    };
    return t;
}

std::vector<std::string> ancientObjects()
{
    std::vector<std::string> t = {
        "Sword", "Axe", "Knife", "Quill", "Effigy", "Skull", "Tome", "Manuscript",
        "Tablet", "Obelisk", "Idol", "Beads", "Sarcophagus", "Shield", "Wheel",
        "Vorpal Blade", "Sickle", "Dagger", "Talisman", "Amulet", "Carving", "Charm",
        "Token", "Diamen", "Headdress", "Abacus", "Figurine", "Casket", "Blade", "Lance",
        "Machete", "Sickle", "Sigil", "Rune", "Grimoire", "Boots", "Torque", "Scarab",
        "Urn", "Chariot", "Arrow head", "Hand ax", "Spear", "Barrel", "Bridle", "Caravel",
        "Bell", "Bucket", "Hourglass", "Fish hooks", "Latern", "Needle", "Whistle", "Club",
        "Dart", "Dirk", "Trident", "Pole-arm", "Hairpin", "Circlet", "Armlet", "Fibula",
        "Adze", "Hammerstone", "Wine jar", "Chisel", "Bradawl", "Awl", "Hatchet", "Lathe",
        "Fishing float", "Anchor", "Headrest", "Stool", "Trunk", "Button", "Cartouche",
        "Cymbals", "Fan", "Buckle", "Spoon", "Walking stick", "Bezel", "Seal", "Tombstone",
        "Altar", "Brazier", "Incense burner", "Shrine", "Flail", "Hoe", "Mattock",
        "Ballista", "Halberd", "Mortar and pestle", "Quern", "Millstone", "Harpoon",
        "Potter's wheel", "Loom", "Spindle", "Mallet", "Drill", "Yoke", "Amphorae", "Ewer",
        "Krater", "Rhyton", "Shards", "Cylinder Seal", "Periapt", "Effigy", "Figurine",
        "Cap stone", "Projectile points", "Pilum", "Mug", "Pillar", "Disc", "Medallion",
        "Anklet", "Earrings", "Staff", "Necklace", "Goblet", "Mask", "Rod", "Flute",
        "Helm", "Sphere", "Throne", "Chalice", "Wand", "Sculpture", "Statue", "Ring",
        "Pendant", "Pyramid", "Horn", "Mirror", "Crown", "Grail", "Vase"
    };
    return t;
}

std::vector<std::string> ancientOwners()
{
    std::vector<std::string> t = {
        "the Knights Templar", "the Dragon", "the Alchemists", "the Makara",
        "the Minotaur", "the Wyvern", "the Kraken", "the Dryads", "Quetzalcoatl",
        "the Patricians", "Sedna", "the Adepts", "the Astrologists", "the Prophet",
        "Ninlil", "Vanth", "Cerebus", "Erinyes", "the Geomancers", "the Mystics",
        "the Tengu", "the Theurgists", "the Unicorn", "the Nautilus", "the Elders",
        "the Disinherited", "the Sphinx", "the Pegasus", "the Hunters", "the Farmers",
        "the Falconer", "the Fletcher", "the Leatherworkers", "the Weavers",
        "the Flintknappers", "the Stonemasons", "the Magicians", "the Shamans",
        "the Druids", "the Hierophant", "the Archers", "the Ox-herder", "the Alewife",
        "the Apothecary", "the Blacksmiths", "the Begger", "the Bowyers", "the Dragoons",
        "the Exchequer", "the Hansard", "the Berzerker", "the Clerics", "the Bards",
        "the Hospitalers", "the Skald", "the Jongleurs", "the Limner", "the Mason",
        "the Trapper", "the Weaponsmith", "the Scribe", "the Herbalists", "the Tritons",
        "the Yeti", "the Wraith", "the Titans", "Olympus", "the Sprites", "the Satyrs",
        "the Phoenix", "Nightmares", "the Nymphs", "the Minotaur", "the Kings",
        "the Princess", "the Empress", "the Hydra", "the Osirian Portal", "the Gorgon",
        "the Giants", "the Cave dwellers", "the Lost", "the Herders", "the Forgotten",
        "the Harem", "the Peons", "Visions", "the Phantasm", "the Soulless",
        "the Apparitions", "the Shadows", "Specters", "the Tribe", "the Dynasty",
        "the Kindred", "the Midwife", "the Artists", "the Beekeepers", "the Calligrapher",
        "the Drayman", "the Cheesemakers", "the Cobler", "the Crofter", "the Gameskeeper",
        "the Gate-keeper", "the Embalmer", "the Fishermen", "the Nuns", "the Oracle",
        "the Peddler", "the Matron", "the Messengers", "the Lepers", "the Monks",
        "the Pirates", "the Molecatcher", "the Sculptor", "the Soldiers", "the Warder",
        "the Winemakers", "the Miners", "the Sexton", "the Servants", "the Sheepshearer",
        "the Tanner", "the Moneychangers", "the Milkmaid", "the Miller", "the Fishmongers",
        "the Town crier", "the Hayward", "the Diseased", "the Immortals", "the Impure",
        "the Sultan", "the Baroness", "the Pharoh", "the Emperor", "the Negus",
        "the Consort", "the Acolytes", "the Courtiers", "the Matriarch"
    };
    return t;
}

std::vector<std::string> industrialistAdjectives()
{
    std::vector<std::string> t = {
        "Silver", "Cardboard", "Steam-powered", "Electric", "Rusty", "Magnetic", "Tin",
        "Silken", "Rubber", "Nylon", "Origami", "Aluminum", "Golden", "Filigree", "Iron",
        "Glass", "Zinc", "Pottery", "Coral", "Ivory", "Steel", "Radium", "Brass", "Opal",
        "Pewter", "Lead", "Aesbestos", "Lustrous", "Polished", "Ornamental", "Discolored",
        "Porcelain", "Graphite", "Corroded", "Disintegrating", "Coal", "Borax", "Corundum",
        "Felspar", "Gypsum", "Discarded", "Irradiated", "Burnished", "Fractured",
        "Damaged", "Decrepit", "Dilapidated", "Embellished", "Vintage", "Bulky",
        "Contaminated", "Greasy", "Defective", "Faded", "Defaced", "Vandalized",
        "Tarnished", "Obsolete", "Derelict", "Abandoned", "Infamous", "Drab", "Chalky",
        "Representative", "Archetypal", "Arsenic", "Mass produced", "Barium", "Mercury",
        "Heavy", "Massive", "Oily", "Waxy", "Glazed", "Matte", "Sooty", "Inferior", "Rare",
        "Mahogany", "Dusty", "Mechanical", "Motorized", "Grimy", "Bulky", "Cumbersome",
        "Immense", "Prodigious", "Unusual", "Common", "Crumbly", "Deteriorated",
        "Colossal", "Grandiose", "Frail", "Jagged", "Lavish", "Makeshift", "Quaint",
        "Aristocratic", "Genteel", "Comercial", "Auric", "Ferrous", "Regal", "Sulphuric",
        "Wicker", "Beaded", "Rhinestone", "Balsa wood", "Bamboo", "Terne", "Cobalt",
        "Manganese", "Chromium", "Magnesium", "Tungsten", "Cadmium", "Bismuth", "Nickel",
        "Stainless steel", "Palladium", "Concrete", "Cork"
    };
    // Pads through row 131, giving 132 rows. The eleven words that follow fill rows 132..142.
    appendPlaceholders(t, "I1", 131);
    t.insert(t.end(), {
        "Plaster", "Garnet", "Amethyst", "Ruby", "Broken", "Emerald", "Quartz", "Amber",
        "Pearl", "Jet", "Diamond"
    });
    return t;
}

std::vector<std::string> industrialistObjects()
{
    std::vector<std::string> t = {
        "Text", "Microscope", "Ornithopter", "Trombone", "Glockenspiel", "Battery",
        "Triode valve", "Transistor", "Clothes pins", "Floppydisk", "Toaster", "Postcard",
        "8-track", "Locomotive", "Sextant", "Globe", "Engine", "Prism", "Vice", "Gauge",
        "Valve", "Gears", "Clock", "Pocketwatch", "Goggles", "Collectable", "Compass",
        "Cup", "Spectacles", "Telescope", "Camera", "Beltbuckle", "Guitar", "Musket",
        "Chair", "Coronet", "Tiara", "Calculator", "Badge", "Trophy", "Medal", "Plaque",
        "Brooch", "Decanter", "Stein", "Yacht", "Canoe", "Belt Buckle", "Lock", "Ladder",
        "Magnifying glass", "Spyglass", "Arquebus", "Hatpin", "Choker", "Cuff links",
        "Money clip", "Locket", "Cameo", "Key", "Gravestone", "Scissors", "Canon", "Doll",
        "Funnel", "Tubing", "Engraving", "Stapler", "Protracter", "Filing Cabinet",
        "Crochet hook", "Knitting needles", "Name tag", "Teddy bear", "Monocle",
        "Spectacles", "Etching", "Hinges", "Coins", "Snuff bottle", "Tea pot",
        "Paper weight", "Spatula", "Plunger", "Hair dryer", "Chandelier", "Cheese grater"
    };
    // Pads through row 118, giving 119 rows. The 24 words that follow fill rows 119..142.
    appendPlaceholders(t, "I2", 118);
    t.insert(t.end(), {
        "Medallion", "Anklet", "Earrings", "Staff", "Necklace", "Goblet", "Mask", "Rod",
        "Flute", "Helmet", "Sphere", "Throne", "Chalice", "Wand", "Sculpture", "Statue",
        "Ring", "Pendant", "Pyramid", "Horn", "Mirror", "Crown", "Grail", "Vase"
    });
    return t;
}

std::vector<std::string> industrialistOwners()
{
    std::vector<std::string> t = {
        "the Illuminati", "the Luchadors", "the Colony", "the Housewives",
        "the Rosicrucians", "the Freemasons", "the Archaeologists", "the Homeless",
        "the Librarians", "the Archivists", "the Poets", "the Vampiress", "the Artificer",
        "the Boilermakers", "the Accountants", "the Bookkeepers", "the Cheerleaders",
        "the Plumber", "the Chemists", "the Ironworkers", "the Diplomats",
        "the Dramaturgs", "the Medic", "the Entrepreneurs", "the Haberdashers",
        "the Handymen", "the Real estate agents", "the Seamstress", "the Chimney Sweeps",
        "the Secretaries", "the Gravediggers", "the Lumberjacks", "the Navigator",
        "the Hairdressers", "the Telemarketers", "the Mortician", "the Demonologists",
        "the Viscount", "the Administrators", "the Mechanics", "the Boilermakers",
        "the Dockworkers", "the Dressmakers", "the Censors", "the Carpenters",
        "the Clerks", "the Clockmakers", "the Civil servants", "the Concierge",
        "the Constable", "the Handyman", "the Harbourmaster", "the Engraver",
        "the Flight attendant", "the Pilot", "the Governor", "the Florists",
        "the Ironmonger", "the Judge", "the Janitors", "the Locksmith", "the Pawnbroker",
        "the Tailor", "the Traders", "the Tradesmen", "the Truckers", "the Undertaker",
        "the Vicar", "the Welders", "the Woodcutters", "the Birders", "the Bargin Hunters",
        "the Busdrivers", "the Cowboy"
    };
    // Pads through row 142, so every owner index 0..142 has a row.
    appendPlaceholders(t, "I3", 142);
    return t;
}

std::vector<std::string> futuristAdjectives()
{
    std::vector<std::string> t = {
        "Uranium", "Plasma", "Electromagnetic", "Robotic", "Recycled", "Cryogenic",
        "Quantum", "Antimatter", "Crystal", "Moissanite", "Silicon", "Plastic", "Ceramic",
        "Fiber Optic", "Zirconium oxide", "Yttrium", "Strontium", "Superalloy", "Titanium",
        "Iridium", "Aerogel", "Carbon fiber", "Platinum", "Nanotechnology",
        "Optoelectronic", "Superconducting", "Genetic", "Nanotube", "Helium", "Hydrogen",
        "Metallic Glass", "Delaminated Composite", "Nanocrystaline",
        "Transparent Aluminum", "Nuclear", "Sparkling", "Photonic", "Adamantium", "Shiny",
        "Gleaming", "Flawless", "Glowing", "Luminous", "Effulgent", "Oxidized", "Pellucid",
        "Vermiculite", "Zeolite", "Wollastonite", "Recycled", "Polychromatic", "Iolite",
        "Shimmering", "Modular", "Refulgent", "Dainty", "Spiral", "Perfect", "Typical",
        "Quintessential", "Bauxite", "Unprofound", "Hermetically sealed", "Water-proof",
        "Delicate", "Renowned", "Rosy", "Aqua", "Clear", "Dazzling", "Prismatic",
        "Pristine", "Sterilized", "Sanitized", "Aerial", "Levitating", "Superior",
        "Kaleidoscopic", "Flimsy", "Strange", "Functioning", "Miniature", "Exotic",
        "Automated", "Streamlined", "Automatic", "Advanced", "Handheld", "Efficient",
        "Glossy", "Pneumatic", "Holographic", "Temporally displaced", "Cyrogenic"
    };
    // As for the Industrialist adjectives, the eleven trailing entries fill rows 132..142, and the
    // empty string sits at row 142.
    appendPlaceholders(t, "F1", 131);
    t.insert(t.end(), {
        "Garnet", "Amethyst", "Ruby", "Broken", "Emerald", "Quartz", "Amber", "Pearl",
        "Jet", "Diamond", ""
    });
    return t;
}

std::vector<std::string> futuristObjects()
{
    std::vector<std::string> t = {
        "Hypercube", "Spacesuit", "Processer", "Headset", "Keyboard", "Goggles",
        "Hover board", "Reactor", "Flying Car", "Microchip", "Exoskeleton", "Robot",
        "Solar Panel", "Jetpack", "Circlet", "Headband", "Insignia", "Apparatus", "Device",
        "Widget", "Beaker", "Scanner", "Printer", "Cell phone", "Laptop", "Fountain",
        "Keycard", "Calipers", "Accesories", "Paraphenelia", "Creditcard",
        "Portal Spawner", "Warp pod", "Hovercraft", "CD-Rom", "Microwave", "Android",
        "Ansible", "Tractor beam", "Plasma rifle", "Regeneration tank", "Escape pod",
        "Matter transmitter"
    };
    // Padding through row 118 leaves the 24 trailing words at rows 119..142.
    appendPlaceholders(t, "F2", 118);
    t.insert(t.end(), {
        "Medallion", "Anklet", "Earrings", "Staff", "Necklace", "Goblet", "Mask", "Rod",
        "Flute", "Helmet", "Sphere", "Throne", "Chalice", "Wand", "Sculpture", "Statue",
        "Ring", "Pendant", "Pyramid", "Horn", "Mirror", "Crown", "Grail", "Vase"
    });
    return t;
}

std::vector<std::string> futuristOwners()
{
    std::vector<std::string> t = {
        "the Technomages", "the Cyborgs", "the Hackers", "the Anarchists",
        "the Fanfic Writers", "the Bloggers", "the Zombies", "the Morlocks",
        "the Homunculus", "the Videogame testers", "the Gremlins", "the Gamers",
        "the Gamblers", "the Cryptozoologists", "the Ethnomusicologists", "the Slackers",
        "the Transhumanists", "Wonder", "the Geophysicists", "the Vegans", "the Dominar",
        "the Telepaths", "the Xenoarchaeologist", "the Xenobotanist", "the Empath",
        "the Biotechnicians"
    };
    // Padding reaches row 142, covering every owner index.
    appendPlaceholders(t, "F3", 142);
    return t;
}
}

// Each array position is the race value race() returns: 0 Ancient, 1 Industrialist, 2 Futurist.
// These arrays are built during static initialisation from the functions above.
const std::vector<std::string> ARTIFACT_ADJECTIVES[RACE_COUNT] = {
    ancientAdjectives(), industrialistAdjectives(), futuristAdjectives()};
const std::vector<std::string> ARTIFACT_OBJECTS[RACE_COUNT] = {
    ancientObjects(), industrialistObjects(), futuristObjects()};
const std::vector<std::string> ARTIFACT_OWNERS[RACE_COUNT] = {
    ancientOwners(), industrialistOwners(), futuristOwners()};

namespace {
// The same race order as the word-table arrays.
const std::vector<std::string> g_raceNames = {"Ancient", "Industrialist", "Futurist"};
}

Artifact::Artifact()
    : m_id(-1)
{
    // Every default construction raises the shared g_cargoChanged flag.
    g_cargoChanged = true;
}

// Ids 0..26 share id / 27 = 0, so each block of 27 ids yields one name code. Within that block,
// the race splits it into 9 ids apiece. For example, ids 31 and 40 both give code (1 * multiplier)
// mod modulus. Id 31 is race 0, and id 40 (40 % 27 = 13) is race 1.
int32_t Artifact::nameCode() const
{
    // Negative ids (no artifact, or a bad id from the network) name nothing.
    if (m_id < 0) {
        return 0;
    }
    // The multiplication is done in 64 bits so the product cannot overflow before the modulus is
    // taken.
    const int64_t product = static_cast<int64_t>(m_id / 27) * ARTIFACT_NAME_MULTIPLIER;
    return static_cast<int32_t>(product % ARTIFACT_NAME_MODULUS);
}

AlienRace Artifact::race() const
{
    if (m_id < 0) {
        return RACE_ANCIENT;
    }
    // For ids of zero or more, id % 27 is 0..26, so the quotient is always 0, 1 or 2. For example,
    // id 20 gives race 2.
    return static_cast<AlienRace>((m_id % 27) / 9);
}

int32_t Artifact::rarity() const
{
    const int32_t c = nameCode();
    // A code ending in 19 modulo 20 is rarity 2, checked first. Among the rest, a last decimal
    // digit of 7, 8 or 9 gives rarity 1. So 39 gives 2, while 17 and 29 give 1.
    if (c % 20 == 19) {
        return 2;
    }
    if (c % 10 >= 7) {
        return 1;
    }
    return 0;
}

int32_t Artifact::price(AlienRace buyer) const
{
    // The base is 10, 40 or 70 for rarity 0, 1 or 2. A buyer of the artifact's own race pays
    // triple: 30, 120 or 210.
    const int32_t base = 30 * rarity() + 10;
    return buyer == race() ? base * 3 : base;
}

std::string Artifact::name() const
{
    if (m_id < 0) {
        return "";
    }
    const int32_t c = nameCode();
    const int r = race();
    const std::vector<std::string>& adjectives = ARTIFACT_ADJECTIVES[r];
    const std::vector<std::string>& objects = ARTIFACT_OBJECTS[r];
    const std::vector<std::string>& owners = ARTIFACT_OWNERS[r];
    // 20449 is 143 squared, so the code splits into three base-143 digits. For example, code 20740
    // = 1 * 20449 + 2 * 143 + 5 gives adjective 1, object 2 and owner 5.
    const std::size_t adjective = static_cast<std::size_t>((c / 20449) % 143);
    const std::size_t object = static_cast<std::size_t>((c / 143) % 143);
    const std::size_t owner = static_cast<std::size_t>(c % 143);
    // Any digit past the end of its table yields an empty name instead of an out-of-range read.
    if (adjective >= adjectives.size() || object >= objects.size() || owner >= owners.size()) {
        return "";
    }
    return "The " + adjectives[adjective] + " " + objects[object] + " of " + owners[owner];
}

Artifact noArtifact()
{
    // A negative id marks no artifact: nameCode() gives 0, race() gives Ancient, and name() gives
    // an empty string.
    return Artifact(-1);
}

const std::vector<std::string>& getRaceNames()
{
    return g_raceNames;
}
