#pragma once
// A glowing light: its renderer's own material copy gets emission, whose colour swings from startColor to
// endColor and back (one full cycle takes 2 * lerpDuration). The copy is released when the component is
// disabled and made again when it is enabled.

#include "engine/core/Behaviour.h"
#include "engine/gfx/Material.h"
#include "engine/math/Color.h"

#include <memory>

class Glow : public eng::Behaviour {
    ENG_COMPONENT(Glow)
public:
    eng::Color startColor{1.0f, 0.0f, 0.0f, 1.0f};
    eng::Color endColor{0.0f, 0.0f, 1.0f, 1.0f};
    float lerpDuration = 2.0f;  // seconds
    // The renderer's own copy while enabled; null otherwise.
    std::shared_ptr<eng::Material> material;

    // The emission colour at game time t: a ping-pong between the two colours.
    eng::Color ColorAt(float time) const;

    void Start() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;
    void Fields(eng::FieldVisitor& v) override;

private:
    void TakeMaterial();
    void ReleaseMaterial();

    bool started_ = false;
    bool missingRenderer_ = false;
    std::shared_ptr<eng::Material> original_;
};
