#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "SDL.h"
#include "SDL_mixer.h"
#include "client/sound.h"
#include "tests/support/files.h"
#include "world/util/random.h"

namespace {

using namespace testsupport;

// The inverse of the generator's multiplier modulo 2^31 - 1: one step back.
const int64_t MULTIPLIER_INVERSE = 1407677000;

// The stored state whose next draw has the internal value `next`.
int32_t stateBefore(int64_t next)
{
    const int64_t previous = next * MULTIPLIER_INVERSE % RANDOM_MODULUS;
    return static_cast<int32_t>(previous) ^ RANDOM_STORAGE_MASK;
}

// Internal values whose draws are 0.5 and 1.0.
const int64_t DRAWS_HALF = 1073741824;
const int64_t DRAWS_ONE = 2147483646;

std::atomic<int> g_finished[SOUND_COUNT];
std::atomic<long> g_mixes{0};
std::atomic<long> g_audibleMixes{0};

void countFinished(int channel)
{
    if (channel >= 0 && channel < SOUND_COUNT)
        ++g_finished[channel];
}

// Runs on the mixer's thread after every mixed buffer.
void watchOutput(void*, Uint8* stream, int length)
{
    bool audible = false;
    for (int i = 0; i < length && !audible; ++i)
        audible = stream[i] != 0;
    ++g_mixes;
    if (audible)
        ++g_audibleMixes;
}

// One frame of a loop that wants a condition: a short wait, bounded by the caller.
void frame() { SDL_Delay(2); }

// Sound tests choose their audio driver (the dummy one unless they say otherwise)
// and, when they need short tracks, work in a directory of their own where the
// radar signals stand in for the music.
class SoundTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (auto& f : g_finished)
            f = 0;
        g_mixes = 0;
        g_audibleMixes = 0;
    }
    void TearDown() override
    {
        m_sound.reset();
        Mix_ChannelFinished(nullptr);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        if (!m_scratch.path().empty())
            m_scratch.leave();
    }

    // The disk driver mixes into a file as fast as a short delay per buffer lets it.
    void useDiskDriver()
    {
        setenv("SDL_AUDIODRIVER", "disk", 1);
        setenv("SDL_DISKAUDIODELAY", "2", 1);
        setenv("SDL_DISKAUDIOFILE", (m_scratch.path() + "/mixed.raw").c_str(), 1);
    }

    // A scratch directory with the real sounds and, for the tracks present, a short
    // signal in place of each.
    void shortTracks(const std::vector<bool>& present)
    {
        ASSERT_TRUE(m_scratch.enter("quorvex-sound", "Music"));
        namespace fs = std::filesystem;
        const std::string run = QUORVEX_RUN_DIR_PATH;
        fs::create_directories("Sounds");
        for (int i = 0; i < SOUND_COUNT; ++i)
            fs::copy_file(run + "/" + SOUND_PATHS[i], SOUND_PATHS[i]);
        for (int i = 0; i < MUSIC_TRACK_COUNT; ++i)
            if (present[static_cast<size_t>(i)])
                fs::copy_file(run + "/" + SOUND_PATHS[SOUND_RADAR_ALIEN], MUSIC_PATHS[i]);
    }

    void start(int64_t firstDraw = DRAWS_HALF)
    {
        g_randomSeed = stateBefore(firstDraw);
        m_sound.reset(new SoundManager());
        ASSERT_TRUE(SoundManager::isAudioOpen());
        Mix_ChannelFinished(countFinished);
    }

    ScratchDirectory m_scratch;
    std::unique_ptr<SoundManager> m_sound;
};

TEST_F(SoundTest, TheStartTrackComesFromTheClock)
{
    const struct {
        int64_t draw;
        int start;
    } cases[] = {{DRAWS_HALF, 2}, {DRAWS_ONE, 0}};
    for (const auto& c : cases) {
        g_randomSeed = stateBefore(c.draw);
        SoundManager sound;
        EXPECT_EQ(SoundManager::musicTrack(), c.start);
        // The start is advanced before the first play.
        SoundManager::updateMusic();
        EXPECT_EQ(SoundManager::musicTrack(), (c.start + 1) % MUSIC_TRACK_COUNT);
        EXPECT_TRUE(Mix_PlayingMusic());
        // A playing track is left alone.
        SoundManager::updateMusic();
        EXPECT_EQ(SoundManager::musicTrack(), (c.start + 1) % MUSIC_TRACK_COUNT);
    }
}

