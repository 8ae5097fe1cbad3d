// The five music tracks: each a little piece in its own key, mode and tempo, built
// from a chord progression (pads and bass), arpeggios, drums and a melody made of a
// repeated and varied two-bar motif, in the form intro, A, B, C, outro.
#include <algorithm>
#include <cmath>
#include <vector>

#include "tools/assetgen/audio.h"
#include "tools/assetgen/synth.h"

namespace {

const int DORIAN[7] = {0, 2, 3, 5, 7, 9, 10};
const int MAJOR[7] = {0, 2, 4, 5, 7, 9, 11};
const int MINOR[7] = {0, 2, 3, 5, 7, 8, 10};

enum Lead { LEAD_PLUCK, LEAD_BELL };

struct Style {
    int root;            // MIDI note of the key's tonic, bass octave
    const int* scale;    // seven semitone offsets
    double bpm;
    int progression[4];  // scale degrees of the chords, one per bar
    bool sevenths;
    Lead lead;
    int drums;           // 0 none, 1 soft, 2 full
    bool sixteenthArp;
    float swing;         // delay of the off-beat eighths, in eighths
    double echoBeats;    // melody echo, in beats
    uint32_t seed;
};

const Style STYLES[5] = {
    // "zerog": floating D dorian, i IV i VII.
    {50, DORIAN, 92.0, {0, 3, 0, 6}, false, LEAD_BELL, 1, false, 0.0f, 0.75, 101},
    // "HeavenGate": slow, bright C major, I V vi IV.
    {48, MAJOR, 72.0, {0, 4, 5, 3}, true, LEAD_BELL, 1, false, 0.0f, 1.0, 202},
    // "antigravity": driving A minor, i VI III VII.
    {45, MINOR, 112.0, {0, 5, 2, 6}, false, LEAD_PLUCK, 2, true, 0.0f, 0.75, 303},
    // "etacarinae": dark E minor, i iv VI v with sevenths.
    {52, MINOR, 80.0, {0, 3, 5, 4}, true, LEAD_BELL, 1, false, 0.0f, 0.5, 404},
    // "spaceradio": swinging F major, I vi ii V with sevenths.
    {53, MAJOR, 100.0, {0, 5, 1, 4}, true, LEAD_PLUCK, 2, false, 0.33f, 0.75, 505},
};

struct Note {
    double beat;     // start, in beats from the start of the section
    double length;   // in beats
    int degree;      // scale index (0 = tonic, 7 = an octave up)
};

class Piece {
public:
    explicit Piece(const Style& style)
        : m_style(style), m_beat(60.0 / style.bpm), m_rng(style.seed),
          m_mix(BARS * 4 * m_beat + 3.0, false), m_lead(BARS * 4 * m_beat + 3.0, false)
    {
    }

    StereoBuffer compose()
    {
        // Bars: intro 0..3, A 4..11, B 12..19, C 20..27, outro 28..31.
        const std::vector<Note> motif = makeMotif();
        const std::vector<Note> answer = makeMotif();
        for (int bar = 0; bar < BARS; ++bar) {
            padBar(bar, bar < 4 ? 0.6f + 0.1f * bar : (bar >= 28 ? 1.0f - 0.15f * (bar - 28) : 1.0f));
            if (bar >= 4 && bar < 30)
                bassBar(bar);
            if (bar >= 4 && bar < 28)
                arpBar(bar, bar < 12 ? 0.8f : 1.0f);
            if (bar >= 12 && bar < 28 && m_style.drums > 0)
                drumBar(bar, bar % 8 == 7);
            else if (bar >= 8 && bar < 12 && m_style.drums > 0)
                drumBar(bar, false, true);
        }
        // Melody: M M N M' in B, the same a third higher with a new ending in C, and
        // the motif alone, slower, over the outro.
        phrase(motif, 12, 0);
        phrase(motif, 14, 0);
        phrase(answer, 16, 0);
        phrase(cadence(motif), 18, 0);
        phrase(motif, 20, 2);
        phrase(answer, 22, 2);
        phrase(motif, 24, 0);
        phrase(cadence(answer), 26, 0);
        phrase(motif, 28, 0, 0.5f);

        m_lead.echo(m_style.echoBeats * m_beat, 0.35f, 0.35f);
        m_mix.addMix(m_lead, 1.0f);
        m_mix.reverb(0.35f, 0.6f);
        m_mix.fadeOut(4.0);
        return m_mix.finish(0.85f);
    }

private:
    static const int BARS = 32;

