/*
 * Keeps all audio state in file-level globals that the constructor fills and the destructor
 * empties. It starts the audio subsystem if needed, opens the mixer, then loads each chunk and
 * track, logging each failure. Every static operation checks g_audioOpen first, so with no device
 * it does nothing. A sound plays on the channel numbered by its index. updateMusic advances one
 * track whenever none is playing.
 */
#include "client/sound.h"

#include <string>

#include "SDL.h"
#include "SDL_mixer.h"
#include "world/util/log.h"
#include "world/util/random.h"

const char* const SOUND_PATHS[SOUND_COUNT] = {
    "Sounds/TribalGlitchLoop1.ogg", "Sounds/IndustrialMekaLoop.ogg", "Sounds/GlitchHipHopBeat2.ogg",
    "Sounds/PellowinSpaceNoise4.ogg", "Sounds/PellowinSpaceNoise2.ogg"};
const char* const MUSIC_PATHS[MUSIC_TRACK_COUNT] = {
    "Music/quillabrandor+zerog.ogg", "Music/HeavenGate.ogg", "Music/quillabrandor+antigravity.ogg",
    "Music/quillabrandor+etacarinae.ogg", "Music/quillabrandor+spaceradio.ogg"};

namespace {
Mix_Chunk* g_sounds[SOUND_COUNT] = {};
Mix_Music* g_music[MUSIC_TRACK_COUNT] = {};
// updateMusic steps past this index before playing, so the first track heard is the one after the
// randomly drawn start.
int g_musicTrack = 0;
uint8_t g_soundMuted = 0;
bool g_audioOpen = false;
// The audio subsystem was started here, so it is ours to stop.
bool g_audioStartedHere = false;

// The music and every channel at one volume.
void setVolumes(int volume)
{
    Mix_VolumeMusic(volume);
    Mix_Volume(ALL_SOUND_CHANNELS, volume);
}
}  // namespace

SoundManager::SoundManager()
{
    g_soundMuted = 0;
    g_audioOpen = false;
    g_audioStartedHere = false;
    if (SDL_WasInit(SDL_INIT_AUDIO) == 0) {
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) < 0) {
            logLine(std::string("No sound: the audio system cannot start: ") + SDL_GetError());
        } else {
            g_audioStartedHere = true;
        }
    }
    // Checked again rather than in an else, so a subsystem already started elsewhere is used too.
    // A failed open shuts the subsystem only if this constructor started it.
    if (SDL_WasInit(SDL_INIT_AUDIO) != 0) {
        if (Mix_OpenAudio(AUDIO_FREQUENCY, AUDIO_S16LSB, AUDIO_CHANNELS, AUDIO_BUFFER_SAMPLES) < 0) {
            logLine(std::string("No sound: the audio device cannot be opened: ") + Mix_GetError());
            if (g_audioStartedHere)
                SDL_QuitSubSystem(SDL_INIT_AUDIO);
            g_audioStartedHere = false;
        } else {
            g_audioOpen = true;
        }
    }
    if (g_audioOpen) {
        Mix_VolumeMusic(FULL_VOLUME);
        for (int i = 0; i < SOUND_COUNT; ++i) {
            g_sounds[i] = Mix_LoadWAV_RW(SDL_RWFromFile(SOUND_PATHS[i], "rb"), 1);
            if (!g_sounds[i])
                logLine(std::string("Unable to load sound ") + SOUND_PATHS[i] + ": " + Mix_GetError());
        }
        for (int i = 0; i < MUSIC_TRACK_COUNT; ++i) {
            g_music[i] = Mix_LoadMUS(MUSIC_PATHS[i]);
            if (!g_music[i])
                logLine(std::string("Unable to load music ") + MUSIC_PATHS[i] + ": " + Mix_GetError());
        }
        Mix_VolumeMusic(FULL_VOLUME);
    }
    // random01 may return exactly 1.0, hence the modulo.
    g_musicTrack = static_cast<int>(random01() * MUSIC_TRACK_COUNT) % MUSIC_TRACK_COUNT;
}

SoundManager::~SoundManager()
{
    if (!g_audioOpen)
        return;
    Mix_HaltMusic();
    for (int i = 0; i < MUSIC_TRACK_COUNT; ++i) {
        Mix_HaltChannel(i);
        if (g_music[i])
            Mix_FreeMusic(g_music[i]);
        g_music[i] = nullptr;
    }
    for (int i = 0; i < SOUND_COUNT; ++i) {
        if (g_sounds[i])
            Mix_FreeChunk(g_sounds[i]);
        g_sounds[i] = nullptr;
    }
    // The mixer closes after every chunk and track is freed. The subsystem is shut only when the
    // constructor started it.
    Mix_CloseAudio();
    if (g_audioStartedHere)
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    g_audioStartedHere = false;
    g_audioOpen = false;
}

void SoundManager::updateMusic()
{
    if (!g_audioOpen || Mix_PlayingMusic())
        return;
    // Wraps after the last track, so 4 goes to 0. A track that failed to load leaves nothing
    // playing, so the next call moves on past it.
    g_musicTrack = g_musicTrack + 1 >= MUSIC_TRACK_COUNT ? 0 : g_musicTrack + 1;
    if (g_music[g_musicTrack])
        Mix_PlayMusic(g_music[g_musicTrack], 0);
}

void SoundManager::playSound(int index)
{
    if (!g_audioOpen || index < 0 || index >= SOUND_COUNT || !g_sounds[index])
        return;
    // A sound still playing on its channel is left alone, so calling every frame replays it only
    // after it ends.
    if (!Mix_Playing(index))
        Mix_PlayChannel(index, g_sounds[index], 0);
}

void SoundManager::stopSound(int channel)
{
    // Lets -1 through: Mix_Playing(-1) counts all playing channels and Mix_HaltChannel(-1) halts
    // them all.
    if (!g_audioOpen || channel < ALL_SOUND_CHANNELS)
        return;
    if (Mix_Playing(channel))
        Mix_HaltChannel(channel);
}

void SoundManager::pauseMusic()
{
    if (g_audioOpen && !Mix_PausedMusic())
        Mix_PauseMusic();
}

void SoundManager::resumeMusic()
{
    if (g_audioOpen && Mix_PausedMusic())
        Mix_ResumeMusic();
}

bool SoundManager::toggleMute()
{
    // The switch flips even without a device, so isMuted still reports it. The music and every
    // channel are set to 0 or 128.
    g_soundMuted = !g_soundMuted;
    if (g_audioOpen)
        setVolumes(g_soundMuted ? 0 : FULL_VOLUME);
    return g_soundMuted != 0;
}

bool SoundManager::isAudioOpen() { return g_audioOpen; }
bool SoundManager::isMuted() { return g_soundMuted != 0; }
int SoundManager::musicTrack() { return g_musicTrack; }
