/*
 * Blends and resets components through their lists of parameter pointers, without knowing the
 * concrete types. Parameters of two components are paired by index, so both must have registered
 * the same parameters in the same order.
 */
#include "engine/gfx/volume/VolumeComponent.h"

#include <algorithm>
#include <cstddef>

namespace eng {

bool VolumeComponent::AnyPropertiesIsOverridden() const {
    return std::any_of(parameters_.begin(), parameters_.end(),
                       [](const VolumeParameter* p) { return p->overrideState; });
}

void VolumeComponent::SetAllOverridesTo(bool state) {
    for (VolumeParameter* p : parameters_) p->overrideState = state;
}

void VolumeComponent::BlendFrom(const VolumeComponent& source, float t) {
    const auto& from = source.parameters();
    const std::size_t count = std::min(from.size(), parameters_.size());
    for (std::size_t i = 0; i < count; ++i) {
        if (!from[i]->overrideState) continue;
        // Set whatever t is, so even a blend with t of 0 marks the parameter as overridden.
        parameters_[i]->overrideState = true;
        parameters_[i]->BlendFrom(*from[i], t);
    }
}

void VolumeComponent::ResetTo(const VolumeComponent& defaults) {
    const auto& from = defaults.parameters();
    const std::size_t count = std::min(from.size(), parameters_.size());
    for (std::size_t i = 0; i < count; ++i) {
        parameters_[i]->CopyValueFrom(*from[i]);
        parameters_[i]->overrideState = false;
    }
}

void VolumeComponent::RegisterParameters(std::initializer_list<VolumeParameter*> parameters) {
    // Appends, so with several calls their order becomes part of the index pairing.
    parameters_.insert(parameters_.end(), parameters.begin(), parameters.end());
}

}  // namespace eng
