// Every build must write the same asset bytes: painting a picture again in another
// process gives exactly the file the build made.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "tools/assetgen/galaxy_images.h"
#include "tools/assetgen/portraits.h"

namespace {

std::vector<unsigned char> readAll(const std::string& path)
{
    std::vector<unsigned char> bytes;
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f)
        return bytes;
    unsigned char buffer[4096];
    size_t got = 0;
    while ((got = std::fread(buffer, 1, sizeof buffer, f)) > 0)
        bytes.insert(bytes.end(), buffer, buffer + got);
    std::fclose(f);
    return bytes;
}

TEST(AssetGeneration, RepaintsTheBuiltFilesByteForByte)
{
    char pattern[] = "/tmp/quorvex-assets-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string dir = pattern;

    ASSERT_TRUE(writeGalaxyImage(dir + "/g.jpg", 480, 0, 0));
    EXPECT_EQ(readAll(dir + "/g.jpg"), readAll("./Sheets/Galaxy480.jpg"));
    ASSERT_TRUE(writeGalaxyImage(dir + "/s.jpg", 12960, 1440, 5670));
    EXPECT_EQ(readAll(dir + "/s.jpg"), readAll("./Sheets/Galaxy12960s.jpg"));
    ASSERT_TRUE(writePortraitBitmap("industrialist-face", dir + "/f.bmp"));
    EXPECT_EQ(readAll(dir + "/f.bmp"), readAll("Sheets/Industrialist_Face.bmp"));
    EXPECT_FALSE(writePortraitBitmap("no-such-bitmap", dir + "/x.bmp"));

    for (const char* name : {"g.jpg", "s.jpg", "f.bmp", "x.bmp"})
        std::remove((dir + "/" + name).c_str());
    rmdir(dir.c_str());
}

}  // namespace
