#pragma once
// CanvasGroup: fades and gates a whole UI subtree. Its alpha multiplies the alpha of every graphic below it
// (groups multiply with each other up to one that ignores its parents); interactable and blocksRaycasts
// apply to the selectables and pointer hits below it.

#include "engine/core/Component.h"

namespace eng {

class CanvasGroup : public Component {
    ENG_COMPONENT(CanvasGroup)

    bool interactable = true;
    bool blocksRaycasts = true;
    bool ignoreParentGroups = false;

    float alpha() const { return alpha_; }
    // Clamped to 0..1; NaN counts as 0.
    void SetAlpha(float value);

    // This group's alpha times its parents' (up to a group that ignores its parents).
    float EffectiveAlpha() const;
    // Interactable here and in every parent group (same stopping rule).
    bool EffectiveInteractable() const;
    bool EffectiveBlocksRaycasts() const;

    void Fields(FieldVisitor& v) override;

private:
    float alpha_ = 1.0f;
};

}  // namespace eng