    int chordDegree(int bar) const { return m_style.progression[bar % 4]; }

    int midiOf(int degree, int octaveShift) const
    {
        const int octave = static_cast<int>(std::floor(degree / 7.0));
        const int step = degree - octave * 7;
        return m_style.root + 12 * (octave + octaveShift) + m_style.scale[step];
    }

    std::vector<int> chordTones(int bar) const
    {
        const int d = chordDegree(bar);
        std::vector<int> tones = {d, d + 2, d + 4};
        if (m_style.sevenths)
            tones.push_back(d + 6);
        return tones;
    }

    bool isChordTone(int degree, int bar) const
    {
        for (int t : chordTones(bar))
            if (((degree - t) % 7 + 7) % 7 == 0)
                return true;
        return false;
    }

    int nearestChordTone(int degree, int bar) const
    {
        for (int delta : {0, -1, 1, -2, 2, -3, 3})
            if (isChordTone(degree + delta, bar))
                return degree + delta;
        return degree;
    }

    double at(int bar, double beat) const
    {
        // Swing: the off-beat eighths come a little late.
        const double frac = beat - std::floor(beat);
        if (m_style.swing > 0.0f && std::fabs(frac - 0.5) < 1e-9)
            beat += m_style.swing * 0.5;
        return (bar * 4 + beat) * m_beat;
    }

    void padBar(int bar, float level)
    {
        const double len = 4 * m_beat + 0.6;
        int voice = 0;
        for (int t : chordTones(bar)) {
            // Keep the voicing within one octave above the tonic.
            const int degree = t % 7;
            m_mix.add(pad(noteFrequency(midiOf(degree, 1)), len, 0.4, 0.6, 0.05f), at(bar, 0), 0.16f * level,
                      -0.5f + 0.33f * voice);
            ++voice;
        }
    }

    void bassBar(int bar)
    {
        const int d = chordDegree(bar);
        const double pattern[2][4] = {{0.0, 1.5, 2.0, 3.5}, {0.0, 0.75, 2.0, 2.5}};
        const double* p = pattern[m_style.drums == 2 ? 1 : 0];
        for (int i = 0; i < 4; ++i) {
            const int degree = (i == 3) ? d + 4 : d;
            const double len = (i < 3 ? p[i + 1] - p[i] : 4.0 - p[i]) * m_beat * 0.9;
            m_mix.add(bassNote(noteFrequency(midiOf(degree, 0)), len, 0.25f), at(bar, p[i]), 0.22f, 0.0f);
        }
    }

    void arpBar(int bar, float level)
    {
        std::vector<int> tones = chordTones(bar);
        const int steps = m_style.sixteenthArp ? 16 : 8;
        const double stepBeats = 4.0 / steps;
        const int up[8] = {0, 1, 2, 3, 4, 3, 2, 1};
        for (int s = 0; s < steps; ++s) {
            const int k = up[s % 8];
            const int degree = tones[static_cast<size_t>(k) % tones.size()] + 7 * (k / static_cast<int>(tones.size()));
            const double len = 0.5 + 0.3 * m_rng.unit();
            m_mix.add(pluck(noteFrequency(midiOf(degree, 2)), len, 0.5f, m_style.seed + static_cast<uint32_t>(s)),
                      at(bar, s * stepBeats), 0.07f * level * (s % 4 == 0 ? 1.2f : 1.0f), s % 2 ? 0.45f : -0.45f);
        }
    }

