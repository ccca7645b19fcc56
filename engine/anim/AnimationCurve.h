#pragma once
// A float curve over time through keyframes, each with a value and the slopes on its left and right; between
// two keys the curve is the cubic Hermite spline of their values and slopes. Before the first key and after
// the last the curve holds the end values.

#include <vector>

namespace eng {

class FieldVisitor;

struct Keyframe {
    float time = 0.0f;
    float value = 0.0f;
    // Slopes (value per second) arriving at and leaving the key.
    float inTangent = 0.0f;
    float outTangent = 0.0f;

    constexpr Keyframe() = default;
    constexpr Keyframe(float time_, float value_, float in = 0.0f, float out = 0.0f)
        : time(time_), value(value_), inTangent(in), outTangent(out) {}
    void Fields(FieldVisitor& v);
};

class AnimationCurve {
public:
    AnimationCurve() = default;
    // Keys in any order; they are sorted by time (keys at the same time keep their order, the later wins
    // from that time on).
    explicit AnimationCurve(std::vector<Keyframe> keys);

    // Straight line from (t0, v0) to (t1, v1).
    static AnimationCurve Linear(float t0, float v0, float t1, float v1);
    // Smooth start and stop between the two keys (flat slopes).
    static AnimationCurve EaseInOut(float t0, float v0, float t1, float v1);
    static AnimationCurve Constant(float t0, float t1, float value);

    const std::vector<Keyframe>& keys() const { return keys_; }
    int length() const { return static_cast<int>(keys_.size()); }
    // Adds a key; returns its index.
    int AddKey(const Keyframe& key);

    // 0 for a curve without keys.
    float Evaluate(float time) const;
    // Time of the last key (0 without keys).
    float EndTime() const { return keys_.empty() ? 0.0f : keys_.back().time; }

    void Fields(FieldVisitor& v);

private:
    std::vector<Keyframe> keys_;
};

}  // namespace eng
