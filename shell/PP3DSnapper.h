#pragma once
// PP3DSnapper: moves its object onto the main pixel-perfect camera's pixel grid as it follows a mount, and
// turns it in whole angle steps, at most a set number of times per second when asked, so sprites and
// props move in whole render pixels. PP3DSnapSettings is the shared settings asset.

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/math/Quaternion.h"

#include <memory>

namespace eng {
class Transform;
}

class PP3DSnapSettings {
public:
    bool snapPosition = true;
    bool snapRotation = true;
    float snapAngleIncrement = 15.0f;  // degrees
    bool limitRotationUpdateRate = false;
    int rotationUpdateRate = 15;  // per second
};

class PP3DSnapper : public eng::Behaviour {
    ENG_COMPONENT(PP3DSnapper)
public:
    eng::Ref<eng::Transform> mount;
    std::shared_ptr<PP3DSnapSettings> snapSettings;
    eng::Ref<eng::Transform> optionalReferenceMount;
    float rotationSnapTimer = 0.0f;  // seconds
    eng::Quaternion currentRotation = eng::Quaternion::identity();

    void LateUpdate() override;
    void Fields(eng::FieldVisitor& v) override;
};
