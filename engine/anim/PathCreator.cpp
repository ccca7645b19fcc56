/*
 * Turns a closed ring of anchors into straight sample pieces and answers points and rotations by
 * distance travelled. The queries build the samples on first use and again after Changed(), which
 * is why the caches are mutable. Locate() turns a world distance into a piece and a fraction, and
 * the two getters read the samples there before going to world space. Samples and lengths stay
 * local, so moving or scaling the object needs no rebuild.
 */
#include "engine/anim/PathCreator.h"

#include "engine/core/Transform.h"

#include <algorithm>
#include <cmath>

namespace eng {
namespace {

Vector3 Bezier(const Vector3& a, const Vector3& b, const Vector3& c, const Vector3& d, float t) {
    const float u = 1.0f - t;
    return a * (u * u * u) + b * (3.0f * u * u * t) + c * (3.0f * u * t * t) + d * (t * t * t);
}

}  // namespace

void PathCreator::Build() const {
    built_ = true;
    samples_.clear();
    cumulative_.clear();
    const std::size_t n = anchors.size();
    // Fewer than two anchors leave both lists empty, which the callers test for before using
    // Locate().
    if (n < 2) return;
    const int pieces = std::max(1, samplesPerSegment);
    for (std::size_t i = 0; i < n; ++i) {
        // Control points from the neighbours' chord (a Catmull-Rom curve written as bezier segments).
        const Vector3& p0 = anchors[(i + n - 1) % n];
        const Vector3& p1 = anchors[i];
        const Vector3& p2 = anchors[(i + 1) % n];
        const Vector3& p3 = anchors[(i + 2) % n];
        // With two anchors p0 equals p2 and p3 equals p1, so both handles vanish and the loop is a
        // straight line out and back.
        const Vector3 c1 = p1 + (p2 - p0) * (1.0f / 6.0f);
        const Vector3 c2 = p2 - (p3 - p1) * (1.0f / 6.0f);
        for (int s = 0; s < pieces; ++s)
            samples_.push_back(Bezier(p1, c1, c2, p2, static_cast<float>(s) / static_cast<float>(pieces)));
    }
    // Each segment leaves out its end, the next one's start, so only the closing point is added
    // here: 4 anchors at 16 pieces give 65 samples.
    samples_.push_back(samples_.front());
    cumulative_.push_back(0.0f);
    for (std::size_t i = 1; i < samples_.size(); ++i)
        cumulative_.push_back(cumulative_.back() + Vector3::Distance(samples_[i - 1], samples_[i]));
}

float PathCreator::length() const {
    if (!built_) Build();
    if (cumulative_.empty()) return 0.0f;
    // World length: the local loop scaled by the object's scale along the way (uniform scale assumed).
    return cumulative_.back() * transform()->lossyScale().x;
}

void PathCreator::Locate(float distance, std::size_t& piece, float& t) const {
    const float total = cumulative_.back();
    const float scale = transform()->lossyScale().x;
    float d = scale != 0.0f ? distance / scale : 0.0f;
    if (!std::isfinite(d) || total <= 0.0f) d = 0.0f;
    d = std::fmod(d, total);
    if (d < 0.0f) d += total;
    // The last sample at or before d starts the piece: with lengths 0, 1, 3, 6 a distance of 2
    // gives piece 1 and t 0.5. The clamp covers a d that rounds up to the total, where no next
    // sample exists.
    const auto it = std::upper_bound(cumulative_.begin(), cumulative_.end(), d);
    piece = std::min<std::size_t>(
        static_cast<std::size_t>(std::max<std::ptrdiff_t>(it - cumulative_.begin() - 1, 0)),
        samples_.size() - 2);
    const float span = cumulative_[piece + 1] - cumulative_[piece];
    t = span > 0.0f ? (d - cumulative_[piece]) / span : 0.0f;
}

Vector3 PathCreator::GetPointAtDistance(float distance) const {
    if (!built_) Build();
    if (samples_.size() < 2)
        return transform()->TransformPoint(anchors.empty() ? Vector3::zero() : anchors[0]);
    std::size_t piece = 0;
    float t = 0.0f;
    Locate(distance, piece, t);
    return transform()->TransformPoint(Vector3::Lerp(samples_[piece], samples_[piece + 1], t));
}

Quaternion PathCreator::GetRotationAtDistance(float distance) const {
    if (!built_) Build();
    if (samples_.size() < 2) return transform()->rotation();
    std::size_t piece = 0;
    float t = 0.0f;
    Locate(distance, piece, t);
    const Vector3 direction = transform()->TransformDirection(samples_[piece + 1] - samples_[piece]);
    if (direction.sqrMagnitude() < 1e-12f) return transform()->rotation();
    return Quaternion::LookRotation(direction, Vector3::up());
}

void PathCreator::Fields(FieldVisitor& v) {
    v.Field("anchors", anchors);
    v.Field("samplesPerSegment", samplesPerSegment);
}

}  // namespace eng
