/*
 * Answers a component's questions about its owner by forwarding to the game object, with a
 * fallback value while no owner is set, and supplies empty defaults for the field and cloning
 * hooks.
 */
#include "engine/core/Component.h"

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"

namespace eng {

Component::~Component() = default;

Transform* Component::transform() const {
    return gameObject_ ? gameObject_->transform() : nullptr;
}

std::string Component::GetName() const {
    return gameObject_ ? gameObject_->name : std::string();
}

const std::string& Component::tag() const {
    // Static because tag() returns a reference, which must outlive the call.
    static const std::string untagged = "Untagged";
    return gameObject_ ? gameObject_->tag : untagged;
}

bool Component::CompareTag(std::string_view other) const {
    return tag() == other;
}

void Component::Fields(FieldVisitor&) {}

void Component::RemapClonedReferences(const CloneMap&) {}

bool Component::isActiveAndEnabled() const {
    return gameObject_ && !destroyed_ && IsEnabled() && gameObject_->activeInHierarchy();
}

}  // namespace eng
