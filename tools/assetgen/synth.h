// A small deterministic synthesiser: instrument voices rendered to mono sample
// vectors, and a stereo mixer with panning, wrap-around for seamless loops and a
// reverb. Everything is a pure function of its arguments and fixed seeds.
#pragma once

#include <cstdint>
#include <vector>

#include "tools/assetgen/audio.h"

typedef std::vector<float> Mono;

class Rng {
public:
    explicit Rng(uint32_t seed) : m_state(seed * 2654435761u + 1u) {}
    // 0..1
    float unit();
    // 0..n-1
    int below(int n);

private:
    uint32_t m_state;
};

double noteFrequency(int midiNote);

Mono pluck(double freq, double seconds, float brightness, uint32_t seed);
Mono fmBell(double freq, double seconds, double ratio, double index);
Mono pad(double freq, double seconds, double attack, double release, float cutoff);
Mono bassNote(double freq, double seconds, float growl);
Mono kick(double seconds, double lowFreq);
Mono snare(double seconds);
Mono hat(double seconds);
Mono tom(double freq, double seconds);
Mono shaker(double seconds);
Mono clank(double freq, double seconds);
Mono steam(double seconds);
// A sine sweep from one frequency to another with a vibrato of the given rate (Hz).
Mono sweep(double from, double to, double seconds, float vibrato);
// Keeps only the given number of amplitude bits: a gritty, lo-fi sound.
Mono crush(const Mono& in, int bits);

class Mixer {
public:
    // wrap: sound past the end continues at the start (for loops).
    Mixer(double seconds, bool wrap);
    void add(const Mono& sound, double atSeconds, float gain, float pan);
    // Freeverb-like room; on a wrapped mixer the tail wraps too.
    void reverb(float wet, float roomSize);
    // A feedback echo of the given delay, in beats of the given length.
    void echo(double delaySeconds, float feedback, float wet);
    // Adds another mixer's sound, frame by frame from the start.
    void addMix(const Mixer& other, float gain);
    // Fades the last seconds out to silence.
    void fadeOut(double seconds);
    // Normalises to the given peak and returns the result.
    StereoBuffer finish(float peak);

private:
    StereoBuffer m_buffer;
    bool m_wrap;
};
