/*
 * Blend layers a profile over whatever the stack already holds, creating entries through
 * GetComponentLike, so a fresh evaluation needs Reset first.
 */
#include "engine/gfx/volume/VolumeStack.h"

#include "engine/math/Mathf.h"

namespace eng {

VolumeComponent& VolumeStack::GetComponentLike(const VolumeComponent& prototype) {
    return GetOrCreate(prototype.Type(), [&] { return prototype.CreateDefault(); });
}

void VolumeStack::Reset() {
    for (auto& [type, entry] : components_) entry.value->ResetTo(*entry.defaults);
}

void VolumeStack::Blend(const VolumeProfile& profile, float t) {
    t = Mathf::Clamp01(t);
    for (const auto& component : profile.components()) {
        // Inactive components are skipped, so they create no entry.
        if (!component->active) continue;
        GetComponentLike(*component).BlendFrom(*component, t);
    }
}

}  // namespace eng
