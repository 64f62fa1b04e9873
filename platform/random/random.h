#pragma once
// Seeded randomness. One process-wide generator (the host seeds it from --seed); the same
// seed gives the same sequence of results on every run and machine.

#include <cstdint>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

namespace platform::random {

class Random {
public:
    static void InitState(std::uint32_t seed);
    static std::uint32_t seed();

    // An integer in [minInclusive, maxExclusive); minInclusive when the range is empty.
    static int Range(int minInclusive, int maxExclusive);
    // A float in [minInclusive, maxInclusive] (the bounds may come in either order).
    static float Range(float minInclusive, float maxInclusive);
    // A float in [0, 1], both ends included.
    static float value();
    // A point inside or on the sphere of radius 1.
    static glm::vec3 insideUnitSphere();
    // A point on the sphere of radius 1.
    static glm::vec3 onUnitSphere();
    // A point inside or on the circle of radius 1.
    static glm::vec2 insideUnitCircle();

    // The generator's raw 32-bit output.
    static std::uint32_t NextUInt();

    // The whole generator state, to replay a sequence.
    struct State {
        std::uint32_t s[4];
    };
    static State state();
    static void state(const State& value);
};

}  // namespace platform::random
