#include "engine/math/Random.h"

#include <cmath>
#include <cstdint>

namespace eng {

namespace {

constexpr std::uint32_t Mix32(std::uint32_t h) {
    h ^= h >> 16;
    h *= 0x85EBCA6Bu;
    h ^= h >> 13;
    h *= 0xC2B2AE35u;
    h ^= h >> 16;
    return h;
}

// One seed becomes four state words, each the seed stepped by the golden-ratio increment and finalised by a
// hash mixer: close seeds (0, 1, 2...) then start far apart, and the first draws after seeding are already
// uncorrelated, which a plain linear expansion does not give xorshift. The mixer is a bijection, so at most
// one word per seed can be zero and the all-zero state never arises.
constexpr Random::State Expand(int seed) {
    const auto s = static_cast<std::uint32_t>(seed);
    Random::State state;
    state.s0 = Mix32(s + 0x9E3779B9u * 1u);
    state.s1 = Mix32(s + 0x9E3779B9u * 2u);
    state.s2 = Mix32(s + 0x9E3779B9u * 3u);
    state.s3 = Mix32(s + 0x9E3779B9u * 4u);
    return state;
}

constexpr float kTwoPi = 2.0f * Mathf::PI;

// a + (b - a) * t evaluated in double so that t = 0 and t = 1 give exactly a and b and huge spans do not
// overflow; the result stays within the two ends.
float Interpolate(float a, float b, float t) {
    const double r = static_cast<double>(a) + (static_cast<double>(b) - static_cast<double>(a)) * t;
    return Mathf::Clamp(static_cast<float>(r), Mathf::Min(a, b), Mathf::Max(a, b));
}

}  // namespace

constinit Random::State Random::state_ = Expand(0);

void Random::InitState(int seed) {
    state_ = Expand(seed);
}

Random::State Random::GetState() {
    return state_;
}

void Random::SetState(const State& state) {
    if (state.s0 == 0 && state.s1 == 0 && state.s2 == 0 && state.s3 == 0) {
        InitState(0);
        return;
    }
    state_ = state;
}

std::uint32_t Random::NextUInt() {
    // Marsaglia's xorshift128.
    std::uint32_t t = state_.s0 ^ (state_.s0 << 11);
    state_.s0 = state_.s1;
    state_.s1 = state_.s2;
    state_.s2 = state_.s3;
    state_.s3 = state_.s3 ^ (state_.s3 >> 19) ^ t ^ (t >> 8);
    return state_.s3;
}

float Random::value() {
    // 23 high bits over 2^23 - 1, so both 0 and 1 can come out.
    return static_cast<float>(NextUInt() >> 9) / 8388607.0f;
}

float Random::Range(float a, float b) {
    return Interpolate(a, b, value());
}

int Random::Range(int a, int b) {
    const std::uint32_t draw = NextUInt();
    if (a == b) return a;
    if (a < b) {
        const auto span = static_cast<std::uint32_t>(static_cast<std::int64_t>(b) - a);
        return static_cast<int>(static_cast<std::int64_t>(a) + draw % span);
    }
    const auto span = static_cast<std::uint32_t>(static_cast<std::int64_t>(a) - b);
    return static_cast<int>(static_cast<std::int64_t>(a) - draw % span);
}

Vector2 Random::insideUnitCircle() {
    const float angle = value() * kTwoPi;
    const float radius = std::sqrt(value());
    return {radius * std::cos(angle), radius * std::sin(angle)};
}

Vector3 Random::onUnitSphere() {
    const float z = Range(-1.0f, 1.0f);
    const float phi = value() * kTwoPi;
    const float ring = std::sqrt(Mathf::Max(0.0f, 1.0f - z * z));
    return {ring * std::cos(phi), ring * std::sin(phi), z};
}

Vector3 Random::insideUnitSphere() {
    const Vector3 direction = onUnitSphere();
    return direction * std::cbrt(value());
}

Quaternion Random::rotation() {
    // Shoemake's uniform unit quaternion from three uniforms.
    const float u1 = value();
    const float u2 = value() * kTwoPi;
    const float u3 = value() * kTwoPi;
    const float a = std::sqrt(1.0f - u1);
    const float b = std::sqrt(u1);
    return Quaternion::Normalize({a * std::sin(u2), a * std::cos(u2), b * std::sin(u3), b * std::cos(u3)});
}

Color Random::ColorHSV(float hueMin, float hueMax, float saturationMin, float saturationMax, float valueMin,
                       float valueMax, float alphaMin, float alphaMax) {
    const float h = Interpolate(hueMin, hueMax, value());
    const float s = Interpolate(saturationMin, saturationMax, value());
    const float v = Interpolate(valueMin, valueMax, value());
    Color c = Color::HSVToRGB(h, s, v, true);
    c.a = Interpolate(alphaMin, alphaMax, value());
    return c;
}

std::uint32_t StatelessRandom::Hash(std::uint32_t seed, std::uint32_t index) {
    return Mix32(seed ^ Mix32(index + 0x9E3779B9u));
}

float StatelessRandom::Value01(std::uint32_t seed, std::uint32_t index) {
    return static_cast<float>(Hash(seed, index) >> 8) * (1.0f / 16777216.0f);
}

float StatelessRandom::Range(std::uint32_t seed, std::uint32_t index, float a, float b) {
    return Interpolate(a, b, Value01(seed, index));
}

Vector2 StatelessRandom::InsideUnitCircle(std::uint32_t seed, std::uint32_t index) {
    const float angle = Value01(seed, index) * kTwoPi;
    const float radius = std::sqrt(Value01(seed, index + 1u));
    return {radius * std::cos(angle), radius * std::sin(angle)};
}

}  // namespace eng
