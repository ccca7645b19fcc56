#pragma once
// A square grid of dots laid out from a template at start, then turned 45 degrees about world up.

#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/core/Reflection.h"
#include "engine/math/Color.h"
#include "engine/math/Vector2.h"

class OilGrid : public eng::Behaviour {
    ENG_COMPONENT(OilGrid)
public:
    static constexpr float kDotHeight = 0.2f;

    OilGrid() = default;
    OilGrid(const OilGrid& other) = default;

    eng::Ref<eng::GameObject> circlePrefab;
    float xAmount = 0.0f;  // dots along X; a fraction gives one more
    float yAmount = 0.0f;  // dots along Z
    float spacing = 1.0f;
    eng::Color color = eng::Color::white();

    void Start() override;
    void Fields(eng::FieldVisitor& visitor) override;
    void SetSize(eng::Vector2 size);
};
