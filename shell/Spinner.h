#pragma once
// Spinner: turns its own rectangle about its local z axis at `speed` degrees per second (scaled time).

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"

namespace eng {
class RectTransform;
}

class Spinner : public eng::Behaviour {
    ENG_COMPONENT(Spinner)

    eng::Ref<eng::RectTransform> rect;
    float speed = 90.0f;

    void Start() override;
    void Update() override;
    void Fields(eng::FieldVisitor& v) override;
};
