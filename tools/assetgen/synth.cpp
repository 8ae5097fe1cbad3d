/*
 * Renders instrument voices sample by sample into Mono vectors of framesOf(seconds) frames, and
 * mixes them into a stereo buffer. The voices share a few private helpers: a band-limited saw
 * table read with interpolation, a linear attack/decay/sustain/release envelope, and a seeded
 * xorshift noise source. Noise seeds are fixed or passed in, so equal arguments give equal
 * samples. A Mixer is sized once; add() and addMix() sum sounds into it, and reverb(), echo() and
 * fadeOut() rework the whole buffer in place. finish() scales by the peak found at the moment it
 * is called, so it belongs after every other step.
 */
#include "tools/assetgen/synth.h"

#include <algorithm>
#include <cmath>

namespace {

const double TAU = 6.283185307179586;

// Negative durations clamp to zero frames; the product is truncated, so any fraction of a frame is
// dropped.
size_t framesOf(double seconds) { return static_cast<size_t>(std::max(0.0, seconds) * AUDIO_RATE); }

// A band-limited sawtooth cycle, read with linear interpolation.
const std::vector<float>& sawTable()
{
    // Built once, on first use, as a static local. It holds 2049 entries for a 2048-step cycle:
    // entry 2048 repeats entry 0, so sawAt can read t[i + 1] at i = 2047 without wrapping. Summing
    // only 16 harmonics, each at 1/h, keeps the cycle band-limited, and 0.55 scales the sum down.
    static std::vector<float> table = [] {
        const int n = 2048;
        std::vector<float> t(n + 1, 0.0f);
        for (int i = 0; i <= n; ++i) {
            double v = 0.0;
            for (int h = 1; h <= 16; ++h)
                v += std::sin(TAU * h * i / n) / h;
            t[static_cast<size_t>(i)] = static_cast<float>(v * 0.55);
        }
        return t;
    }();
    return table;
}

float sawAt(double phase)
{
    const std::vector<float>& t = sawTable();
    // Only the fractional part of the phase is used, so any phase, including a negative one, maps
    // into the cycle. For example, phase 1.25 gives p = 512, i = 512 and f = 0.
    const double p = (phase - std::floor(phase)) * 2048.0;
    const size_t i = static_cast<size_t>(p);
    const float f = static_cast<float>(p - static_cast<double>(i));
    return t[i] + (t[i + 1] - t[i]) * f;
}

float envelope(double t, double attack, double decay, float sustain, double release, double length)
{
    float level;
    // With attack or decay set to zero, its branch is never taken for t >= 0, so no division by
    // zero occurs. For example, attack 0.01 at t = 0.005 gives level 0.5.
    if (t < attack)
        level = static_cast<float>(t / attack);
    else if (t < attack + decay)
        level = 1.0f - (1.0f - sustain) * static_cast<float>((t - attack) / decay);
    else
        level = sustain;
    // The release scales whatever stage is current, so it can cut into the attack. For length 1,
    // release 0.05 and t = 0.975, the level is halved. The max clamps times past the end to
    // silence.
    if (t > length - release)
        level *= static_cast<float>(std::max(0.0, (length - t) / release));
    return level;
}

// Deterministic white noise.
class Noise {
public:
    // OR-ing in 1 keeps the state nonzero, because a zero xorshift state would stay zero forever.
    explicit Noise(uint32_t seed) : m_state(seed | 1u) {}
    float next()
    {
        m_state ^= m_state << 13;
        m_state ^= m_state >> 17;
        m_state ^= m_state << 5;
        // Dividing the 32-bit state by 2^31 and subtracting 1 maps it onto [-1, 1).
        return static_cast<float>(m_state) / 2147483648.0f - 1.0f;
    }

private:
    uint32_t m_state;
};

}  // namespace

float Rng::unit()
{
    // A 32-bit linear congruential step that wraps modulo 2^32. Only the top 24 bits are kept,
    // giving a value in [0, 1).
    m_state = m_state * 1664525u + 1013904223u;
    return static_cast<float>(m_state >> 8) / 16777216.0f;
}

// The min guards against float rounding pushing unit() * n up to n.
int Rng::below(int n) { return std::min(n - 1, static_cast<int>(unit() * static_cast<float>(n))); }

// MIDI note 69 is 440 Hz and each step is a semitone, so note 81 gives 880 Hz and note 57 gives
// 220 Hz.
double noteFrequency(int midiNote) { return 440.0 * std::pow(2.0, (midiNote - 69) / 12.0); }

