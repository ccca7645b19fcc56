/*
 * Decides whether a snapper may take part in pixel snapping. Enable, start and disable all lead to
 * one refresh, which finds the renderer, counts the snappers above and below the object, and then
 * either switches the component off or adds it to the registry in Snapping.
 */
#include "render/pipeline/Snapper.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Reflection.h"
#include "engine/core/Transform.h"
#include "engine/gfx/scene/Renderer.h"
#include "render/pipeline/PixelArtSnapSettings.h"
#include "render/pipeline/Snapping.h"

#include <functional>

namespace vantrel {

namespace {

// The walk starts at the object itself and goes up to the root, so a lone snapper gives 1, not 0.
int CountInParents(const eng::Transform* t) {
    int count = 0;
    for (; t; t = t->parent()) count += static_cast<int>(t->gameObject()->GetComponents<Snapper>().size());
    return count;
}

// Counts the whole subtree, the starting object included.
int CountInChildren(const eng::Transform* t) {
    int count = static_cast<int>(t->gameObject()->GetComponents<Snapper>().size());
    for (const eng::Transform* child : t->children()) count += CountInChildren(child);
    return count;
}

}  // namespace

bool Snapper::ValidateNoConflictingSnappers() {
    const eng::Transform* t = transform();
    // Two snappers on the same object also give 2 here, so that case is reported as a parent
    // conflict.
    if (CountInParents(t) != 1) {
        eng::Log::Warning(
            "The parents of this Snapper also contain Snapper components. This behaviour is not supported. "
            "The "
            "affected Snapper will be disabled to prevent destructive transforms.",
            gameObject());
        return false;
    }
    if (CountInChildren(t) >= 2) {
        eng::Log::Warning(
            "The children of this Snapper also contain Snapper components. This behaviour is not supported. "
            "The "
            "affected Snapper will be disabled to prevent destructive transforms.",
            gameObject());
        return false;
    }
    return true;
}

void Snapper::RefreshRegistration() {
    // Disabling ourselves below calls OnDisable again; that nested call has nothing left to do.
    if (disablingSelf_) return;
    if (!render.alive()) render = GetComponent<eng::Renderer>();
    _conflictingSnappersDetected = !ValidateNoConflictingSnappers();
    if (_conflictingSnappersDetected) {
        if (enabled()) {
            disablingSelf_ = true;
            SetEnabled(false);
            disablingSelf_ = false;
        }
        // An entry made by an earlier registration stays in the registry; the snapping loops pass
        // over it while the component is disabled.
        return;
    }
    Snapping::TryRegisterSnapper(this);
}

void Snapper::OnEnable() {
    RefreshRegistration();
}
void Snapper::Start() {
    RefreshRegistration();
}
// Switching off does not unregister: the same check and registration run, and SnapAllSnappers
// skips the snapper until it is active again.
void Snapper::OnDisable() {
    RefreshRegistration();
}

void Snapper::Fields(eng::FieldVisitor& visitor) {
    visitor.Asset("snapSettingsOverride", snapSettingsOverride.get());
    visitor.Field("unsnappedPosition", unsnappedPosition);
    visitor.Field("unsnappedRotation", unsnappedRotation);
    visitor.Field("render", render);
    visitor.Field("_conflictingSnappersDetected", _conflictingSnappersDetected);
}

}  // namespace vantrel
