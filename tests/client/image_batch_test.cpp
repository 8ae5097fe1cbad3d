#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "SDL_image.h"
#include "client/views/image_batch.h"
#include "client/views/transform.h"
#include "tests/support/drawing.h"
#include "tests/support/files.h"

namespace {

using namespace testsupport;

// A 24-bit picture of varied colours saved as a BMP (the loader goes by content).
void writePicture(const std::string& path, int w, int h, int seed)
{
    SDL_Surface* s = SDL_CreateRGBSurface(SDL_SWSURFACE, w, h, 24, 0xff0000, 0x00ff00, 0x0000ff, 0);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            SDL_Rect at = {static_cast<Sint16>(x), static_cast<Sint16>(y), 1, 1};
            SDL_FillRect(s, &at, SDL_MapRGB(s->format, static_cast<Uint8>(x * 5 + seed), static_cast<Uint8>(y * 3),
                                            static_cast<Uint8>(x ^ y)));
        }
    }
    ASSERT_EQ(SDL_SaveBMP(s, path.c_str()), 0);
    SDL_FreeSurface(s);
}

// The picture loaded and converted on this thread, as the view once did it.
std::string loadedHere(const std::string& path)
{
    SDL_Surface* loaded = IMG_Load(path.c_str());
    if (!loaded)
        return "";
    SDL_Surface* converted = convertTo565(loaded);
    SDL_FreeSurface(loaded);
    const std::string bytes = pixelBytes(converted, rect(0, 0, converted->w, converted->h));
    SDL_FreeSurface(converted);
    return bytes;
}

std::string bytesOf(SDL_Surface* s) { return s ? pixelBytes(s, rect(0, 0, s->w, s->h)) : ""; }

class ImageBatchTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_runDir = std::filesystem::current_path().string();
        ASSERT_TRUE(m_scratch.enter("quorvex-images", "Sheets"));
    }
    void TearDown() override { ASSERT_TRUE(m_scratch.leave()); }

    std::string m_runDir;
    ScratchDirectory m_scratch;
};

TEST_F(ImageBatchTest, PicturesComeOutAsLoadingThemHereWouldGiveThem)
{
    writePicture("Sheets/a.jpg", 61, 40, 1);
    writePicture("Sheets/b.jpg", 300, 7, 2);
    // The build's real JPEG as well, when the assets are there.
    const std::string jpeg = m_runDir + "/Sheets/Galaxy480.jpg";
    std::vector<std::string> paths = {"Sheets/a.jpg", "Sheets/b.jpg"};
    if (std::filesystem::exists(jpeg))
        paths.push_back(jpeg);

    ImageBatch batch(paths);
    ASSERT_EQ(batch.size(), paths.size());
    // Taken in another order than decoded: each waits for its own picture. The last
    // is taken first, so the worker is done before this thread decodes its copies.
    for (size_t i = paths.size(); i-- > 0;) {
        SCOPED_TRACE(paths[i]);
        SDL_Surface* picture = batch.take(i);
        ASSERT_NE(picture, nullptr);
        EXPECT_EQ(picture->format->BitsPerPixel, 16);
        EXPECT_EQ(bytesOf(picture), loadedHere(paths[i]));
        EXPECT_TRUE(batch.isReady(i));
        EXPECT_EQ(batch.take(i), nullptr) << "a picture is handed over once";
        SDL_FreeSurface(picture);
    }
    EXPECT_EQ(batch.take(paths.size()), nullptr);
}

TEST_F(ImageBatchTest, FilesAreReadAtOnceSoLaterChangesDoNotMatter)
{
    writePicture("Sheets/a.jpg", 20, 20, 3);
    const std::string expected = loadedHere("Sheets/a.jpg");
    ImageBatch batch({"Sheets/a.jpg"});
    std::filesystem::remove("Sheets/a.jpg");
    ASSERT_TRUE(m_scratch.leave());  // another working directory, the file gone
    SDL_Surface* picture = batch.take(0);
    EXPECT_EQ(bytesOf(picture), expected);
    if (picture)
        SDL_FreeSurface(picture);
}

TEST_F(ImageBatchTest, MissingAndBrokenFilesGiveNoPictureAndALogLine)
{
    writePicture("Sheets/good.jpg", 10, 10, 4);
    std::FILE* broken = std::fopen("Sheets/broken.jpg", "wb");
    ASSERT_NE(broken, nullptr);
    std::fputs("\xff\xd8\xff not a picture at all", broken);
    std::fclose(broken);

    testing::internal::CaptureStdout();
    {
        ImageBatch batch({"Sheets/missing.jpg", "Sheets/broken.jpg", "Sheets/good.jpg"});
        EXPECT_EQ(batch.take(0), nullptr);
        EXPECT_EQ(batch.take(1), nullptr);
        SDL_Surface* good = batch.take(2);
        EXPECT_NE(good, nullptr);
        if (good)
            SDL_FreeSurface(good);
    }
    const std::string log = testing::internal::GetCapturedStdout();
    EXPECT_NE(log.find("Unable to load Sheets/missing.jpg: "), std::string::npos) << log;
    EXPECT_NE(log.find("Unable to load Sheets/broken.jpg: "), std::string::npos) << log;
    EXPECT_EQ(log.find("good.jpg"), std::string::npos) << log;
}

TEST_F(ImageBatchTest, ABatchDroppedBeforeItsPicturesAreTakenFreesThem)
{
    // Destroyed at once, while the worker may still be decoding, and after it has
    // finished: either way nothing leaks (the sanitizer build checks) and nothing hangs.
    for (int i = 0; i < 4; ++i)
        writePicture("Sheets/p" + std::to_string(i) + ".jpg", 400, 300, i);
    const std::vector<std::string> paths = {"Sheets/p0.jpg", "Sheets/p1.jpg", "Sheets/p2.jpg", "Sheets/p3.jpg"};
    { ImageBatch dropped(paths); }
    {
        ImageBatch finished(paths);
        finished.waitForAll();
        for (size_t i = 0; i < paths.size(); ++i)
            EXPECT_TRUE(finished.isReady(i));
        SDL_Surface* one = finished.take(1);
        EXPECT_NE(one, nullptr);
        if (one)
            SDL_FreeSurface(one);
    }
}

}  // namespace