Mono pluck(double freq, double seconds, float brightness, uint32_t seed)
{
    // Karplus-Strong string: a noise burst circulating in a damped delay line.
    Mono out(framesOf(seconds));
    // The delay length sets the pitch: the rate divided by the frequency, rounded. It is at least
    // 2, so the line always has a distinct next cell.
    const size_t period = std::max<size_t>(2, static_cast<size_t>(AUDIO_RATE / freq + 0.5));
    std::vector<float> line(period);
    Noise noise(seed);
    float lp = 0.0f;
    for (float& v : line) {
        // Brightness is the one-pole smoothing coefficient for the initial burst: 1 copies raw
        // noise, and smaller values give a duller pluck.
        lp = lp + brightness * (noise.next() - lp);
        v = lp;
    }
    // Higher notes decay faster. At 1000 Hz the damping is 0.994, against 0.996 near 0 Hz.
    const float damping = 0.996f - 0.002f * static_cast<float>(freq / 1000.0);
    size_t pos = 0;
    for (size_t i = 0; i < out.size(); ++i) {
        const size_t next = (pos + 1) % period;
        const float v = line[pos];
        // Averaging each cell with its neighbour low-passes the loop on every trip, so high
        // partials die first.
        line[pos] = damping * 0.5f * (v + line[next]);
        out[i] = v * envelope(static_cast<double>(i) / AUDIO_RATE, 0.002, 0.0, 1.0f, 0.05, seconds);
        pos = next;
    }
    return out;
}

Mono fmBell(double freq, double seconds, double ratio, double index)
{
    Mono out(framesOf(seconds));
    for (size_t i = 0; i < out.size(); ++i) {
        const double t = static_cast<double>(i) / AUDIO_RATE;
        // The decay reaches e^-3, about 0.05, at the end of the note. It scales both the amplitude
        // and the modulation depth, so the bell loses brightness as it fades.
        const double decay = std::exp(-t * 3.0 / seconds);
        const double mod = index * decay * std::sin(TAU * freq * ratio * t);
        const float env = envelope(t, 0.003, 0.0, 1.0f, 0.03, seconds);
        out[i] = static_cast<float>(std::sin(TAU * freq * t + mod) * decay) * env;
    }
    return out;
}

Mono pad(double freq, double seconds, double attack, double release, float cutoff)
{
    // Three detuned saws through a gentle low-pass that opens with the swell.
    Mono out(framesOf(seconds));
    const double detune[3] = {1.0, 1.0035, 0.9962};
    // Staggered starting phases keep the three saws from lining up at the onset.
    double phase[3] = {0.0, 0.31, 0.67};
    float lp1 = 0.0f, lp2 = 0.0f;
    for (size_t i = 0; i < out.size(); ++i) {
        const double t = static_cast<double>(i) / AUDIO_RATE;
        float v = 0.0f;
        for (int k = 0; k < 3; ++k) {
            phase[k] += freq * detune[k] / AUDIO_RATE;
            v += sawAt(phase[k]);
        }
        const float env = envelope(t, attack, 0.0, 1.0f, release, seconds);
        // The filter coefficient is cutoff * 0.5 when the envelope is silent and rises to cutoff
        // at full level. It is capped at 0.9 so the two stages always smooth.
        const float a = std::min(0.9f, cutoff * (0.5f + 0.5f * env));
        lp1 += a * (v - lp1);
        lp2 += a * (lp1 - lp2);
        // 0.33 offsets summing three saws.
        out[i] = lp2 * env * 0.33f;
    }
    return out;
}

Mono bassNote(double freq, double seconds, float growl)
{
    Mono out(framesOf(seconds));
    double phase = 0.0;
    float lp = 0.0f;
    for (size_t i = 0; i < out.size(); ++i) {
        const double t = static_cast<double>(i) / AUDIO_RATE;
        phase += freq / AUDIO_RATE;
        const float sine = static_cast<float>(std::sin(TAU * phase));
        const float saw = sawAt(phase);
        // A heavily smoothed copy of the saw. Growl sets how much of it joins the sine body.
        lp += 0.08f * (saw - lp);
        // Falls from full level to 0.7 over the first 0.25 s after the attack.
        const float env = envelope(t, 0.005, 0.25, 0.7f, 0.04, seconds);
        out[i] = (sine * 0.8f + lp * growl) * env;
    }
    return out;
}

