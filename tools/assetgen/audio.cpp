/*
 * Synthesises the race loops and radar signals and writes them as 16-bit stereo PCM WAV. Each
 * generator places synthesised hits and notes into a Mixer at times counted in beats or seconds,
 * then calls reverb and finish. writeSoundEffect picks the generator by name and hands its buffer
 * to writeWav, which builds the whole file in memory and writes it in one call.
 */
#include "tools/assetgen/audio.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "tools/assetgen/synth.h"

bool writeWav(const std::string& path, const StereoBuffer& buffer)
{
    const uint32_t frames = static_cast<uint32_t>(buffer.frames());
    // Each frame takes four bytes, two channels of 16 bits each. The same count gives the block
    // align of 4 and the byte rate of AUDIO_RATE * 4 written below.
    const uint32_t dataBytes = frames * 4;
    std::vector<uint8_t> b;
    b.reserve(44 + dataBytes);
    auto put32 = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i)
            b.push_back(static_cast<uint8_t>((v >> (8 * i)) & 0xff));
    };
    auto put16 = [&](uint16_t v) {
        b.push_back(static_cast<uint8_t>(v & 0xff));
        b.push_back(static_cast<uint8_t>(v >> 8));
    };
    auto sample = [&](float v) {
        // Samples are clamped to -1..1 and scaled by 32767, so 1.0 gives 32767, -1.0 gives -32767
        // and 0.5 rounds from 16383.5 to 16384. The int16_t cast keeps the two's-complement bits
        // that put16 writes.
        const long s = std::lround(std::clamp(v, -1.0f, 1.0f) * 32767.0f);
        put16(static_cast<uint16_t>(static_cast<int16_t>(s)));
    };
    b.insert(b.end(), {'R', 'I', 'F', 'F'});
    // The RIFF size counts everything after its own field: the 36 remaining header bytes plus the
    // samples.
    put32(36 + dataBytes);
    b.insert(b.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    put32(16);
    put16(1);
    put16(2);
    put32(AUDIO_RATE);
    put32(AUDIO_RATE * 4);
    put16(4);
    put16(16);
    b.insert(b.end(), {'d', 'a', 't', 'a'});
    put32(dataBytes);
    for (uint32_t i = 0; i < frames; ++i) {
        sample(buffer.left[i]);
        sample(buffer.right[i]);
    }
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) {
        std::printf("Cannot write %s\n", path.c_str());
        return false;
    }
    // fclose runs even when the write came up short, and either failure makes the result false.
    const bool ok = std::fwrite(b.data(), 1, b.size(), f) == b.size();
    return std::fclose(f) == 0 && ok;
}

