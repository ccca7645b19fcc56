/*
 * Combines a group's own settings with those of the groups above it. The Effective methods share
 * one upward walk, multiplying alphas or requiring every flag to be set.
 */
#include "engine/ui/CanvasGroup.h"

#include "engine/core/GameObject.h"
#include "engine/core/Reflection.h"
#include "engine/core/Transform.h"

#include <cmath>

namespace eng {
namespace {

// Visits this group and the groups above it, up to and including one that ignores its parents.
template <class F>
void ForEachGroupUp(const CanvasGroup& start, F&& visit) {
    for (Transform* t = start.transform(); t; t = t->parent()) {
        for (CanvasGroup* g : t->gameObject()->GetComponents<CanvasGroup>()) {
            visit(*g);
            // Leaves both loops, so further groups on the same object are skipped as well as the
            // parents.
            if (g->ignoreParentGroups) return;
        }
    }
}

}  // namespace

void CanvasGroup::SetAlpha(float value) {
    // NaN fails both comparisons below and would pass through the clamp unchanged.
    if (std::isnan(value)) value = 0.0f;
    alpha_ = value < 0.0f ? 0.0f : (value > 1.0f ? 1.0f : value);
}

float CanvasGroup::EffectiveAlpha() const {
    float a = 1.0f;
    ForEachGroupUp(*this, [&](const CanvasGroup& g) { a *= g.alpha(); });
    return a;
}

bool CanvasGroup::EffectiveInteractable() const {
    bool on = true;
    ForEachGroupUp(*this, [&](const CanvasGroup& g) { on = on && g.interactable; });
    return on;
}

bool CanvasGroup::EffectiveBlocksRaycasts() const {
    bool on = true;
    ForEachGroupUp(*this, [&](const CanvasGroup& g) { on = on && g.blocksRaycasts; });
    return on;
}

void CanvasGroup::Fields(FieldVisitor& v) {
    // Goes through a local so that a value written by the visitor is clamped before it is stored.
    float a = alpha_;
    v.Field("alpha", a);
    SetAlpha(a);
    v.Field("interactable", interactable);
    v.Field("blocksRaycasts", blocksRaycasts);
    v.Field("ignoreParentGroups", ignoreParentGroups);
}

}  // namespace eng
