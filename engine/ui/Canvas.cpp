/*
 * Keeps the list of enabled canvases and works out each canvas's size, its place among nested
 * canvases and its mapping to screen pixels. Sizes flow one way: pixelSize picks the pixel area,
 * canvasSize divides it by the scale factor, and CanvasToScreenPoint multiplies back. Enabling and
 * disabling maintain the shared list.
 */
#include "engine/ui/Canvas.h"

#include "engine/core/GameObject.h"
#include "engine/core/Reflection.h"
#include "engine/core/Transform.h"
#include "engine/gfx/scene/Camera.h"
#include "engine/platform/Screen.h"
#include "engine/gfx/RenderTexture.h"
#include "engine/ui/RectTransform.h"

#include <algorithm>

namespace eng {

namespace {

std::vector<Canvas*>& Registry() {
    // Holds plain pointers without owning them; OnDisable has to take each one out again.
    static std::vector<Canvas*> all;
    return all;
}

}  // namespace

const std::vector<Canvas*>& Canvas::allCanvases() {
    return Registry();
}

void Canvas::OnEnable() {
    auto& all = Registry();
    // A canvas already listed keeps its place, so a repeated enable adds no duplicate.
    if (std::find(all.begin(), all.end(), this) == all.end()) all.push_back(this);
}

void Canvas::OnDisable() {
    std::erase(Registry(), this);
}

Vector2 Canvas::pixelSize() const {
    // Both sides must be positive: an override of 800 x 0 is ignored as a whole.
    if (pixelSizeOverride.x > 0 && pixelSizeOverride.y > 0) return pixelSizeOverride;
    if (renderMode == RenderMode::ScreenSpaceCamera) {
        if (const Camera* cam = worldCamera.get()) {
            if (cam->targetTexture)
                return {static_cast<float>(cam->targetTexture->width()),
                        static_cast<float>(cam->targetTexture->height())};
            return {static_cast<float>(cam->pixelWidth()), static_cast<float>(cam->pixelHeight())};
        }
    }
    return {static_cast<float>(Screen::width()), static_cast<float>(Screen::height())};
}

Vector2 Canvas::canvasSize() const {
    return pixelSize() / effectiveScaleFactor();
}

bool Canvas::isRootCanvas() const {
    for (Transform* t = transform()->parent(); t; t = t->parent()) {
        if (t->gameObject()->GetComponent<Canvas>()) return false;
    }
    return true;
}

Canvas* Canvas::rootCanvas() const {
    Canvas* root = const_cast<Canvas*>(this);
    // Does not stop at the first canvas found, so the last match, the outermost, wins.
    for (Transform* t = transform()->parent(); t; t = t->parent()) {
        if (auto* c = t->gameObject()->GetComponent<Canvas>()) root = c;
    }
    return root;
}

Vector2 Canvas::CanvasToScreenPoint(Vector2 canvasPoint) const {
    const RectTransform* rt = GetComponent<RectTransform>();
    const Vector2 pivot = rt ? rt->pivot : Vector2{0.5f, 0.5f};
    // Canvas points are measured from the pivot, so the pivot's share of the size moves the origin
    // to the lower-left corner. With 800 x 600 pixels, scale 2 and a centred pivot, (0, 0) becomes
    // (200, 150) and then (400, 300).
    return (canvasPoint + canvasSize() * pivot) * effectiveScaleFactor();
}

void Canvas::Awake() {
    if (!GetComponent<RectTransform>()) gameObject()->AddComponent<RectTransform>();
}

void Canvas::Fields(FieldVisitor& v) {
    v.Field("renderMode", renderMode);
    v.Field("sortingOrder", sortingOrder);
    v.Field("scaleFactor", scaleFactor);
    v.Field("referencePixelsPerUnit", referencePixelsPerUnit);
    v.Field("worldCamera", worldCamera);
    v.Field("planeDistance", planeDistance);
    v.Field("pixelSizeOverride", pixelSizeOverride);
}

}  // namespace eng
