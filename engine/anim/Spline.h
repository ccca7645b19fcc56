#pragma once
// Splines: cubic Bézier curves through knots, evaluated by arc length so that evenly spaced parameters give
// evenly spaced points; and SplineContainer, the component that holds an object's splines in its local space.
// Every edit through a spline's setters raises Spline::Changed, the program-wide notification line meshes
// and other followers listen to.
//
//   auto spline = std::make_shared<eng::Spline>();
//   spline->Add({{0, 0, 0}});  spline->Add({{4, 1, 0}});  spline->SetAutoSmooth();
//   eng::Vector3 mid = spline->EvaluatePosition(0.5f);   // halfway along the curve's length

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/math/Vector3.h"

#include <memory>
#include <vector>

namespace eng {

// A knot: its position and its two handles, relative to the position (in the spline's space).
struct BezierKnot {
    Vector3 position{};
    Vector3 tangentIn{};
    Vector3 tangentOut{};
};

enum class SplineModification { KnotModified = 0, KnotInserted = 1, KnotRemoved = 2, ClosedModified = 3 };

class Spline {
public:
    Spline() = default;
    explicit Spline(std::vector<BezierKnot> knots, bool closed = false);

    const std::vector<BezierKnot>& knots() const { return knots_; }
    int count() const { return static_cast<int>(knots_.size()); }
    bool closed() const { return closed_; }

    void Add(const BezierKnot& knot);
    void SetKnot(int index, const BezierKnot& knot);  // throws std::out_of_range
    void RemoveAt(int index);                         // throws std::out_of_range
    void SetClosed(bool closed);
    // Handles of every knot set for a smooth curve through the knots (a third of the way to the neighbours,
    // along the line between them; the ends point at their one neighbour).
    void SetAutoSmooth();

    // Number of Bézier curves: knots − 1 (knots when closed); 0 with fewer than two knots.
    int curveCount() const;
    // Length in the spline's space.
    float GetLength() const;
    // The point at fraction t of the length (t clamped to [0, 1]); the only knot's position, or zero without
    // knots.
    Vector3 EvaluatePosition(float t) const;
    // The point at parameter u of curve i (u in [0, 1], no arc-length correction).
    Vector3 EvaluateCurve(int curve, float u) const;

    // Raised after every edit: (spline, knot index, kind).
    static Event<Spline*, int, SplineModification> Changed;

private:
    void Edited(int knot, SplineModification kind);
    void BuildTable() const;

    std::vector<BezierKnot> knots_;
    bool closed_ = false;
    // Cumulative lengths at kSamples steps per curve, rebuilt lazily after an edit.
    mutable std::vector<float> table_;
    mutable bool tableValid_ = false;
};

class SplineContainer : public Component {
    ENG_COMPONENT(SplineContainer)
public:
    SplineContainer() = default;
    SplineContainer(const SplineContainer& other);

    // Shared with nobody else by default; a clone gets copies.
    std::vector<std::shared_ptr<Spline>> splines;

    bool Contains(const Spline* spline) const;
    void Fields(FieldVisitor& v) override;
};

}  // namespace eng
