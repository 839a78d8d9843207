/*
 * Serves repeatable random numbers from one process-wide generator held in State. Seed expands a
 * single number into its four state words, Next advances them, and Range and Value each shape the
 * output. Because both draw from the same sequence, adding or removing a draw anywhere shifts the
 * later ones.
 */
#include "engine/random.h"

namespace engine::random {
namespace {

// xoshiro256** seeded through splitmix64: small, fast and well distributed.
struct Generator {
    std::uint64_t s[4];

    void Seed(std::uint64_t seed) {
        for (auto& word : s) {
            seed += 0x9E3779B97F4A7C15ull;
            std::uint64_t z = seed;
            z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
            z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
            word = z ^ (z >> 31);
        }
    }

    static std::uint64_t Rotl(std::uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }

    std::uint64_t Next() {
        const std::uint64_t result = Rotl(s[1] * 5, 7) * 9;
        const std::uint64_t t = s[1] << 17;
        s[2] ^= s[0];
        s[3] ^= s[1];
        s[1] ^= s[2];
        s[0] ^= s[3];
        s[2] ^= t;
        s[3] = Rotl(s[3], 45);
        return result;
    }

    // Unbiased draw in [0, bound) by rejection of the short top range.
    std::uint64_t Below(std::uint64_t bound) {
        // The limit is a multiple of bound, so x % bound favours no remainder; bound must not be
        // zero, which Range guarantees.
        const std::uint64_t limit = UINT64_MAX - UINT64_MAX % bound;
        std::uint64_t x;
        do {
            x = Next();
        } while (x >= limit);
        return x % bound;
    }
};

Generator& State() {
    // Seeded with 0 on first use, so draws made before any Seed call repeat too.
    static Generator generator = [] {
        Generator g{};
        g.Seed(0);
        return g;
    }();
    return generator;
}

}  // namespace

void Seed(std::uint64_t seed) { State().Seed(seed); }

int Range(int min, int max) {
    if (max <= min) {
        return min;
    }
    // Widened to 64 bits so that even the full int range fits. Range(-3, 4) has span 7, Below
    // gives 0 to 6, and the result is -3 to 3.
    const auto span = static_cast<std::uint64_t>(static_cast<std::int64_t>(max) - min);
    return static_cast<int>(min + static_cast<std::int64_t>(State().Below(span)));
}

// Keeps the top 24 bits, which a float holds exactly; the largest result is 16777215/16777216,
// still below 1.
float Value() { return static_cast<float>(State().Next() >> 40) / static_cast<float>(1 << 24); }

}  // namespace engine::random
