#pragma once
// Per-camera environment state that persists across frames.

#include "engine/math/Vector3.h"

namespace eng {
class FieldVisitor;
}

namespace vantrel {

struct EnvironmentState {
    // World units the wind noise has drifted; advanced by the global data step each camera frame.
    eng::Vector3 windOffset = eng::Vector3::zero();
    void Fields(eng::FieldVisitor& visitor);
};

}  // namespace vantrel
