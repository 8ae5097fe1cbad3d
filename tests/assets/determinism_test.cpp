// Every build must write the same asset bytes: painting a picture again in another
// process gives exactly the file the build made.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "tools/assetgen/galaxy_images.h"
#include "tools/assetgen/portraits.h"

#include "tests/support/files.h"

namespace {

TEST(AssetGeneration, RepaintsTheBuiltFilesByteForByte)
{
    // mkdtemp replaces the six X's in place and creates the directory, so the pattern must be a
    // writable array, not a string literal.
    char pattern[] = "/tmp/quorvex-assets-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string dir = pattern;

    ASSERT_TRUE(writeGalaxyImage(dir + "/g.jpg", 480, 0, 0));
    EXPECT_EQ(testsupport::readFileBytes(dir + "/g.jpg"), testsupport::readFileBytes("./Sheets/Galaxy480.jpg"));
    // These arguments match the size 12960, width 1440 and offset 5670 that the images test lists
    // for Galaxy12960s.jpg.
    ASSERT_TRUE(writeGalaxyImage(dir + "/s.jpg", 12960, 1440, 5670));
    EXPECT_EQ(testsupport::readFileBytes(dir + "/s.jpg"), testsupport::readFileBytes("./Sheets/Galaxy12960s.jpg"));
    ASSERT_TRUE(writePortraitBitmap("industrialist-face", dir + "/f.bmp"));
    EXPECT_EQ(testsupport::readFileBytes(dir + "/f.bmp"), testsupport::readFileBytes("Sheets/Industrialist_Face.bmp"));
    // An unknown portrait name must fail; x.bmp still appears in the cleanup list, because
    // removing a file that was never written just returns an error.
    EXPECT_FALSE(writePortraitBitmap("no-such-bitmap", dir + "/x.bmp"));

    for (const char* name : {"g.jpg", "s.jpg", "f.bmp", "x.bmp"})
        std::remove((dir + "/" + name).c_str());
    // rmdir only removes an empty directory, so the files have to be removed first.
    rmdir(dir.c_str());
}

}  // namespace
