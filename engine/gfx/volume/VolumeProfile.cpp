/*
 * Owns a profile's overrides and looks them up by exact runtime type, which the typed templates in
 * the header build on.
 */
#include "engine/gfx/volume/VolumeProfile.h"

#include <algorithm>
#include <stdexcept>

namespace eng {

void VolumeProfile::AddComponent(std::unique_ptr<VolumeComponent> component) {
    // Both checks come before the push, so when either throws the list stays as it was.
    if (!component) throw std::invalid_argument("VolumeProfile::AddComponent: null component");
    if (Find(component->Type()) != nullptr) {
        throw std::logic_error("Volume profile '" + name + "' already holds an override of this type");
    }
    components_.push_back(std::move(component));
}

VolumeComponent* VolumeProfile::Find(std::type_index type) const {
    for (const auto& c : components_) {
        if (c->Type() == type) return c.get();
    }
    return nullptr;
}

void VolumeProfile::RemoveType(std::type_index type) {
    // Destroys the match, so pointers to it from Find or Get dangle; an absent type changes
    // nothing.
    components_.erase(
        std::remove_if(components_.begin(), components_.end(),
                       [&](const std::unique_ptr<VolumeComponent>& c) { return c->Type() == type; }),
        components_.end());
}

}  // namespace eng