    void drumBar(int bar, bool fill, bool hatsOnly = false)
    {
        for (int e = 0; e < 8; ++e)
            m_mix.add(hat(e % 2 ? 0.05 : 0.03), at(bar, e * 0.5), e % 2 ? 0.05f : 0.07f, 0.3f);
        if (hatsOnly)
            return;
        if (m_style.drums == 2) {
            for (double k : {0.0, 1.5, 2.0})
                m_mix.add(kick(0.4, 48.0), at(bar, k), 0.45f, 0.0f);
            m_mix.add(snare(0.22), at(bar, 1.0), 0.28f, 0.05f);
            m_mix.add(snare(0.22), at(bar, 3.0), 0.28f, 0.05f);
            if (fill)
                for (int i = 0; i < 4; ++i)
                    m_mix.add(snare(0.12), at(bar, 3.0 + i * 0.25), 0.12f + 0.04f * i, -0.2f + 0.13f * i);
        } else {
            m_mix.add(kick(0.5, 45.0), at(bar, 0.0), 0.45f, 0.0f);
            m_mix.add(kick(0.4, 45.0), at(bar, 2.5), 0.3f, 0.0f);
            m_mix.add(shaker(0.12), at(bar, 1.0), 0.1f, -0.4f);
            m_mix.add(shaker(0.12), at(bar, 3.0), 0.1f, -0.4f);
        }
    }

    std::vector<Note> makeMotif()
    {
        // Onsets in eighths within a bar; durations run to the next onset.
        static const int RHYTHMS[6][6] = {{0, 2, 3, 4, 6, -1}, {0, 3, 4, 6, -1, -1}, {0, 2, 4, 5, 6, -1},
                                          {0, 1, 2, 4, 6, -1}, {0, 3, 6, -1, -1, -1}, {0, 2, 4, 6, -1, -1}};
        std::vector<Note> notes;
        int degree = 7 + 2 * m_rng.below(3);
        for (int bar = 0; bar < 2; ++bar) {
            const int* rhythm = RHYTHMS[m_rng.below(6)];
            std::vector<int> onsets;
            for (int i = 0; i < 6 && rhythm[i] >= 0; ++i)
                onsets.push_back(rhythm[i]);
            // The second bar ends on a long note.
            if (bar == 1 && onsets.size() > 3)
                onsets.pop_back();
            for (size_t i = 0; i < onsets.size(); ++i) {
                const int next = i + 1 < onsets.size() ? onsets[i + 1] : 8;
                const int stepChoices[6] = {-2, -1, -1, 1, 1, 2};
                if (!(bar == 0 && i == 0))
                    degree += stepChoices[m_rng.below(6)];
                degree = std::clamp(degree, 5, 14);
                notes.push_back(Note{bar * 4 + onsets[i] * 0.5, (next - onsets[i]) * 0.5, degree});
            }
        }
        return notes;
    }

    // The same motif brought home: its last note on the tonic.
    std::vector<Note> cadence(std::vector<Note> motif) const
    {
        if (!motif.empty()) {
            motif.back().degree = 7;
            motif.back().length = 8.0 - motif.back().beat;
        }
        return motif;
    }

    void phrase(const std::vector<Note>& motif, int bar, int shift, float speed = 1.0f)
    {
        for (const Note& n : motif) {
            const double beat = n.beat / speed;
            const int inBar = bar + static_cast<int>(beat / 4.0);
            int degree = n.degree + shift;
            // Strong beats sit on a tone of the chord under them.
            const double pos = beat - 4.0 * std::floor(beat / 4.0);
            if (std::fabs(pos) < 1e-9 || std::fabs(pos - 2.0) < 1e-9)
                degree = nearestChordTone(degree, inBar);
            const double seconds = n.length / speed * m_beat;
            const double freq = noteFrequency(midiOf(degree, 1));
            const double start = (bar * 4 + beat) * m_beat;
            if (m_style.lead == LEAD_BELL)
                m_lead.add(fmBell(freq, seconds + 0.8, 1.0, 1.6), start, 0.3f, 0.1f);
            else
                m_lead.add(pluck(freq, seconds + 0.4, 0.8f, m_style.seed + static_cast<uint32_t>(degree)), start, 0.5f, 0.1f);
            // A soft sustained double an octave down gives the melody body.
            m_lead.add(pad(freq * 0.5, seconds, 0.02, 0.1, 0.1f), start, 0.12f, -0.1f);
        }
    }

    const Style& m_style;
    double m_beat;
    Rng m_rng;
    Mixer m_mix;
    Mixer m_lead;
};

}  // namespace

bool writeMusicTrack(int index, const std::string& path)
{
    if (index < 0 || index >= 5)
        return false;
    Piece piece(STYLES[index]);
    return writeWav(path, piece.compose());
}
