// Sound and music: the three alien races' loops and the two radar signals on mixer
// channels of their own (a sound's index is its channel), and five music tracks
// played one after another, forever, from a random start. The object holds nothing;
// the state is module-level, and every operation is static.
//
// A machine without a working audio device plays the game silently: the constructor
// logs one line saying why, and every operation then does nothing. A sound or track
// that fails to load is silence (a track is skipped), never a crash.
#pragma once

#include <cstdint>

enum SoundIndex {
    SOUND_ANCIENT_LOOP = 0,
    SOUND_INDUSTRIALIST_LOOP = 1,
    SOUND_FUTURIST_LOOP = 2,
    SOUND_RADAR_ARTIFACT = 3,
    SOUND_RADAR_ALIEN = 4
};
const int SOUND_COUNT = 5;
const int MUSIC_TRACK_COUNT = 5;
// Stands for every channel in stopSound.
const int ALL_SOUND_CHANNELS = -1;

const int AUDIO_FREQUENCY = 44100;
const int AUDIO_CHANNELS = 2;
const int AUDIO_BUFFER_SAMPLES = 1024;
const int FULL_VOLUME = 128;

extern const char* const SOUND_PATHS[SOUND_COUNT];
extern const char* const MUSIC_PATHS[MUSIC_TRACK_COUNT];

class SoundManager {
public:
    // Opens the audio device and loads the sounds and tracks; no music starts here.
    SoundManager();
    // Halts everything, frees the sounds and tracks and closes the device.
    ~SoundManager();
    SoundManager(const SoundManager&) = delete;
    SoundManager& operator=(const SoundManager&) = delete;

    // Once per frame of every loop: when no music plays (a paused track counts as
    // playing), the next track starts, once.
    static void updateMusic();
    // Plays sound i once on channel i unless that channel is still playing.
    static void playSound(int index);
    // Halts channel ch if it plays; ALL_SOUND_CHANNELS halts every channel.
    static void stopSound(int channel);
    static void pauseMusic();
    static void resumeMusic();
    // Flips the mute switch; true when now muted.
    static bool toggleMute();

    // True while the audio device is open.
    static bool isAudioOpen();
    static bool isMuted();
    // The index of the current (last started) track.
    static int musicTrack();
};
