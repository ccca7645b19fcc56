#pragma once
// Canvas: the root of a UI tree. A screen-space canvas covers the screen (its RectTransform spans the screen
// size divided by the scale factor); canvases draw after the 3D pipeline in sortingOrder (lower first).
// Nested canvases inherit the root's space and only add sorting.

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/math/Vector2.h"
#include "engine/math/VectorInt.h"

#include <vector>

namespace eng {

class Camera;

enum class RenderMode {
    ScreenSpaceOverlay,  // on top of everything, in screen pixels
    ScreenSpaceCamera,   // in front of worldCamera at planeDistance
    WorldSpace,          // a rectangle in the world, placed by the Transform
};

class Canvas : public Behaviour {
    ENG_COMPONENT(Canvas)

    RenderMode renderMode = RenderMode::ScreenSpaceOverlay;
    int sortingOrder = 0;
    // Screen pixels per canvas unit (what a scaler sets); values at or below 0 count as 1.
    float scaleFactor = 1.0f;
    float referencePixelsPerUnit = 100.0f;
    Ref<Camera> worldCamera;
    float planeDistance = 100.0f;
    // Width and height in screen pixels to use instead of the screen's (0: the screen's; tests and
    // offscreen rendering).
    Vector2Int pixelSizeOverride;

    // Every enabled canvas on an active object, in the order they were enabled.
    static const std::vector<Canvas*>& allCanvases();

    // The size in pixels this canvas covers: the override, else for a camera canvas its camera's target (or
    // pixel size), else the screen's.
    Vector2 pixelSize() const;
    // pixelSize / scaleFactor: the size of the canvas rectangle in canvas units.
    Vector2 canvasSize() const;
    // No canvas on any ancestor.
    bool isRootCanvas() const;
    // The outermost canvas on this object or its ancestors.
    Canvas* rootCanvas() const;
    float effectiveScaleFactor() const { return scaleFactor > 0.0f ? scaleFactor : 1.0f; }

    // Screen pixel (origin bottom-left) of a point in canvas space of a screen-space root canvas.
    Vector2 CanvasToScreenPoint(Vector2 canvasPoint) const;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Fields(FieldVisitor& v) override;
};

}  // namespace eng