Mono kick(double seconds, double lowFreq)
{
    Mono out(framesOf(seconds));
    double phase = 0.0;
    for (size_t i = 0; i < out.size(); ++i) {
        const double t = static_cast<double>(i) / AUDIO_RATE;
        // The pitch starts 110 Hz above lowFreq and falls quickly; at t = 0.02 s the excess is
        // about 55 Hz. Accumulating phase, rather than computing sin(TAU * f * t), keeps the wave
        // continuous while f changes.
        const double f = lowFreq + 110.0 * std::exp(-t * 35.0);
        phase += f / AUDIO_RATE;
        out[i] = static_cast<float>(std::sin(TAU * phase) * std::exp(-t * 7.0 / seconds)) *
                 envelope(t, 0.001, 0.0, 1.0f, 0.02, seconds);
    }
    return out;
}

Mono snare(double seconds)
{
    Mono out(framesOf(seconds));
    // The fixed seed makes every snare identical.
    Noise noise(77);
    float hp = 0.0f, prev = 0.0f;
    for (size_t i = 0; i < out.size(); ++i) {
        const double t = static_cast<double>(i) / AUDIO_RATE;
        const float n = noise.next();
        // A first-order high-pass on the difference of successive noise samples, which leaves the
        // hiss without its low rumble.
        hp = 0.7f * (hp + n - prev);
        prev = n;
        const float tone = static_cast<float>(std::sin(TAU * 185.0 * t) * std::exp(-t * 30.0));
        out[i] = (hp * 0.7f * static_cast<float>(std::exp(-t * 18.0)) + tone * 0.6f) *
                 envelope(t, 0.001, 0.0, 1.0f, 0.02, seconds);
    }
    return out;
}

Mono hat(double seconds)
{
    Mono out(framesOf(seconds));
    Noise noise(123);
    float prev = 0.0f, hp = 0.0f;
    for (size_t i = 0; i < out.size(); ++i) {
        const double t = static_cast<double>(i) / AUDIO_RATE;
        const float n = noise.next();
        // Same high-pass as the snare with a smaller coefficient, for a thinner sound.
        hp = 0.4f * (hp + n - prev);
        prev = n;
        out[i] = hp * static_cast<float>(std::exp(-t * 4.0 / seconds));
    }
    return out;
}

Mono tom(double freq, double seconds)
{
    Mono out(framesOf(seconds));
    double phase = 0.0;
    Noise noise(9);
    for (size_t i = 0; i < out.size(); ++i) {
        const double t = static_cast<double>(i) / AUDIO_RATE;
        // The pitch starts 1.6 times freq and settles to freq within a few tens of milliseconds.
        phase += freq * (1.0 + 0.6 * std::exp(-t * 40.0)) / AUDIO_RATE;
        const double body = std::sin(TAU * phase) * std::exp(-t * 6.0 / seconds);
        // The noise burst decays at 200 per second, falling to e^-1 after 5 ms.
        const double slap = noise.next() * std::exp(-t * 200.0) * 0.5;
        out[i] = static_cast<float>(body + slap) * envelope(t, 0.0005, 0.0, 1.0f, 0.01, seconds);
    }
    return out;
}

Mono shaker(double seconds)
{
    Mono out(framesOf(seconds));
    Noise noise(31);
    float prev = 0.0f, hp = 0.0f;
    for (size_t i = 0; i < out.size(); ++i) {
        const double t = static_cast<double>(i) / AUDIO_RATE;
        const float n = noise.next();
        hp = 0.6f * (hp + n - prev);
        prev = n;
        // Attack and release together fill the whole length. The level rises to 1 at 30 % of the
        // duration and then falls linearly to zero at the end.
        out[i] = hp * envelope(t, seconds * 0.3, 0.0, 1.0f, seconds * 0.7, seconds);
    }
    return out;
}

Mono clank(double freq, double seconds)
{
    // Inharmonic partials of struck metal.
    const double ratios[5] = {1.0, 2.76, 5.40, 8.93, 13.34};
    Mono out(framesOf(seconds));
    for (size_t i = 0; i < out.size(); ++i) {
        const double t = static_cast<double>(i) / AUDIO_RATE;
        double v = 0.0;
        for (int k = 0; k < 5; ++k)
            v += std::sin(TAU * freq * ratios[k] * t) * std::exp(-t * (4.0 + 5.0 * k) / seconds) / (k + 1);
        out[i] = static_cast<float>(v * 0.6) * envelope(t, 0.0005, 0.0, 1.0f, 0.02, seconds);
    }
    return out;
}

