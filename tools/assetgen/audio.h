// Synthesised sounds and music: the race loops, the radar signals and five music
// tracks, written as 16-bit stereo WAV at 44,100 Hz for the Vorbis encoder.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

const int AUDIO_RATE = 44100;

// Interleaved stereo samples, -1..1.
struct StereoBuffer {
    std::vector<float> left;
    std::vector<float> right;

    explicit StereoBuffer(size_t frames = 0) : left(frames, 0.0f), right(frames, 0.0f) {}
    size_t frames() const { return left.size(); }
};

bool writeWav(const std::string& path, const StereoBuffer& buffer);
// name: tribal, industrial, hiphop, radar-artifact, radar-alien.
bool writeSoundEffect(const std::string& name, const std::string& path);
// index 0..4.
bool writeMusicTrack(int index, const std::string& path);
