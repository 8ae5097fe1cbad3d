// Sounds and music opened with the mixer the way the game opens them: every file
// loads, the race loops and radar signals have their lengths, the tracks last a minute
// or more; and the mixer's wrap-around that makes the loops seamless.
#include <gtest/gtest.h>

#include "SDL.h"
#include "SDL_mixer.h"
#include "tools/assetgen/synth.h"

namespace {

class Audio : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        ASSERT_EQ(SDL_Init(SDL_INIT_AUDIO), 0) << SDL_GetError();
        ASSERT_EQ(Mix_OpenAudio(44100, AUDIO_S16LSB, 2, 1024), 0) << Mix_GetError();
    }
    static void TearDownTestSuite()
    {
        Mix_CloseAudio();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }

    // Seconds of sound in a chunk at the mixer's format.
    static double seconds(const Mix_Chunk* chunk)
    {
        int rate = 0, channels = 0;
        Uint16 format = 0;
        Mix_QuerySpec(&rate, &format, &channels);
        return static_cast<double>(chunk->alen) / (rate * channels * 2);
    }
};

struct SoundFile {
    const char* path;
    double minSeconds;
    double maxSeconds;
};

TEST_F(Audio, SoundsLoadWithTheirLengths)
{
    const SoundFile sounds[] = {
        {"Sounds/TribalGlitchLoop1.ogg", 2.0, 10.0},  {"Sounds/IndustrialMekaLoop.ogg", 2.0, 10.0},
        {"Sounds/GlitchHipHopBeat2.ogg", 2.0, 10.0},  {"Sounds/PellowinSpaceNoise4.ogg", 0.2, 2.0},
        {"Sounds/PellowinSpaceNoise2.ogg", 0.2, 2.0},
    };
    for (const SoundFile& s : sounds) {
        SCOPED_TRACE(s.path);
        Mix_Chunk* chunk = Mix_LoadWAV_RW(SDL_RWFromFile(s.path, "rb"), 1);
        ASSERT_NE(chunk, nullptr) << Mix_GetError();
        EXPECT_GE(seconds(chunk), s.minSeconds);
        EXPECT_LE(seconds(chunk), s.maxSeconds);
        Mix_FreeChunk(chunk);
    }
}

TEST_F(Audio, MusicTracksLoadAndLastAMinuteOrMore)
{
    const char* tracks[] = {"Music/quillabrandor+zerog.ogg", "Music/HeavenGate.ogg",
                            "Music/quillabrandor+antigravity.ogg", "Music/quillabrandor+etacarinae.ogg",
                            "Music/quillabrandor+spaceradio.ogg"};
    for (const char* track : tracks) {
        SCOPED_TRACE(track);
        Mix_Music* music = Mix_LoadMUS(track);
        ASSERT_NE(music, nullptr) << Mix_GetError();
        Mix_FreeMusic(music);
        // The whole track decoded, to measure it.
        Mix_Chunk* chunk = Mix_LoadWAV(track);
        ASSERT_NE(chunk, nullptr) << Mix_GetError();
        EXPECT_GE(seconds(chunk), 60.0);
        Mix_FreeChunk(chunk);
    }
}

TEST(LoopMixer, SoundPastTheEndOfALoopContinuesAtItsStart)
{
    const Mono click(AUDIO_RATE / 10, 0.5f);  // 0.1 s
    Mixer loop(1.0, true);
    loop.add(click, 0.95, 1.0f, 0.0f);
    Mixer once(1.0, false);
    once.add(click, 0.95, 1.0f, 0.0f);
    const StereoBuffer wrapped = loop.finish(1.0f);
    const StereoBuffer cut = once.finish(1.0f);
    ASSERT_EQ(wrapped.frames(), static_cast<size_t>(AUDIO_RATE));
    // 0.05 s of the click lies beyond the end: at the start of the loop, not of the one-shot.
    EXPECT_GT(wrapped.left[AUDIO_RATE / 40], 0.5f);
    EXPECT_EQ(cut.left[AUDIO_RATE / 40], 0.0f);
    EXPECT_EQ(wrapped.left[AUDIO_RATE / 10], 0.0f);
}

}  // namespace