TEST_F(SoundTest, MusicAdvancesTrackByTrackAndSkipsAMissingOne)
{
    shortTracks({true, true, true, true, false});
    useDiskDriver();
    start();  // start index 2: track 3 is heard first

    std::vector<int> heard;
    std::vector<bool> playing;
    for (int i = 0; i < 20000 && heard.size() < 4; ++i) {
        SoundManager::updateMusic();
        if (heard.empty() || heard.back() != SoundManager::musicTrack()) {
            heard.push_back(SoundManager::musicTrack());
            playing.push_back(Mix_PlayingMusic() != 0);
        }
        frame();
    }
    // After 3 the missing 4 plays nothing and the next frame goes on to 0, then 1.
    EXPECT_EQ(heard, (std::vector<int>{3, 4, 0, 1}));
    EXPECT_EQ(playing, (std::vector<bool>{true, false, true, true}));
}

TEST_F(SoundTest, TheRaceLoopPlaysWhileTheMusicIsPaused)
{
    shortTracks({true, true, true, true, true});
    useDiskDriver();
    start();
    SoundManager::updateMusic();
    ASSERT_EQ(SoundManager::musicTrack(), 3);

    // Paused twice: the music is silent and its sequence stands still.
    SoundManager::pauseMusic();
    SoundManager::pauseMusic();
    EXPECT_TRUE(Mix_PausedMusic());
    Mix_SetPostMix(watchOutput, nullptr);
    const long mixesBefore = g_mixes;
    for (int i = 0; i < 5000 && g_mixes < mixesBefore + 20; ++i)
        frame();
    ASSERT_GE(g_mixes, mixesBefore + 20);
    const long audibleWhilePaused = g_audibleMixes;

    // The loop, replayed each frame, is heard and restarts each time it ends.
    for (int i = 0; i < 20000 && g_finished[SOUND_INDUSTRIALIST_LOOP] < 2; ++i) {
        SoundManager::updateMusic();
        SoundManager::playSound(SOUND_INDUSTRIALIST_LOOP);
        frame();
    }
    EXPECT_GE(g_finished[SOUND_INDUSTRIALIST_LOOP].load(), 2);
    SoundManager::playSound(SOUND_INDUSTRIALIST_LOOP);
    EXPECT_TRUE(Mix_Playing(SOUND_INDUSTRIALIST_LOOP));
    EXPECT_EQ(SoundManager::musicTrack(), 3);
    EXPECT_TRUE(Mix_PausedMusic());
    Mix_SetPostMix(nullptr, nullptr);
    EXPECT_EQ(audibleWhilePaused, 0);
    EXPECT_GT(g_audibleMixes.load(), 0);

    // Resumed once after two pauses: the track goes on to its end, then the next.
    SoundManager::stopSound(ALL_SOUND_CHANNELS);
    EXPECT_FALSE(Mix_Playing(SOUND_INDUSTRIALIST_LOOP));
    SoundManager::resumeMusic();
    EXPECT_FALSE(Mix_PausedMusic());
    for (int i = 0; i < 20000 && SoundManager::musicTrack() == 3; ++i) {
        SoundManager::updateMusic();
        frame();
    }
    EXPECT_EQ(SoundManager::musicTrack(), 4);
}

TEST_F(SoundTest, ABusyChannelIsNotRestarted)
{
    shortTracks({true, true, true, true, true});
    useDiskDriver();
    start();
    SoundManager::playSound(SOUND_RADAR_ARTIFACT);
    ASSERT_TRUE(Mix_Playing(SOUND_RADAR_ARTIFACT));
    // A replay of a busy channel would end the signal early each time.
    for (int i = 0; i < 200; ++i)
        SoundManager::playSound(SOUND_RADAR_ARTIFACT);
    EXPECT_LE(g_finished[SOUND_RADAR_ARTIFACT].load(), 1);
    // Once it has ended the next call plays it again.
    for (int i = 0; i < 20000 && g_finished[SOUND_RADAR_ARTIFACT] == 0; ++i)
        frame();
    ASSERT_EQ(g_finished[SOUND_RADAR_ARTIFACT].load(), 1);
    SoundManager::playSound(SOUND_RADAR_ARTIFACT);
    EXPECT_TRUE(Mix_Playing(SOUND_RADAR_ARTIFACT));
}