Mono steam(double seconds)
{
    Mono out(framesOf(seconds));
    Noise noise(55);
    float lp = 0.0f;
    for (size_t i = 0; i < out.size(); ++i) {
        const double t = static_cast<double>(i) / AUDIO_RATE;
        // A one-pole low-pass on noise takes off the top of the hiss. The release spans 80 % of
        // the length.
        lp += 0.35f * (noise.next() - lp);
        out[i] = lp * envelope(t, 0.02, 0.0, 1.0f, seconds * 0.8, seconds);
    }
    return out;
}

Mono sweep(double from, double to, double seconds, float vibrato)
{
    Mono out(framesOf(seconds));
    double phase = 0.0;
    for (size_t i = 0; i < out.size(); ++i) {
        const double t = static_cast<double>(i) / AUDIO_RATE;
        // The glide is exponential, so the midpoint is the geometric mean: 200 to 800 Hz passes
        // 400 Hz at half time. The vibrato swings the pitch by ±4 %.
        const double f = from * std::pow(to / from, t / seconds) * (1.0 + 0.04 * std::sin(TAU * vibrato * t));
        phase += f / AUDIO_RATE;
        out[i] = static_cast<float>(std::sin(TAU * phase)) * envelope(t, 0.01, 0.0, 1.0f, seconds * 0.5, seconds);
    }
    return out;
}

Mono crush(const Mono& in, int bits)
{
    // There are 2^bits levels per unit of amplitude. With bits = 3, every sample is rounded to a
    // multiple of 0.125.
    const float steps = static_cast<float>(1 << bits);
    Mono out(in.size());
    for (size_t i = 0; i < in.size(); ++i)
        out[i] = std::round(in[i] * steps) / steps;
    return out;
}

Mixer::Mixer(double seconds, bool wrap) : m_buffer(framesOf(seconds)), m_wrap(wrap) {}

void Mixer::add(const Mono& sound, double atSeconds, float gain, float pan)
{
    const size_t n = m_buffer.frames();
    // An empty buffer returns early, so the wrap below never computes a modulus by zero.
    if (n == 0)
        return;
    // Constant-power panning, pan -1 (left) .. 1 (right).
    const double angle = (std::clamp(pan, -1.0f, 1.0f) + 1.0) * 0.25 * 3.141592653589793;
    // Pan -1 gives angle 0: full gain on the left, none on the right. Pan 0 gives 0.707 gain on
    // each side. Pan 1 gives all right.
    const float gl = gain * static_cast<float>(std::cos(angle));
    const float gr = gain * static_cast<float>(std::sin(angle));
    const size_t start = framesOf(atSeconds);
    for (size_t i = 0; i < sound.size(); ++i) {
        size_t at = start + i;
        if (at >= n) {
            if (!m_wrap)
                break;
            // A modulus rather than one subtraction, so a sound longer than the buffer wraps as
            // many times as needed.
            at %= n;
        }
        m_buffer.left[at] += sound[i] * gl;
        m_buffer.right[at] += sound[i] * gr;
    }
}

