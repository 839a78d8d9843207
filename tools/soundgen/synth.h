// Synth: the few building blocks the game's sounds are made of. Mono float samples at
// 22050 Hz; voices (an oscillator with a pitch glide, optional vibrato, an envelope and a
// one-pole low-pass) and filtered noise bursts are mixed into a buffer at a start time.
//
// Limits: offline only (no real-time guarantees); noise comes from a seeded generator, so the
// same program always writes the same samples.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace soundgen {

constexpr int kSampleRate = 22050;

using Samples = std::vector<float>;

enum class Wave { Sine, Triangle, Square };

// Attack rises linearly to full level; the level then falls towards `sustain` with the time
// constant `decay` until the note's length is over; the release fades it out to silence.
struct Envelope {
    double attack = 0.004;
    double decay = 0.1;
    double sustain = 0.0;
    double release = 0.05;
};

struct Voice {
    Wave wave = Wave::Sine;
    double startHz = 440;
    double endHz = 440;   // the pitch glides exponentially from startHz over `length`
    double length = 0.1;  // seconds before the release starts
    double gain = 1;
    double duty = 0.5;     // share of the period a square wave is high
    double vibratoHz = 0;  // pitch wobble, in semitones of depth
    double vibratoDepth = 0;
    double lowpassHz = 0;  // 0: unfiltered
    Envelope envelope{};
};

struct Noise {
    double length = 0.05;
    double gain = 0.3;
    double lowpassHz = 0;   // 0: unfiltered
    double highpassHz = 0;  // 0: unfiltered
    Envelope envelope{};
};

double MidiToHz(double note);

// Mixes a voice or a noise burst into `out` from `at` seconds, growing `out` as needed.
void Add(Samples& out, double at, const Voice& voice);
void Add(Samples& out, double at, const Noise& noise, std::uint32_t& seed);

// Scales the samples so the loudest one reaches `peak` (silence stays silence).
void Normalize(Samples& samples, float peak);

// A seamless loop of `length` samples: whatever rings on past the end is mixed back into the
// start, where a looping player hears it anyway.
Samples FoldIntoLoop(const Samples& samples, std::size_t length);

std::size_t SecondsToSamples(double seconds);

}  // namespace soundgen
