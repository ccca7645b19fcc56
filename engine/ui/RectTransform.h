#pragma once
// RectTransform: the 2D layout rectangle of a UI object, kept beside its Transform (which still carries the
// local scale and rotation). The rectangle is placed against the parent's rectangle by anchors (fractions of
// the parent's size), a pivot (a fraction of its own size), a size delta (its size beyond the anchors'
// spread) and an anchored position (the pivot's offset from the anchors' reference point). A RectTransform
// on a root Canvas spans the canvas. All sizes are in canvas units (screen pixels / scale factor).
//
// Canvas space: the root canvas's pivot is the origin, x right, y up, one unit per canvas unit.

#include "engine/core/Component.h"
#include "engine/math/Matrix4x4.h"
#include "engine/math/Rect.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"

#include <array>

namespace eng {

class Canvas;

class RectTransform : public Component {
    ENG_COMPONENT(RectTransform)

    enum class Axis { Horizontal = 0, Vertical = 1 };

    Vector2 anchorMin{0.5f, 0.5f};
    Vector2 anchorMax{0.5f, 0.5f};
    Vector2 pivot{0.5f, 0.5f};
    Vector2 sizeDelta{100.0f, 100.0f};
    Vector2 anchoredPosition;

    // The nearest RectTransform on an ancestor object, or null.
    RectTransform* parentRectTransform() const;
    // The rectangle in this object's own space, relative to its pivot: (-pivot × size, size).
    Rect rect() const;
    // Size = the anchors' spread over the parent's size plus sizeDelta (a root canvas: the canvas size).
    Vector2 size() const;
    // The pivot's position in the parent's rectangle space (relative to the parent's pivot).
    Vector2 localPositionInParent() const;
    // From this rectangle's space to the root canvas's space: every level's position in its parent, then the
    // Transform's local rotation and scale.
    Matrix4x4 localToCanvasMatrix() const;
    // The rectangle's corners in canvas space: bottom-left, top-left, top-right, bottom-right.
    std::array<Vector3, 4> GetCanvasCorners() const;
    // A canvas-space point in this rectangle's space (the inverse of localToCanvasMatrix).
    Vector2 CanvasToLocalPoint(const Vector3& canvasPoint) const;
    // A screen pixel (origin bottom-left) in this rectangle's space. False, leaving `local` as it was, when
    // the rectangle is on no screen-space overlay canvas or its placement cannot be inverted.
    bool ScreenPointToLocalPoint(Vector2 screenPoint, Vector2& local) const;
    // Moves the rectangle (through anchoredPosition) so that its pivot sits at `position` in the parent's
    // rectangle space.
    void SetLocalPositionInParent(Vector2 position);
    // The root canvas this rectangle belongs to (on this object or an ancestor), or null.
    Canvas* rootCanvas() const;

    // Changes sizeDelta so the size along the axis becomes `size`, keeping the anchors.
    void SetSizeWithCurrentAnchors(Axis axis, float size);
    // Sets anchors and pivot in one go (keeps sizeDelta and anchoredPosition).
    void SetAnchors(Vector2 min, Vector2 max, Vector2 newPivot);

    void Fields(FieldVisitor& v) override;
};

}  // namespace eng
