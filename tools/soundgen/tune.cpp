// The background tune: twelve bars in C major at 120 beats a minute, a bouncy bass, off-beat
// chord plucks, light drums and a simple lead. It is folded into a seamless loop, since the
// music source plays it over and over for as long as the game runs.
#include <cstdint>

#include "sounds.h"

namespace soundgen {
namespace {

constexpr double kBeat = 0.5;  // seconds: 120 beats a minute
constexpr int kBeatsPerBar = 4;
constexpr int kBars = 12;
// The finished loop is scaled to this, so the gains below only set the balance between the
// instruments.
constexpr float kTunePeak = 0.8f;

// Pitches are MIDI note numbers, turned into Hz only when a voice is built.
struct Chord {
    int bass;      // root of the bass line
    int notes[3];  // the triad the plucks play
};

constexpr Chord kC{48, {60, 64, 67}};
constexpr Chord kAm{45, {57, 60, 64}};
constexpr Chord kF{41, {53, 57, 60}};
constexpr Chord kG{43, {55, 59, 62}};

// One chord per bar. Raising kBars without adding chords here still compiles and fills the rest
// with note 0.
constexpr Chord kProgression[kBars] = {kC, kAm, kF, kG, kC, kAm, kF, kG, kF, kG, kAm, kG};

// `beat` is the start within the bar, counted from 0, and `beats` the duration; neither is in
// seconds.
struct MelodyNote {
    int bar;  // from 0
    double beat;
    double beats;
    int midi;
};

// C5 = 72. Mostly chord tones, a few passing notes; the last bar leans back into the first.
constexpr MelodyNote kMelody[] = {
    {0, 0, 1, 76},      {0, 1, 0.5, 79},    {0, 1.5, 0.5, 76}, {0, 2, 1, 72},
    {0, 3, 0.5, 74},    {0, 3.5, 0.5, 76},  {1, 0, 1, 76},     {1, 1, 1, 81},
    {1, 2, 0.5, 79},    {1, 2.5, 0.5, 76},  {1, 3, 1, 72},     {2, 0, 0.5, 77},
    {2, 0.5, 0.5, 81},  {2, 1, 1, 84},      {2, 2, 0.5, 81},   {2, 2.5, 0.5, 79},
    {2, 3, 1, 77},      {3, 0, 1, 74},      {3, 1, 0.5, 79},   {3, 1.5, 0.5, 81},
    {3, 2, 1.5, 83},    {4, 0, 0.5, 76},    {4, 0.5, 0.5, 76}, {4, 1, 1, 79},
    {4, 2, 1, 84},      {4, 3, 0.5, 83},    {4, 3.5, 0.5, 79}, {5, 0, 1.5, 81},
    {5, 1.5, 0.5, 79},  {5, 2, 1, 76},      {5, 3, 0.5, 74},   {5, 3.5, 0.5, 72},
    {6, 0, 0.5, 74},    {6, 0.5, 0.5, 77},  {6, 1, 1, 81},     {6, 2, 0.5, 79},
    {6, 2.5, 0.5, 77},  {6, 3, 0.5, 81},    {6, 3.5, 0.5, 79}, {7, 0, 1.5, 79},
    {7, 1.5, 0.5, 77},  {7, 2, 1, 74},      {7, 3, 1, 71},     {8, 0, 1, 81},
    {8, 1, 0.5, 84},    {8, 1.5, 0.5, 81},  {8, 2, 1, 77},     {8, 3, 0.5, 79},
    {8, 3.5, 0.5, 81},  {9, 0, 1, 83},      {9, 1, 0.5, 86},   {9, 1.5, 0.5, 83},
    {9, 2, 1.5, 79},    {9, 3.5, 0.5, 81},  {10, 0, 1, 84},    {10, 1, 0.5, 83},
    {10, 1.5, 0.5, 81}, {10, 2, 1, 76},     {10, 3, 0.5, 79},  {10, 3.5, 0.5, 81},
    {11, 0, 0.5, 79},   {11, 0.5, 0.5, 77}, {11, 1, 0.5, 74},  {11, 1.5, 0.5, 71},
    {11, 2, 1.5, 74},
};

// Bar 2, beat 1.5 is 9.5 beats from the start, so 4.75 s.
double TimeOf(int bar, double beat) {
    return (bar * kBeatsPerBar + beat) * kBeat;
}

// Two voices share each note: a thin, low-passed pulse for the edge and a louder triangle for the
// body.
void AddLead(Samples& out, const MelodyNote& n) {
    Voice lead;
    lead.wave = Wave::Square;
    lead.duty = 0.25;
    lead.startHz = lead.endHz = MidiToHz(n.midi);
    // Sounds for 85% of its slot, so repeated notes stay apart: one beat holds 0.425 s, and the
    // 0.08 s release ends just past the 0.5 s slot.
    lead.length = n.beats * kBeat * 0.85;
    lead.gain = 0.14;
    lead.lowpassHz = 2800;
    lead.envelope = {0.01, 0.35, 0.6, 0.08};
    // A half-beat note lasts about 0.21 s, barely one turn of a 5.5 Hz wobble, so only longer
    // notes get it.
    if (n.beats >= 1) {
        lead.vibratoHz = 5.5;
        lead.vibratoDepth = 0.12;
    }
    Add(out, TimeOf(n.bar, n.beat), lead);
    // Copied after the vibrato is set, so both voices bend together.
    Voice body = lead;
    body.wave = Wave::Triangle;
    body.gain = 0.22;
    body.lowpassHz = 0;
    Add(out, TimeOf(n.bar, n.beat), body);
}

void AddBass(Samples& out, int bar, const Chord& chord) {
    struct Step {
        double beat, beats;
        int offset;  // semitones above the root
    };
    // Root, root, fifth, octave, fifth: over C (48) that plays 48, 48, 55, 60, 55. Lengths are in
    // beats and stay below the gap to the next step.
    constexpr Step kPattern[] = {
        {0, 0.9, 0}, {1.5, 0.4, 0}, {2, 0.9, 7}, {3, 0.45, 12}, {3.5, 0.45, 7}};
    for (const Step& s : kPattern) {
        Voice bass;
        bass.wave = Wave::Triangle;
        bass.startHz = bass.endHz = MidiToHz(chord.bass + s.offset);
        bass.length = s.beats * kBeat;
        bass.gain = 0.42;
        bass.lowpassHz = 1400;
        bass.envelope = {0.005, 0.25, 0.5, 0.05};
        Add(out, TimeOf(bar, s.beat), bass);
    }
}

void AddPlucks(Samples& out, int bar, const Chord& chord) {
    // Beats 0.5, 1.5, 2.5 and 3.5, between the kicks and snares. Halves are exact in a double, so
    // the counter doesn't drift.
    for (double beat = 0.5; beat < kBeatsPerBar; beat += 1) {
        for (int note : chord.notes) {
            Voice pluck;
            pluck.wave = Wave::Square;
            pluck.startHz = pluck.endHz = MidiToHz(note);
            pluck.length = 0.1;
            // Applies to each of the chord's three notes, so together they can reach three times
            // this.
            pluck.gain = 0.075;
            pluck.lowpassHz = 1800;
            pluck.envelope = {0.003, 0.07, 0.0, 0.06};
            Add(out, TimeOf(bar, beat), pluck);
        }
    }
}

// Kick on beats 0 and 2, snare on 1 and 3, hats on the half beats. Snares and hats draw from the
// same seed, so reordering these loops changes the noise they get.
void AddDrums(Samples& out, int bar, std::uint32_t& seed) {
    for (double beat : {0.0, 2.0}) {
        Voice kick;
        // The wave stays at the default sine; the quick drop in pitch makes the thump.
        kick.startHz = 130;
        kick.endHz = 45;
        kick.length = 0.1;
        kick.gain = 0.6;
        kick.envelope = {0.002, 0.08, 0.0, 0.06};
        Add(out, TimeOf(bar, beat), kick);
    }
    for (double beat : {1.0, 3.0}) {
        Noise snare;
        snare.length = 0.07;
        snare.gain = 0.22;
        snare.lowpassHz = 6000;
        snare.highpassHz = 900;
        snare.envelope = {0.001, 0.05, 0.0, 0.05};
        Add(out, TimeOf(bar, beat), snare, seed);
        // A short falling sine under the noise gives the snare a pitched body.
        Voice tone;
        tone.startHz = 210;
        tone.endHz = 160;
        tone.length = 0.05;
        tone.gain = 0.12;
        tone.envelope = {0.001, 0.04, 0.0, 0.04};
        Add(out, TimeOf(bar, beat), tone);
    }
    for (double beat = 0.5; beat < kBeatsPerBar; beat += 1) {
        Noise hat;
        hat.length = 0.015;
        hat.gain = 0.07;
        // Only the high-pass is set, which leaves the hat just the bright top of the noise.
        hat.highpassHz = 6000;
        hat.envelope = {0.0005, 0.012, 0.0, 0.02};
        Add(out, TimeOf(bar, beat), hat, seed);
    }
}

}  // namespace

Samples BackgroundTune() {
    Samples out;
    // One noise sequence runs through all bars, so the drum hits differ from bar to bar yet come
    // out the same on each run.
    std::uint32_t seed = 0x5EED0008u;
    for (int bar = 0; bar < kBars; ++bar) {
        AddBass(out, bar, kProgression[bar]);
        AddPlucks(out, bar, kProgression[bar]);
        AddDrums(out, bar, seed);
    }
    for (const MelodyNote& n : kMelody) {
        AddLead(out, n);
    }
    // Twelve bars are 24 s, or 529200 samples. The last bass note starts at 23.75 s and rings for
    // 0.275 s, so about 551 samples wrap round to the start.
    Samples loop = FoldIntoLoop(out, SecondsToSamples(TimeOf(kBars, 0)));
    // Must follow the folding, since the wrapped tail adds to the opening and can raise the peak.
    Normalize(loop, kTunePeak);
    return loop;
}

}  // namespace soundgen
