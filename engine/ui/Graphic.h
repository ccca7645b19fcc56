#pragma once
// Graphic: the base of every drawn UI element (images, raw images, text labels): a tint colour, an optional
// material, and whether pointer hits stop on it. It lives on an object with a RectTransform (Awake adds one
// when missing) below a Canvas.

#include "engine/core/Behaviour.h"
#include "engine/math/Color.h"

#include <memory>

namespace eng {

class Canvas;
class Material;
class RectTransform;

class Graphic : public Behaviour {
public:
    Color color = Color::white();
    // Multiplied into color when drawn: the state tint a selectable gives its target graphic.
    Color stateTint = Color::white();
    bool raycastTarget = true;
    // Null: the UI's default material.
    std::shared_ptr<Material> material;

    RectTransform* rectTransform() const;
    // The nearest canvas on this object or an ancestor, or null (then nothing is drawn).
    Canvas* canvas() const;
    // color.a times every canvas group above (see CanvasGroup::EffectiveAlpha).
    float EffectiveAlpha() const;
    // color times stateTint, with the effective alpha (times the tint's alpha).
    Color EffectiveColor() const;

    void Awake() override;
    void Fields(FieldVisitor& v) override;

protected:
    Graphic() = default;
    Graphic(const Graphic&) = default;
};

}  // namespace eng
