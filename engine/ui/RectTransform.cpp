/*
 * Lays out rectangles from anchors, pivot, offset and size, and converts points between the
 * screen, the canvas and a rectangle. Nothing is cached: sizes and positions are worked out on
 * each call by climbing to the root canvas, whose size comes from the Canvas itself.
 */
#include "engine/ui/RectTransform.h"

#include "engine/core/GameObject.h"
#include "engine/core/Reflection.h"
#include "engine/core/Transform.h"
#include "engine/ui/Canvas.h"

#include <cmath>

namespace eng {
namespace {

// A RectTransform that spans a root canvas: the top of the layout tree.
bool IsCanvasRoot(const RectTransform& rt) {
    const Canvas* canvas = rt.GetComponent<Canvas>();
    return canvas && canvas->isRootCanvas();
}

}  // namespace

RectTransform* RectTransform::parentRectTransform() const {
    for (Transform* t = transform()->parent(); t; t = t->parent()) {
        if (auto* rt = t->gameObject()->GetComponent<RectTransform>()) return rt;
    }
    return nullptr;
}

// The anchors claim a share of the parent and sizeDelta is added: anchors 0 to 1 in a parent 800
// wide with sizeDelta -20 give 780. Without a parent, sizeDelta is the size.
Vector2 RectTransform::size() const {
    if (const Canvas* canvas = GetComponent<Canvas>(); canvas && canvas->isRootCanvas())
        return canvas->canvasSize();
    const RectTransform* parent = parentRectTransform();
    const Vector2 parentSize = parent ? parent->size() : Vector2::zero();
    return (anchorMax - anchorMin) * parentSize + sizeDelta;
}

// The pivot is the local origin: width 200 with pivot 0.25 spans -50 to 150.
Rect RectTransform::rect() const {
    const Vector2 s = size();
    return {-pivot.x * s.x, -pivot.y * s.y, s.x, s.y};
}

Vector2 RectTransform::localPositionInParent() const {
    if (IsCanvasRoot(*this)) return Vector2::zero();
    const RectTransform* parent = parentRectTransform();
    if (!parent) return anchoredPosition;
    const Rect parentRect = parent->rect();
    const Vector2 origin = parentRect.position();
    const Vector2 parentSize = parentRect.size();
    // Along x, a parent 800 wide with pivot 0.5 starts at -400; anchors 0.25 and 0.75 give -200
    // and 200, and pivot 0.5 picks 0 before anchoredPosition is added.
    const Vector2 low = origin + parentSize * anchorMin;
    const Vector2 high = origin + parentSize * anchorMax;
    return low + (high - low) * pivot + anchoredPosition;
}

Matrix4x4 RectTransform::localToCanvasMatrix() const {
    Matrix4x4 m = Matrix4x4::identity();
    for (const RectTransform* rt = this; rt && !IsCanvasRoot(*rt); rt = rt->parentRectTransform()) {
        const Transform* t = rt->transform();
        const Vector2 p = rt->localPositionInParent();
        // Each ancestor multiplies on the left, so a point passes through this rectangle's matrix
        // first. Layout supplies x and y; depth, rotation and scale come from the Transform.
        m = Matrix4x4::TRS(Vector3{p.x, p.y, t->localPosition().z}, t->localRotation(), t->localScale()) * m;
    }
    return m;
}

std::array<Vector3, 4> RectTransform::GetCanvasCorners() const {
    const Rect r = rect();
    const Matrix4x4 m = localToCanvasMatrix();
    return {m.MultiplyPoint3x4({r.xMin(), r.yMin(), 0.0f}), m.MultiplyPoint3x4({r.xMin(), r.yMax(), 0.0f}),
            m.MultiplyPoint3x4({r.xMax(), r.yMax(), 0.0f}), m.MultiplyPoint3x4({r.xMax(), r.yMin(), 0.0f})};
}

Vector2 RectTransform::CanvasToLocalPoint(const Vector3& canvasPoint) const {
    const Vector3 p = localToCanvasMatrix().inverse().MultiplyPoint3x4(canvasPoint);
    return {p.x, p.y};
}

bool RectTransform::ScreenPointToLocalPoint(Vector2 screenPoint, Vector2& local) const {
    const Canvas* canvas = rootCanvas();
    if (!canvas || canvas->renderMode != RenderMode::ScreenSpaceOverlay) return false;
    const RectTransform* canvasRect = canvas->GetComponent<RectTransform>();
    const Vector2 pivot = canvasRect ? canvasRect->pivot : Vector2{0.5f, 0.5f};
    // Pixels become canvas units measured from the canvas pivot: 1000 at scale 2 is 500, and a
    // canvas 800 wide with pivot 0.5 makes it 100.
    const Vector2 canvasPoint = screenPoint / canvas->effectiveScaleFactor() - canvas->canvasSize() * pivot;
    const Matrix4x4 m = localToCanvasMatrix();
    // A zero scale leaves no inverse; local stays untouched on failure.
    if (m.determinant() == 0.0f) return false;
    const Vector3 p = m.inverse().MultiplyPoint3x4({canvasPoint.x, canvasPoint.y, 0.0f});
    if (!std::isfinite(p.x) || !std::isfinite(p.y)) return false;
    local = {p.x, p.y};
    return true;
}

void RectTransform::SetLocalPositionInParent(Vector2 position) {
    // The offset adds directly to the position, so the difference is enough, whatever the anchors.
    anchoredPosition += position - localPositionInParent();
}

Canvas* RectTransform::rootCanvas() const {
    Canvas* canvas = gameObject()->GetComponentInParent<Canvas>(true);
    return canvas ? canvas->rootCanvas() : nullptr;
}

void RectTransform::SetSizeWithCurrentAnchors(Axis axis, float newSize) {
    const int i = static_cast<int>(axis);
    const RectTransform* parent = parentRectTransform();
    const float parentSize = parent ? parent->size()[i] : 0.0f;
    // Solves size() for sizeDelta: 300 wanted with anchors 0 to 0.5 in a parent of 800 gives -100.
    sizeDelta[i] = newSize - (anchorMax[i] - anchorMin[i]) * parentSize;
}

void RectTransform::SetAnchors(Vector2 min, Vector2 max, Vector2 newPivot) {
    anchorMin = min;
    anchorMax = max;
    pivot = newPivot;
}

void RectTransform::Fields(FieldVisitor& v) {
    v.Field("anchorMin", anchorMin);
    v.Field("anchorMax", anchorMax);
    v.Field("pivot", pivot);
    v.Field("sizeDelta", sizeDelta);
    v.Field("anchoredPosition", anchoredPosition);
}

}  // namespace eng