TEST_F(SoundTest, MuteSilencesEverythingUntilUnmuted)
{
    start();
    // Nothing plays: stopping every channel does nothing.
    SoundManager::stopSound(ALL_SOUND_CHANNELS);
    EXPECT_FALSE(Mix_Playing(-1));

    EXPECT_TRUE(SoundManager::toggleMute());
    EXPECT_TRUE(SoundManager::isMuted());
    SoundManager::updateMusic();
    SoundManager::playSound(SOUND_ANCIENT_LOOP);
    EXPECT_TRUE(Mix_Playing(SOUND_ANCIENT_LOOP));
    EXPECT_EQ(Mix_VolumeMusic(-1), 0);
    const int channels = Mix_AllocateChannels(-1);
    for (int ch = 0; ch < channels; ++ch)
        EXPECT_EQ(Mix_Volume(ch, -1), 0) << ch;

    EXPECT_FALSE(SoundManager::toggleMute());
    EXPECT_EQ(Mix_VolumeMusic(-1), FULL_VOLUME);
    for (int ch = 0; ch < channels; ++ch)
        EXPECT_EQ(Mix_Volume(ch, -1), FULL_VOLUME) << ch;
}

TEST_F(SoundTest, MissingFilesAreSilence)
{
    ASSERT_TRUE(m_scratch.enter("quorvex-sound", ""));
    testing::internal::CaptureStdout();
    start();
    for (int i = 0; i < SOUND_COUNT; ++i) {
        SoundManager::playSound(i);
        EXPECT_FALSE(Mix_Playing(i)) << i;
    }
    // Every track is missing: each frame moves on, nothing plays.
    std::vector<int> tracks;
    for (int i = 0; i < 6; ++i) {
        SoundManager::updateMusic();
        tracks.push_back(SoundManager::musicTrack());
        EXPECT_FALSE(Mix_PlayingMusic());
    }
    EXPECT_EQ(tracks, (std::vector<int>{3, 4, 0, 1, 2, 3}));
    SoundManager::pauseMusic();
    SoundManager::resumeMusic();
    m_sound.reset();
    const std::string log = testing::internal::GetCapturedStdout();
    for (const char* path : SOUND_PATHS)
        EXPECT_NE(log.find(path), std::string::npos) << path;
    for (const char* path : MUSIC_PATHS)
        EXPECT_NE(log.find(path), std::string::npos) << path;
}

TEST_F(SoundTest, NoAudioDeviceIsOneLogLineAndASilentGame)
{
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    testing::internal::CaptureStdout();
    {
        g_randomSeed = stateBefore(DRAWS_HALF);
        SoundManager sound;
        EXPECT_FALSE(SoundManager::isAudioOpen());
        EXPECT_EQ(SoundManager::musicTrack(), 2);
        for (int frames = 0; frames < 3; ++frames) {
            SoundManager::updateMusic();
            SoundManager::playSound(SOUND_FUTURIST_LOOP);
            SoundManager::pauseMusic();
            SoundManager::resumeMusic();
            SoundManager::stopSound(SOUND_FUTURIST_LOOP);
            SoundManager::stopSound(ALL_SOUND_CHANNELS);
        }
        // The mute switch still answers, for the player's message.
        EXPECT_TRUE(SoundManager::toggleMute());
        EXPECT_FALSE(SoundManager::toggleMute());
    }
    const std::string log = testing::internal::GetCapturedStdout();
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.find('\n'), log.size() - 1) << log;
    EXPECT_EQ(log.rfind("No sound: ", 0), 0u) << log;
    EXPECT_EQ(SDL_WasInit(SDL_INIT_AUDIO), 0u);
}

}  // namespace
