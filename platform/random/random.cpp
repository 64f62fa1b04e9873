/*
 * Serves random integers, floats and points from one shared generator, seeded with 0 on first use.
 * The draws share a single stream, so an added or dropped call shifts the results that follow.
 * InitState restarts the stream, while the state() pair saves a position and returns to it.
 */
#include "platform/random/random.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace platform::random {
namespace {

// xoshiro128**: small, fast and fully specified here, so results never depend on a
// standard library's distributions.
struct Generator {
    std::uint32_t s[4] = {};
    std::uint32_t seed = 0;

    // k must be 1 to 31, since shifting by 32 is undefined.
    static std::uint32_t rotl(std::uint32_t x, int k) { return (x << k) | (x >> (32 - k)); }

    void Seed(std::uint32_t value) {
        seed = value;
        // splitmix32 spreads the seed over the state; the state is never all zero.
        std::uint32_t z = value;
        for (auto& word : s) {
            z += 0x9E3779B9u;
            std::uint32_t x = z;
            x = (x ^ (x >> 16)) * 0x85EBCA6Bu;
            x = (x ^ (x >> 13)) * 0xC2B2AE35u;
            word = x ^ (x >> 16);
        }
        // From an all-zero state Next would return 0 for ever.
        if ((s[0] | s[1] | s[2] | s[3]) == 0) s[0] = 1;
    }

    std::uint32_t Next() {
        const std::uint32_t result = rotl(s[1] * 5, 7) * 9;
        const std::uint32_t t = s[1] << 9;
        s[2] ^= s[0];
        s[3] ^= s[1];
        s[1] ^= s[2];
        s[0] ^= s[3];
        s[2] ^= t;
        s[3] = rotl(s[3], 11);
        return result;
    }

    // Uniform in [0, bound) without modulo bias.
    std::uint32_t Below(std::uint32_t bound) {
        // This is 2^32 mod bound, and bound must not be 0. For bound 10 it is 6: draws 0 to 5 are
        // rejected, leaving a count divisible by 10, so each remainder is equally likely.
        const std::uint32_t threshold = (0u - bound) % bound;
        for (;;) {
            const std::uint32_t r = Next();
            if (r >= threshold) return r % bound;
        }
    }

    // [0, 1] inclusive: 24 random bits over 2^24 - 1 steps.
    float Unit() { return static_cast<float>(Next() >> 8) / 16777215.0f; }
};

Generator& gen() {
    static Generator g = [] {
        Generator x;
        x.Seed(0);
        return x;
    }();
    return g;
}

}  // namespace

void Random::InitState(std::uint32_t seed) { gen().Seed(seed); }
std::uint32_t Random::seed() { return gen().seed; }
std::uint32_t Random::NextUInt() { return gen().Next(); }

int Random::Range(int minInclusive, int maxExclusive) {
    // An empty or reversed range draws nothing, so the stream does not advance.
    if (maxExclusive <= minInclusive) return minInclusive;
    // The 64-bit subtraction cannot overflow; the widest span, 4294967295, still fits 32 unsigned
    // bits.
    const auto span = static_cast<std::uint32_t>(static_cast<std::int64_t>(maxExclusive) - minInclusive);
    return static_cast<int>(static_cast<std::int64_t>(minInclusive) + gen().Below(span));
}

float Random::Range(float minInclusive, float maxInclusive) {
    const float t = gen().Unit();
    return minInclusive + (maxInclusive - minInclusive) * t;
}

float Random::value() { return gen().Unit(); }

glm::vec3 Random::insideUnitSphere() {
    for (;;) {
        // Points of the cube outside the sphere are redrawn, which keeps the density even but
        // makes the number of draws vary.
        glm::vec3 p(gen().Unit() * 2 - 1, gen().Unit() * 2 - 1, gen().Unit() * 2 - 1);
        if (p.x * p.x + p.y * p.y + p.z * p.z <= 1.0f) return p;
    }
}

glm::vec3 Random::onUnitSphere() {
    for (;;) {
        glm::vec3 p = insideUnitSphere();
        const float len = std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z);
        // Very short vectors are redrawn, avoiding a division by nearly zero.
        if (len > 1e-4f) return p / len;
    }
}

glm::vec2 Random::insideUnitCircle() {
    for (;;) {
        glm::vec2 p(gen().Unit() * 2 - 1, gen().Unit() * 2 - 1);
        if (p.x * p.x + p.y * p.y <= 1.0f) return p;
    }
}

Random::State Random::state() {
    State st;
    std::copy(std::begin(gen().s), std::end(gen().s), st.s);
    return st;
}

void Random::state(const State& value) {
    // Only the position is restored; seed() still reports the last InitState value.
    std::copy(std::begin(value.s), std::end(value.s), gen().s);
    if ((gen().s[0] | gen().s[1] | gen().s[2] | gen().s[3]) == 0) gen().s[0] = 1;
}

}  // namespace platform::random