void Mixer::reverb(float wet, float roomSize)
{
    const size_t n = m_buffer.frames();
    const int combLengths[4] = {1557, 1617, 1491, 1422};
    const int allpassLengths[2] = {556, 441};
    // roomSize 0..1 maps the comb feedback onto 0.7..0.98. Longer tails come with larger rooms.
    const float feedback = 0.7f + 0.28f * roomSize;
    for (int ch = 0; ch < 2; ++ch) {
        std::vector<float>& data = ch == 0 ? m_buffer.left : m_buffer.right;
        // The right channel's delay lines are 23 frames longer, so the two channels' reflections
        // do not coincide.
        const int spread = ch == 0 ? 0 : 23;
        std::vector<std::vector<float>> combs, allpasses;
        for (int l : combLengths)
            combs.emplace_back(static_cast<size_t>(l + spread), 0.0f);
        for (int l : allpassLengths)
            allpasses.emplace_back(static_cast<size_t>(l + spread), 0.0f);
        std::vector<size_t> combPos(4, 0), allPos(2, 0);
        std::vector<float> damp(4, 0.0f);
        std::vector<float> out(n, 0.0f);
        // On a loop, run twice so that the tail of the end is heard over the start.
        const int passes = m_wrap ? 2 : 1;
        // The delay lines and damping state are not reset between passes. The second pass
        // therefore starts with the tail of the first already circulating, and it overwrites out.
        for (int pass = 0; pass < passes; ++pass) {
            for (size_t i = 0; i < n; ++i) {
                const float in = data[i] * 0.25f;
                float acc = 0.0f;
                for (size_t c = 0; c < 4; ++c) {
                    float& cell = combs[c][combPos[c]];
                    const float y = cell;
                    // A one-pole low-pass inside each comb's feedback path, so high frequencies
                    // die sooner in the tail.
                    damp[c] = y * 0.6f + damp[c] * 0.4f;
                    cell = in + damp[c] * feedback;
                    combPos[c] = (combPos[c] + 1) % combs[c].size();
                    acc += y;
                }
                for (size_t a = 0; a < 2; ++a) {
                    float& cell = allpasses[a][allPos[a]];
                    const float y = cell;
                    cell = acc + y * 0.5f;
                    // Two allpass stages in series diffuse the summed comb output.
                    acc = y - acc;
                    allPos[a] = (allPos[a] + 1) % allpasses[a].size();
                }
                out[i] = acc;
            }
        }
        for (size_t i = 0; i < n; ++i)
            data[i] = data[i] * (1.0f - wet * 0.5f) + out[i] * wet;
    }
}

void Mixer::echo(double delaySeconds, float feedback, float wet)
{
    const size_t n = m_buffer.frames();
    // A zero delay becomes one frame, so the modulus below is never by zero.
    const size_t d = std::max<size_t>(1, framesOf(delaySeconds));
    // Dry copies keep the echo fed from the original sound rather than from the output it is
    // rewriting.
    const std::vector<float> dryLeft = m_buffer.left;
    const std::vector<float> dryRight = m_buffer.right;
    std::vector<float> lineLeft(d, 0.0f), lineRight(d, 0.0f);
    size_t pos = 0;
    for (size_t i = 0; i < n; ++i) {
        const float yl = lineLeft[pos];
        const float yr = lineRight[pos];
        // Ping-pong: each side's echo is fed from the other side.
        lineLeft[pos] = dryRight[i] * 0.5f + yr * feedback;
        lineRight[pos] = dryLeft[i] * 0.5f + yl * feedback;
        // Wet scales only the delayed part; the dry signal passes through unchanged.
        m_buffer.left[i] = dryLeft[i] + yl * wet;
        m_buffer.right[i] = dryRight[i] + yr * wet;
        pos = (pos + 1) % d;
    }
}

void Mixer::addMix(const Mixer& other, float gain)
{
    // Only the overlapping frames are summed. There is no wrap and no offset, and extra frames in
    // either mixer are ignored.
    const size_t n = std::min(m_buffer.frames(), other.m_buffer.frames());
    for (size_t i = 0; i < n; ++i) {
        m_buffer.left[i] += other.m_buffer.left[i] * gain;
        m_buffer.right[i] += other.m_buffer.right[i] * gain;
    }
}

void Mixer::fadeOut(double seconds)
{
    const size_t n = m_buffer.frames();
    const size_t len = std::min(n, framesOf(seconds));
    for (size_t i = 0; i < len; ++i) {
        // Gain rises linearly with distance from the end. For len = 4, the last four frames are
        // scaled by 0, 0.25, 0.5 and 0.75, with the final frame silent.
        const float g = static_cast<float>(i) / static_cast<float>(std::max<size_t>(len, 1));
        m_buffer.left[n - 1 - i] *= g;
        m_buffer.right[n - 1 - i] *= g;
    }
}

StereoBuffer Mixer::finish(float peak)
{
    // The small floor prevents division by zero on a silent buffer, which stays silent after
    // scaling.
    float top = 1e-6f;
    for (size_t i = 0; i < m_buffer.frames(); ++i)
        top = std::max(top, std::max(std::fabs(m_buffer.left[i]), std::fabs(m_buffer.right[i])));
    // For example, a loudest sample of 0.5 with peak 0.9 gives gain 1.8. The returned buffer is a
    // copy, so the mixer keeps its normalised samples.
    const float g = peak / top;
    for (size_t i = 0; i < m_buffer.frames(); ++i) {
        m_buffer.left[i] *= g;
        m_buffer.right[i] *= g;
    }
    return m_buffer;
}