namespace {

// ---- Race loops: each exactly a whole number of bars, written with wrap-around so
// that the end runs seamlessly into the start when the game replays it ----

StereoBuffer tribalLoop()
{
    // Hand drums in a 12/8 feel with a stuttering glitch at the end of each bar.
    const double bpm = 112.0;
    // At 112 bpm a beat is about 0.536 s, so the two bars give a buffer of about 4.29 s.
    const double beat = 60.0 / bpm;
    const int bars = 2;
    Mixer mix(beat * 4 * bars, true);
    Rng rng(11);
    for (int bar = 0; bar < bars; ++bar) {
        const double t0 = bar * 4 * beat;
        // Twelve triplet steps per bar.
        const int pattern[12] = {2, 0, 1, 1, 0, 1, 2, 0, 1, 1, 1, 0};
        for (int s = 0; s < 12; ++s) {
            const double t = t0 + s * beat / 3.0;
            if (pattern[s] == 2)
                mix.add(tom(72.0, 0.5), t, 0.9f, -0.1f);
            else if (pattern[s] == 1)
                mix.add(tom(s % 2 ? 180.0 : 140.0, 0.25), t, 0.45f + 0.1f * rng.unit(), s % 2 ? 0.4f : -0.35f);
            mix.add(shaker(0.06), t + beat / 6.0, 0.12f, 0.6f);
        }
        // A log-drum call and answer.
        const double call[3] = {0, 0.5, 1.0};
        // The three calls fall at 1.5, 2 and 2.5 beats into the bar, with one pitch in the first
        // bar and another in the second.
        for (double c : call)
            mix.add(fmBell(noteFrequency(bar == 0 ? 57 : 55), 0.35, 2.0, 1.5), t0 + beat * (1.5 + c), 0.22f, 0.2f);
        // Glitch: the last hit chopped into repeats.
        std::vector<float> hit = tom(220.0, 0.08);
        // Six repeats start beat / 12 apart from 3.5 beats, so the last one starts near 3.92
        // beats. Their gain fades from 0.25 to about 0.07 and they pan hard left and right in
        // turn.
        for (int k = 0; k < 6; ++k)
            mix.add(hit, t0 + 3.5 * beat + k * beat / 12.0, 0.25f * (1.0f - k / 7.0f), k % 2 ? 0.7f : -0.7f);
    }
    mix.reverb(0.25f, 0.5f);
    return mix.finish(0.9f);
}

StereoBuffer industrialLoop()
{
    // Steam hammers, a grinding chain and clanking metal in a heavy 4/4.
    const double bpm = 96.0;
    const double beat = 60.0 / bpm;
    const int bars = 2;
    Mixer mix(beat * 4 * bars, true);
    for (int bar = 0; bar < bars; ++bar) {
        const double t0 = bar * 4 * beat;
        for (int b = 0; b < 4; ++b) {
            mix.add(kick(0.5, 50.0), t0 + b * beat, 0.8f, 0.0f);
            mix.add(clank(b % 2 ? 410.0 : 270.0, 0.4), t0 + (b + 0.5) * beat, 0.28f, b % 2 ? 0.5f : -0.5f);
        }
        mix.add(steam(0.35), t0 + 1.75 * beat, 0.25f, 0.3f);
        mix.add(steam(0.5), t0 + 3.25 * beat, 0.2f, -0.3f);
        mix.add(clank(1130.0, 0.7), t0 + 2.0 * beat, 0.2f, 0.1f);
        // Sixteen hats fall on each quarter beat of the bar, and the one on the half-beat of each
        // beat is louder, at 0.12 instead of 0.05.
        for (int s = 0; s < 16; ++s)
            mix.add(hat(0.03), t0 + s * beat / 4.0, s % 4 == 2 ? 0.12f : 0.05f, 0.4f);
        // A low machine drone that follows the bar.
        mix.add(bassNote(noteFrequency(bar == 0 ? 33 : 31), 4 * beat, 0.9f), t0, 0.22f, 0.0f);
    }
    mix.reverb(0.3f, 0.35f);
    return mix.finish(0.9f);
}

StereoBuffer hipHopLoop()
{
    // A laid-back boom-bap beat with a bitcrushed chord stab and a sub bass.
    const double bpm = 88.0;
    const double beat = 60.0 / bpm;
    const int bars = 2;
    Mixer mix(beat * 4 * bars, true);
    // A -1 marks an unused slot, so bar 0 has three kicks and bar 1 has four.
    const double kicks[2][4] = {{0.0, 1.75, 2.5, -1}, {0.0, 0.75, 2.5, 3.25}};
    for (int bar = 0; bar < bars; ++bar) {
        const double t0 = bar * 4 * beat;
        for (double k : kicks[bar])
            if (k >= 0)
                mix.add(kick(0.45, 55.0), t0 + k * beat, 0.85f, 0.0f);
        mix.add(snare(0.25), t0 + 1.0 * beat, 0.5f, 0.05f);
        mix.add(snare(0.25), t0 + 3.0 * beat, 0.5f, 0.05f);
        // Odd eighths are pushed 0.16 of an eighth late, so step 1 sounds at 0.58 beat instead of
        // 0.5.
        for (int s = 0; s < 8; ++s) {
            // Swung eighths.
            const double t = t0 + (s + (s % 2 ? 0.16 : 0.0)) * beat / 2.0;
            mix.add(hat(s % 4 == 3 ? 0.12 : 0.04), t, s % 2 ? 0.1f : 0.16f, -0.3f);
        }
        const int root = bar == 0 ? 53 : 51;
        for (int n : {0, 3, 7, 10}) {
            // Each chord tone is an FM bell crushed with 6 and played twice per bar, at 0.5 and
            // 2.75 beats, panned to opposite sides.
            std::vector<float> stab = crush(fmBell(noteFrequency(root + 12 + n), 0.4, 1.0, 1.2), 6);
            mix.add(stab, t0 + 0.5 * beat, 0.09f, 0.3f);
            mix.add(stab, t0 + 2.75 * beat, 0.07f, -0.3f);
        }
        mix.add(bassNote(noteFrequency(root - 12), 1.5 * beat, 0.3f), t0, 0.35f, 0.0f);
        mix.add(bassNote(noteFrequency(root - 12), 1.0 * beat, 0.3f), t0 + 2.5 * beat, 0.3f, 0.0f);
    }
    mix.reverb(0.2f, 0.3f);
    return mix.finish(0.9f);
}

StereoBuffer radarArtifact()
{
    // A bright rising shimmer: "something valuable is near".
    Mixer mix(0.9, false);
    const int notes[4] = {76, 83, 88, 95};
    // The four notes start 0.07 s apart and pan from -0.4 in steps of 0.27, ending near 0.41.
    for (int i = 0; i < 4; ++i)
        mix.add(fmBell(noteFrequency(notes[i]), 0.5, 3.0, 1.0), i * 0.07, 0.25f, -0.4f + 0.27f * i);
    mix.add(sweep(600.0, 2400.0, 0.5, 0.3f), 0.0, 0.12f, 0.0f);
    mix.reverb(0.35f, 0.5f);
    return mix.finish(0.8f);
}

StereoBuffer radarAlien()
{
    // A warbling descending call: "someone is out there".
    Mixer mix(1.1, false);
    mix.add(sweep(1400.0, 300.0, 0.8, 9.0f), 0.0, 0.35f, 0.0f);
    mix.add(fmBell(noteFrequency(64), 0.6, 1.41, 3.0), 0.15, 0.2f, -0.3f);
    mix.add(fmBell(noteFrequency(59), 0.6, 1.41, 3.0), 0.35, 0.2f, 0.3f);
    mix.reverb(0.4f, 0.5f);
    return mix.finish(0.8f);
}

}  // namespace

bool writeSoundEffect(const std::string& name, const std::string& path)
{
    // An unknown name prints a message and returns false; otherwise the result is whatever
    // writeWav returns.
    if (name == "tribal")
        return writeWav(path, tribalLoop());
    if (name == "industrial")
        return writeWav(path, industrialLoop());
    if (name == "hiphop")
        return writeWav(path, hipHopLoop());
    if (name == "radar-artifact")
        return writeWav(path, radarArtifact());
    if (name == "radar-alien")
        return writeWav(path, radarAlien());
    std::printf("Unknown sound %s\n", name.c_str());
    return false;
}
