/*
 * Finds the rectangle and canvas a drawn element belongs to, and works out the colour it is drawn
 * with from its own colour, the state tint and the canvas groups above it.
 */
#include "engine/ui/Graphic.h"

#include "engine/core/GameObject.h"
#include "engine/core/Reflection.h"
#include "engine/core/Transform.h"
#include "engine/gfx/Material.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/RectTransform.h"

namespace eng {

RectTransform* Graphic::rectTransform() const {
    return GetComponent<RectTransform>();
}

Canvas* Graphic::canvas() const {
    return gameObject()->GetComponentInParent<Canvas>(true);
}

// Walks from this object up to the root. A group with ignoreParentGroups still applies its own
// alpha, then ends the walk: colour alpha 0.8 below one such group of 0.5 gives 0.4.
float Graphic::EffectiveAlpha() const {
    float a = color.a;
    for (Transform* t = transform(); t; t = t->parent()) {
        bool stop = false;
        t->gameObject()->ForEachComponent<CanvasGroup>([&](CanvasGroup* g) {
            a *= g->alpha();
            if (g->ignoreParentGroups) stop = true;
        });
        if (stop) break;
    }
    return a;
}

Color Graphic::EffectiveColor() const {
    Color c{color.r * stateTint.r, color.g * stateTint.g, color.b * stateTint.b, 1.0f};
    c.a = EffectiveAlpha() * stateTint.a;
    return c;
}

void Graphic::Awake() {
    if (!GetComponent<RectTransform>()) gameObject()->AddComponent<RectTransform>();
}

void Graphic::Fields(FieldVisitor& v) {
    v.Field("color", color);
    v.Field("raycastTarget", raycastTarget);
    v.Field("material", material);
}

}  // namespace eng
