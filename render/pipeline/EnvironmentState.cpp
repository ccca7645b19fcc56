/*
 * Hands the persistent wind drift to a field visitor by name.
 */
#include "render/pipeline/EnvironmentState.h"

#include "engine/core/Reflection.h"

namespace vantrel {

void EnvironmentState::Fields(eng::FieldVisitor& visitor) {
    visitor.Field("windOffset", windOffset);
}

}  // namespace vantrel
