/*
 * Renders oscillator voices and filtered noise sample by sample and adds them to a shared buffer,
 * so sounds overlap by simple summing. Each sample is a raw wave or noise value, run through
 * one-pole filters and scaled by gain and envelope. Nothing limits the sum while mixing; a recipe
 * folds the buffer if it loops and scales it to a peak at the end.
 */
#include "synth.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace soundgen {
namespace {

constexpr double kTwoPi = 2 * std::numbers::pi;

// With sustain 0.6, one decay time after the attack the level is 0.6 + 0.4 * 0.37, about 0.75. The
// release starts from the level reached at `length`, even mid-attack, so the note doesn't jump
// there.
double EnvelopeLevel(const Envelope& e, double length, double t) {
    auto held = [&](double at) {
        if (at < e.attack) {
            return at / e.attack;
        }
        const double since = at - e.attack;
        return e.sustain + (1 - e.sustain) * std::exp(-since / std::max(e.decay, 1e-6));
    };
    if (t < length) {
        return held(t);
    }
    const double into = (t - length) / std::max(e.release, 1e-6);
    if (into >= 1) {
        return 0;
    }
    // Squared, so halfway through the release a quarter of the level is left.
    const double fade = 1 - into;
    return held(length) * fade * fade;
}

// Band-limiting correction for the jumps of a square wave (polynomial BLEP): it removes
// most of the aliasing a naive square has at this low sample rate.
double PolyBlep(double phase, double step) {
    // Just after the jump the correction runs from -1 to 0, and just before it from 0 to 1, so
    // both sides of a rising edge meet at 0.
    if (phase < step) {
        const double t = phase / step;
        return t + t - t * t - 1;
    }
    if (phase > 1 - step) {
        const double t = (phase - 1) / step;
        return t * t + t + t + 1;
    }
    return 0;
}

double Oscillator(Wave wave, double phase, double step, double duty) {
    switch (wave) {
        case Wave::Sine:
            return std::sin(kTwoPi * phase);
        case Wave::Triangle:
            return phase < 0.5 ? 4 * phase - 1 : 3 - 4 * phase;
        case Wave::Square: {
            double value = phase < duty ? 1 : -1;
            value += PolyBlep(phase, step);
            // Shifts the phase so the falling edge at `duty` lands on 0: with duty 0.25, phase
            // 0.25 gives 0. Adding 1 keeps the value from going negative.
            value -= PolyBlep(std::fmod(phase + 1 - duty, 1.0), step);
            return value;
        }
    }
    return 0;
}

// Share of the distance to the input that the filter covers per sample: 1800 Hz gives about 0.40.
double OnePoleCoefficient(double cutoffHz) {
    return 1 - std::exp(-kTwoPi * cutoffHz / kSampleRate);
}

void Grow(Samples& out, std::size_t size) {
    if (out.size() < size) {
        out.resize(size, 0.0f);
    }
}

}  // namespace

// Note 69 is 440 Hz and 12 semitones double it, so 81 is 880 Hz.
double MidiToHz(double note) {
    return 440.0 * std::pow(2.0, (note - 69) / 12);
}

std::size_t SecondsToSamples(double seconds) {
    return static_cast<std::size_t>(std::llround(std::max(seconds, 0.0) * kSampleRate));
}

// Needs a length and both frequencies above zero, since it divides by them or takes their
// logarithm. Length 0.1 with release 0.06 fills 3528 samples.
void Add(Samples& out, double at, const Voice& v) {
    const std::size_t first = SecondsToSamples(at);
    const std::size_t count = SecondsToSamples(v.length + v.envelope.release);
    Grow(out, first + count);
    const double glide = std::log(v.endHz / v.startHz);
    const double lowpass = v.lowpassHz > 0 ? OnePoleCoefficient(v.lowpassHz) : 1;
    double phase = 0;
    double filtered = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const double t = static_cast<double>(i) / kSampleRate;
        // Stops at 1, so the release rings on at endHz. A glide from 130 to 45 Hz passes about 76
        // Hz halfway.
        const double progress = std::min(t / v.length, 1.0);
        double hz = v.startHz * std::exp(glide * progress);
        if (v.vibratoDepth > 0) {
            hz *= std::pow(2.0, v.vibratoDepth * std::sin(kTwoPi * v.vibratoHz * t) / 12);
        }
        const double step = hz / kSampleRate;
        const double raw = Oscillator(v.wave, phase, step, v.duty);
        // The phase is summed up step by step rather than computed from the time, so a changing
        // pitch leaves no jumps in the wave.
        phase = std::fmod(phase + step, 1.0);
        filtered += lowpass * (raw - filtered);
        out[first + i] +=
            static_cast<float>(v.gain * EnvelopeLevel(v.envelope, v.length, t) * filtered);
    }
}

// The seed advances in the caller's variable, so successive bursts differ and the order of calls
// shapes the result. It must not be 0, which xorshift never leaves.
void Add(Samples& out, double at, const Noise& n, std::uint32_t& seed) {
    const std::size_t first = SecondsToSamples(at);
    const std::size_t count = SecondsToSamples(n.length + n.envelope.release);
    Grow(out, first + count);
    const double lowpass = n.lowpassHz > 0 ? OnePoleCoefficient(n.lowpassHz) : 1;
    const double highpass = n.highpassHz > 0 ? OnePoleCoefficient(n.highpassHz) : 0;
    double low = 0;
    double slow = 0;  // what the high-pass takes away
    for (std::size_t i = 0; i < count; ++i) {
        // xorshift32: cheap, and the same sequence on every machine.
        seed ^= seed << 13;
        seed ^= seed >> 17;
        seed ^= seed << 5;
        const double white = static_cast<double>(seed) / 4294967295.0 * 2 - 1;
        low += lowpass * (white - low);
        slow += highpass * (low - slow);
        const double t = static_cast<double>(i) / kSampleRate;
        out[first + i] +=
            static_cast<float>(n.gain * EnvelopeLevel(n.envelope, n.length, t) * (low - slow));
    }
}

void Normalize(Samples& samples, float peak) {
    float loudest = 0;
    for (float s : samples) {
        loudest = std::max(loudest, std::abs(s));
    }
    if (loudest <= 0) {
        return;
    }
    const float scale = peak / loudest;
    for (float& s : samples) {
        s *= scale;
    }
}

// With length 4, samples 4 and 5 are added onto 0 and 1. Input shorter than the loop leaves
// silence at its end; `length` must not be 0 unless the input is empty.
Samples FoldIntoLoop(const Samples& samples, std::size_t length) {
    Samples loop(length, 0.0f);
    for (std::size_t i = 0; i < samples.size(); ++i) {
        loop[i % length] += samples[i];
    }
    return loop;
}

}  // namespace soundgen
