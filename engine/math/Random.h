#pragma once
// The game's global pseudo-random generator (xorshift128, one int seed hashed into its four state words) and
// a stateless hash-based generator for per-particle randomness.
//
// Every call draws a fixed number of 32-bit words, so a seeded sequence of calls always gives the same
// values: value, Range(float), Range(int): 1 draw; insideUnitCircle, onUnitSphere: 2; insideUnitSphere,
// rotation: 3; ColorHSV: 4. Main thread only.

#include "engine/math/Color.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"

#include <cstdint>

namespace eng {

class Random {
public:
    // The full generator state, for saving and restoring around reseeded sections.
    struct State {
        std::uint32_t s0 = 0;
        std::uint32_t s1 = 0;
        std::uint32_t s2 = 0;
        std::uint32_t s3 = 0;
        friend bool operator==(const State&, const State&) = default;
    };

    // Reseeds the global generator; the same seed always gives the same sequence. Before the first call the
    // generator behaves as if seeded with 0.
    static void InitState(int seed);
    static State GetState();
    // Restores a state from GetState. An all-zero state (which xorshift cannot leave) is taken as
    // InitState(0).
    static void SetState(const State& state);

    // Uniform in [0, 1], both ends possible.
    static float value();
    // Uniform in [min(a,b), max(a,b)], both ends possible; Range(a, a) == a.
    static float Range(float a, float b);
    // Uniform integer in [a, b), b excluded; Range(a, a) == a. When b < a the roles turn round: the result
    // lies in (b, a], a included and b excluded. Any pair of ints works (no overflow).
    static int Range(int a, int b);
    // Uniform point inside (or on) the unit circle.
    static Vector2 insideUnitCircle();
    // Uniform point inside (or on) the unit sphere.
    static Vector3 insideUnitSphere();
    // Uniform point on the unit sphere.
    static Vector3 onUnitSphere();
    // Uniformly distributed rotation.
    static Quaternion rotation();
    // Colour with hue, saturation, value and alpha uniform in the given ranges (each 0..1).
    static Color ColorHSV(float hueMin = 0.0f, float hueMax = 1.0f, float saturationMin = 0.0f,
                          float saturationMax = 1.0f, float valueMin = 0.0f, float valueMax = 1.0f,
                          float alphaMin = 1.0f, float alphaMax = 1.0f);

    // One raw 32-bit draw from the global generator.
    static std::uint32_t NextUInt();

private:
    static State state_;
};

// Stateless random numbers keyed by (seed, index): the same pair always gives the same value, independent of
// the global generator and of call order. Particles use their own seed and a small index per quantity.
struct StatelessRandom {
    // A well-mixed 32-bit hash of the pair.
    static std::uint32_t Hash(std::uint32_t seed, std::uint32_t index);
    // Uniform in [0, 1), from Hash(seed, index).
    static float Value01(std::uint32_t seed, std::uint32_t index);
    // Uniform in [min(a,b), max(a,b)], from Hash(seed, index).
    static float Range(std::uint32_t seed, std::uint32_t index, float a, float b);
    // Uniform point in the unit disc, from indices index and index + 1.
    static Vector2 InsideUnitCircle(std::uint32_t seed, std::uint32_t index);
};

}  // namespace eng
