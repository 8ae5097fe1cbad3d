// A fingerprint of the generated galaxy. Every client and the server must build the
// very same stars; any change to a rounding point, a constant or the order of the
// steps shows up here, on every build (the sanitizer build included).
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "world/galaxy.h"
#include "world/navigation.h"

namespace {

// Running 64-bit hash over raw bytes: each byte is XORed in, then the value is multiplied by an
// odd constant, wrapping modulo 2^64.
class Digest {
public:
    void add(const void* data, std::size_t size)
    {
        const unsigned char* bytes = static_cast<const unsigned char*>(data);
        for (std::size_t i = 0; i < size; ++i) {
            m_hash ^= bytes[i];
            m_hash *= 0x100000001b3ull;
        }
    }
    // Hashes the object's bytes in the machine's own byte order.
    void addInt(int32_t v) { add(&v, sizeof v); }
    // Hashes the exact bit pattern, so a change in the last bit of a coordinate, or 0.0 against
    // -0.0, alters the digest.
    void addFloat(float f)
    {
        uint32_t bits = 0;
        std::memcpy(&bits, &f, sizeof bits);
        add(&bits, sizeof bits);
    }
    // The length goes in first, so "ab" then "c" hashes differently from "a" then "bc".
    void addText(const std::string& s)
    {
        addInt(static_cast<int32_t>(s.size()));
        add(s.data(), s.size());
    }
    // The field order is part of the digest: reordering these lines changes every expected value.
    void addStar(const Star& s)
    {
        addInt(s.index());
        addInt(s.id());
        addInt(s.level());
        addFloat(s.position().x);
        addFloat(s.position().y);
        addInt(s.spectralClass());
        addText(s.name());
        addInt(s.hasAliens() ? 1 : 0);
        addInt(static_cast<int32_t>(s.alienRace()));
        addInt(s.hasArtifact() ? 1 : 0);
        addInt(s.artifact().id());
    }
    uint64_t value() const { return m_hash; }

private:
    uint64_t m_hash = 0xcbf29ce484222325ull;
};

SectorPath makePath(std::initializer_list<int32_t> digits)
{
    SectorPath path;
    int i = 0;
    for (int32_t d : digits)
        path[i++] = d;
    return path;
}

// Hashes every level-0 star in store order. The hex value is printed on failure to compare with
// the expected constant.
TEST(GalaxyDigestTest, LevelZero)
{
    Galaxy::generate();
    Digest digest;
    for (const Star& s : g_stars)
        digest.addStar(s);
    EXPECT_EQ(digest.value(), 0xe1d793d25ace740full) << std::hex << digest.value();
}

TEST(GalaxyDigestTest, DeepPaths)
{
    struct Case {
        SectorPath path;
        uint64_t digest;
    };
    const Case cases[] = {
        {makePath({5, 5, 5, 5, 5, 5, 5}), 0xf3e799c2c8c05f72ull},
        {makePath({7, 3, 9, 1, 5, 5, 2}), 0x0c4f88922707ee6bull},
        {makePath({3, 1, 8, 6, 4, 2, 9}), 0x258c806045080a98ull},
        {makePath({1, 9, 7, 3, 6, 4, 8}), 0x04a12bde61e7e1edull},
    };
    // Each case starts again from a bare level 0, so earlier cases cannot affect its stars.
    for (const Case& c : cases) {
        Galaxy::generate();
        Galaxy::followSectorPath(SectorPath(), c.path, 7);
        Digest digest;
        // Level 0 is covered by LevelZero, so only the first 5000 stars are skipped; the store
        // size is added so a missing or extra star also changes the digest.
        for (std::size_t i = 5000; i < g_stars.size(); ++i)
            digest.addStar(g_stars[i]);
        digest.addInt(static_cast<int32_t>(g_stars.size()));
        EXPECT_EQ(digest.value(), c.digest) << std::hex << digest.value() << " for path "
                                            << c.path[0] << c.path[1] << c.path[2] << c.path[3]
                                            << c.path[4] << c.path[5] << c.path[6];
    }
    // Leaves a bare level-0 store behind for tests that run later.
    Galaxy::generate();
}

}  // namespace
