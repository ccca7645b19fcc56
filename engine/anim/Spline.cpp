/*
 * Evaluates a chain of cubic curves by distance along it. Each curve is cut into kSamples straight
 * steps whose running lengths fill a table; EvaluatePosition() searches that table and hands the
 * matching curve and parameter to EvaluateCurve(). Edits go through Edited(), which drops the
 * table and raises Changed, and the next measurement rebuilds it. SplineContainer holds a set of
 * splines and copies them deeply.
 */
#include "engine/anim/Spline.h"

#include "engine/core/Reflection.h"
#include "engine/math/Mathf.h"

#include <fmt/format.h>

#include <algorithm>
#include <stdexcept>

namespace eng {

namespace {
constexpr int kSamples = 64;  // length-table steps per curve

Vector3 Bezier(const Vector3& p0, const Vector3& p1, const Vector3& p2, const Vector3& p3, float u) {
    const float v = 1.0f - u;
    return p0 * (v * v * v) + p1 * (3.0f * v * v * u) + p2 * (3.0f * v * u * u) + p3 * (u * u * u);
}
}  // namespace

Event<Spline*, int, SplineModification> Spline::Changed;

Spline::Spline(std::vector<BezierKnot> knots, bool closed) : knots_(std::move(knots)), closed_(closed) {}

void Spline::Edited(int knot, SplineModification kind) {
    // The table is dropped first, so a listener that measures the spline inside the event gets the
    // new length.
    tableValid_ = false;
    Changed.Raise(this, knot, kind);
}

void Spline::Add(const BezierKnot& knot) {
    knots_.push_back(knot);
    Edited(count() - 1, SplineModification::KnotInserted);
}

void Spline::SetKnot(int index, const BezierKnot& knot) {
    if (index < 0 || index >= count())
        throw std::out_of_range(fmt::format("No knot {} in a spline of {}.", index, count()));
    knots_[static_cast<std::size_t>(index)] = knot;
    Edited(index, SplineModification::KnotModified);
}

void Spline::RemoveAt(int index) {
    if (index < 0 || index >= count())
        throw std::out_of_range(fmt::format("No knot {} in a spline of {}.", index, count()));
    knots_.erase(knots_.begin() + index);
    Edited(index, SplineModification::KnotRemoved);
}

void Spline::SetClosed(bool closed) {
    closed_ = closed;
    // Index -1 stands for the spline as a whole; the event is raised even when the flag keeps its
    // value.
    Edited(-1, SplineModification::ClosedModified);
}

void Spline::SetAutoSmooth() {
    const int n = count();
    for (int i = 0; i < n; ++i) {
        // With two knots both neighbours would be the same knot and the direction zero, so a
        // closed pair is smoothed like an open one.
        const bool wrap = closed_ && n > 2;
        const int prev = i > 0 ? i - 1 : (wrap ? n - 1 : i);
        const int next = i < n - 1 ? i + 1 : (wrap ? 0 : i);
        BezierKnot& k = knots_[static_cast<std::size_t>(i)];
        const Vector3 along =
            knots_[static_cast<std::size_t>(next)].position - knots_[static_cast<std::size_t>(prev)].position;
        const Vector3 dir = along.normalized();
        // At an open end the missing neighbour is the knot itself, which makes that side's handle
        // zero. For knots at x 0, 3 and 9 the middle one gets an out handle of +2 and an in handle
        // of -1.
        const float outLength =
            (knots_[static_cast<std::size_t>(next)].position - k.position).magnitude() / 3.0f;
        const float inLength =
            (k.position - knots_[static_cast<std::size_t>(prev)].position).magnitude() / 3.0f;
        k.tangentOut = dir * outLength;
        k.tangentIn = dir * -inLength;
    }
    Edited(-1, SplineModification::KnotModified);
}

int Spline::curveCount() const {
    if (count() < 2) return 0;
    return closed_ ? count() : count() - 1;
}

Vector3 Spline::EvaluateCurve(int curve, float u) const {
    const int n = count();
    if (n == 0) return Vector3();
    if (n == 1) return knots_[0].position;
    // Zero and one knot have returned by now, so the upper bound is at least 0. The modulo below
    // joins the last knot to the first for the closing curve.
    curve = std::clamp(curve, 0, curveCount() - 1);
    const BezierKnot& a = knots_[static_cast<std::size_t>(curve)];
    const BezierKnot& b = knots_[static_cast<std::size_t>((curve + 1) % n)];
    return Bezier(a.position, a.position + a.tangentOut, b.position + b.tangentIn, b.position,
                  Mathf::Clamp01(u));
}

void Spline::BuildTable() const {
    if (tableValid_) return;
    const int curves = curveCount();
    // Entry c * kSamples + s is the length up to step s of curve c, and entry 0 stays zero: two
    // curves give 129 entries.
    table_.assign(static_cast<std::size_t>(curves * kSamples + 1), 0.0f);
    float total = 0.0f;
    Vector3 last = EvaluateCurve(0, 0.0f);
    for (int c = 0; c < curves; ++c) {
        for (int s = 1; s <= kSamples; ++s) {
            const Vector3 p = EvaluateCurve(c, static_cast<float>(s) / kSamples);
            total += (p - last).magnitude();
            last = p;
            table_[static_cast<std::size_t>(c * kSamples + s)] = total;
        }
    }
    tableValid_ = true;
}

float Spline::GetLength() const {
    if (curveCount() == 0) return 0.0f;
    BuildTable();
    return table_.back();
}

Vector3 Spline::EvaluatePosition(float t) const {
    const int curves = curveCount();
    if (curves == 0) return count() == 1 ? knots_[0].position : Vector3();
    BuildTable();
    const float length = table_.back();
    if (length <= 0.0f) return knots_[0].position;
    const float target = Mathf::Clamp01(t) * length;
    // The table step holding the target distance, then a straight-line fraction inside it.
    const auto it = std::lower_bound(table_.begin(), table_.end(), target);
    // Target 0 finds entry 0, which ends no step, hence the lower bound of 1. Step 70 is the sixth
    // step of curve 1, so u lies between 5/64 and 6/64.
    const int step =
        std::clamp(static_cast<int>(it - table_.begin()), 1, static_cast<int>(table_.size()) - 1);
    const float before = table_[static_cast<std::size_t>(step - 1)];
    const float after = table_[static_cast<std::size_t>(step)];
    const float within = after > before ? (target - before) / (after - before) : 0.0f;
    const int curve = (step - 1) / kSamples;
    const float u = (static_cast<float>((step - 1) % kSamples) + within) / kSamples;
    return EvaluateCurve(curve, u);
}

SplineContainer::SplineContainer(const SplineContainer& other) : Component(other) {
    // Null entries are kept so that an index means the same spline in the copy.
    for (const auto& s : other.splines) splines.push_back(s ? std::make_shared<Spline>(*s) : nullptr);
}

bool SplineContainer::Contains(const Spline* spline) const {
    return std::any_of(splines.begin(), splines.end(), [spline](const auto& s) { return s.get() == spline; });
}

void SplineContainer::Fields(FieldVisitor& v) {
    std::vector<float> lengths;
    for (const auto& s : splines) lengths.push_back(s ? s->GetLength() : 0.0f);
    // The visitor gets a temporary list: lengths can be read through it, but a written value goes
    // nowhere.
    v.Field("splineLengths", lengths);
}

}  // namespace eng
