// The short sounds: quick, bright and soft-edged, so they stay pleasant when heard hundreds of
// times a run.
#include <cstdint>

#include "sounds.h"

namespace soundgen {
namespace {

constexpr float kEffectPeak = 0.89f;  // about -1 dB: loud, with room for the mixer

// Supplies a plain sine with a default envelope; callers that need another wave or envelope change
// the returned voice before adding it.
Voice Blip(double fromHz, double toHz, double length, double gain) {
    Voice v;
    v.wave = Wave::Sine;
    v.startHz = fromHz;
    v.endHz = toHz;
    v.length = length;
    v.gain = gain;
    v.envelope = {0.003, 0.05, 0.0, 0.04};
    return v;
}

// A sine blip with a quieter triangle an octave up, which gives it a springy edge.
void AddHop(Samples& out, double at, double fromHz, double toHz, double length, double gain) {
    Add(out, at, Blip(fromHz, toHz, length, gain));
    // Doubling both ends keeps the edge an octave above for the whole glide. Its gain follows the
    // hop's: 0.85 gives 0.187.
    Voice edge = Blip(fromHz * 2, toHz * 2, length, gain * 0.22);
    edge.wave = Wave::Triangle;
    edge.lowpassHz = 6000;
    Add(out, at, edge);
}

// The eight effects built here all return through this, so they are normalized to the same peak,
// whatever the layers add up to.
Samples Finish(Samples samples) {
    Normalize(samples, kEffectPeak);
    return samples;
}

}  // namespace

Samples HopBlip() {
    Samples out;
    AddHop(out, 0, 520, 960, 0.07, 1.0);
    return Finish(out);
}

Samples DoubleHop() {
    Samples out;
    AddHop(out, 0, 470, 820, 0.06, 0.85);
    // Starts at 0.085, once the first hop's length of 0.06 is over, and from a higher pitch (640
    // against 470), so the ear gets two separate rising steps.
    AddHop(out, 0.085, 640, 1250, 0.085, 1.0);
    return Finish(out);
}

Samples FallWhistle() {
    Samples out;
    Voice whistle;
    whistle.wave = Wave::Sine;
    whistle.startHz = 1400;
    whistle.endHz = 170;
    whistle.length = 0.85;
    whistle.vibratoHz = 7;
    whistle.vibratoDepth = 0.25;
    whistle.gain = 0.75;
    whistle.envelope = {0.02, 0.6, 0.7, 0.08};
    Add(out, 0, whistle);
    // Copied after the whistle is complete, so vibrato and envelope match and the two layers move
    // as one. Halving both ends puts it an octave lower, from 700 down to 85.
    Voice body = whistle;
    body.wave = Wave::Triangle;
    body.startHz /= 2;
    body.endHz /= 2;
    body.gain = 0.25;
    body.lowpassHz = 3000;
    Add(out, 0, body);

    // The bump at the bottom: a falling low sine with a puff of dull noise.
    Voice thud = Blip(120, 45, 0.12, 1.0);
    thud.envelope = {0.002, 0.07, 0.0, 0.08};
    // The whistle's length is 0.85, so the thud and the puff, both at 0.9, come just after it.
    Add(out, 0.9, thud);
    Noise puff;
    puff.length = 0.06;
    puff.gain = 0.45;
    puff.lowpassHz = 700;
    puff.envelope = {0.002, 0.04, 0.0, 0.05};
    // Set afresh to a constant on each call, so the noise starts from the same value every time.
    std::uint32_t seed = 0x5EED0003u;
    Add(out, 0.9, puff, seed);
    return Finish(out);
}

Samples CoinChime() {
    Samples out;
    // Two rising notes, B5 then E6: a square for sparkle, a sine under it for body.
    auto note = [&](double at, double midi, double length, Envelope envelope, double gain) {
        Voice bright;
        bright.wave = Wave::Square;
        // Equal start and end pitch keeps the note level, unlike the gliding blips.
        bright.startHz = bright.endHz = MidiToHz(midi);
        bright.length = length;
        bright.gain = gain * 0.45;
        bright.lowpassHz = 4500;
        bright.envelope = envelope;
        Add(out, at, bright);
        // Each layer is a copy of the one before with a few fields changed, so a change to
        // `bright` also reaches the layers below unless they override it. For a gain of 0.8 the
        // three get 0.36, 0.48 and 0.096.
        Voice body = bright;
        body.wave = Wave::Sine;
        body.gain = gain * 0.6;
        // Clears the 4500 copied from the square.
        body.lowpassHz = 0;
        Add(out, at, body);
        Voice shimmer = body;
        // Twelve semitones up is one octave, twice the frequency.
        shimmer.startHz = shimmer.endHz = MidiToHz(midi + 12);
        shimmer.gain = gain * 0.12;
        Add(out, at, shimmer);
    };
    note(0, 83, 0.07, {0.002, 0.2, 0.6, 0.02}, 0.8);
    // Begins at 0.075, after the first note's length of 0.07, and takes a different envelope, with
    // 0.35 as its last value against 0.02.
    note(0.075, 88, 0.05, {0.002, 0.16, 0.0, 0.35}, 1.0);
    return Finish(out);
}

Samples StartJingle() {
    Samples out;
    auto note = [&](double at, double midi, double length, double release, double gain) {
        Voice lead;
        lead.wave = Wave::Square;
        lead.duty = 0.25;
        lead.startHz = lead.endHz = MidiToHz(midi);
        lead.length = length;
        lead.gain = gain * 0.35;
        lead.lowpassHz = 3500;
        lead.envelope = {0.004, 0.25, 0.55, release};
        Add(out, at, lead);
        Voice soft = lead;
        soft.wave = Wave::Triangle;
        soft.gain = gain * 0.6;
        soft.lowpassHz = 0;
        Add(out, at, soft);
    };
    // C5 E5 G5 climbing, then C6 over E5 and G5 held out.
    note(0.0, 72, 0.08, 0.04, 0.8);
    note(0.1, 76, 0.08, 0.04, 0.85);
    note(0.2, 79, 0.08, 0.04, 0.9);
    // All three start together at 0.3. The top note has full gain and the others 0.45, so the
    // melody stays in front; comparing with 84.0 is exact because the list holds that same
    // literal.
    for (double midi : {84.0, 76.0, 79.0}) {
        note(0.3, midi, 0.3, 0.28, midi == 84.0 ? 1.0 : 0.45);
    }
    return Finish(out);
}

Samples ButtonClick() {
    Samples out;
    Voice tick = Blip(1800, 1200, 0.012, 0.8);
    // Replaces Blip's envelope, whose times are long beside a tick of 0.012.
    tick.envelope = {0.001, 0.012, 0.0, 0.02};
    Add(out, 0, tick);
    Noise snap;
    snap.length = 0.006;
    snap.gain = 0.3;
    snap.highpassHz = 2500;
    snap.envelope = {0.0005, 0.004, 0.0, 0.01};
    std::uint32_t seed = 0x5EED0006u;
    Add(out, 0, snap, seed);
    return Finish(out);
}

Samples CloseClick() {
    Samples out;
    Voice drop = Blip(900, 520, 0.07, 1.0);
    drop.wave = Wave::Triangle;
    drop.lowpassHz = 5000;
    drop.envelope = {0.002, 0.05, 0.0, 0.04};
    Add(out, 0, drop);
    return Finish(out);
}

Samples RecordFanfare() {
    Samples out;
    // The pop of a party popper: a short burst of bright noise.
    Noise pop;
    pop.length = 0.03;
    pop.gain = 0.55;
    pop.highpassHz = 1200;
    pop.envelope = {0.001, 0.02, 0.0, 0.05};
    std::uint32_t seed = 0x5EED0009u;
    Add(out, 0, pop, seed);
    auto note = [&](double at, double midi, double length, double release, double gain) {
        Voice lead;
        lead.wave = Wave::Square;
        lead.duty = 0.3;
        lead.startHz = lead.endHz = MidiToHz(midi);
        lead.length = length;
        lead.gain = gain * 0.3;
        lead.lowpassHz = 4000;
        lead.envelope = {0.003, 0.2, 0.6, release};
        Add(out, at, lead);
        Voice soft = lead;
        soft.wave = Wave::Triangle;
        soft.gain = gain * 0.55;
        soft.lowpassHz = 0;
        Add(out, at, soft);
        Voice sparkle = soft;
        sparkle.wave = Wave::Sine;
        // Two octaves above the note, four times its frequency, at a gain low enough to colour the
        // note rather than be heard as another.
        sparkle.startHz = sparkle.endHz = MidiToHz(midi + 24);
        sparkle.gain = gain * 0.08;
        Add(out, at, sparkle);
    };
    // G5 C6 E6 G6 up quickly, then a held C major chord with a little shimmer on top.
    const double run[] = {79, 84, 88, 91};
    for (int i = 0; i < 4; ++i) {
        // Each note is a little louder than the last. The fourth starts at 0.265 with gain 0.9 and
        // its length ends at 0.325, before the chord enters at 0.36.
        note(0.04 + i * 0.075, run[i], 0.06, 0.05, 0.75 + i * 0.05);
    }
    for (double midi : {96.0, 88.0, 91.0, 84.0}) {
        note(0.36, midi, 0.42, 0.4, midi == 96.0 ? 0.9 : 0.4);
    }
    // Built once and added five times below, at 0.42, 0.49, 0.56, 0.63 and 0.70. A length of 0.05
    // leaves 0.02 between repeats, and the last ends at 0.75, within the chord's length, which
    // runs to 0.78.
    Voice trill = Blip(MidiToHz(100), MidiToHz(103), 0.05, 0.12);
    for (int i = 0; i < 5; ++i) {
        Add(out, 0.42 + i * 0.07, trill);
    }
    return Finish(out);
}

// Pairs each output path with the function that makes its samples. The list is built on the first
// call and lives until the program ends, so the reference stays valid; no sound is made until a
// caller runs its function.
const std::vector<SoundFile>& AllSounds() {
    static const std::vector<SoundFile> sounds = {
        {"sounds/role/one_step", &HopBlip},  {"sounds/role/two_step", &DoubleHop},
        {"sounds/role/dead", &FallWhistle},  {"sounds/role/pickup", &CoinChime},
        {"sounds/role/start", &StartJingle}, {"sounds/ui/click", &ButtonClick},
        {"sounds/ui/close", &CloseClick},    {"sounds/bgm/bgm", &BackgroundTune},
        {"sounds/ui/record", &RecordFanfare},
    };
    return sounds;
}

}  // namespace soundgen
