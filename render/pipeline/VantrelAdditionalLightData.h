#pragma once
// Pipeline data of one light: whether a directional light is a skylight driven by the skylight override,
// whether clouds shade it, and the quantisation of its light falloff. Skylights register themselves with the
// global data step when enabled and when they start.

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"

namespace eng {
class Light;
}

namespace vantrel {

class VantrelAdditionalLightData : public eng::Behaviour {
    ENG_COMPONENT(VantrelAdditionalLightData)

    bool isSkylight = false;
    bool ignoreClouds = false;
    int quantization = 4;
    bool fixedQuantization = false;
    int preQuantizationAttenuationPower = 1;
    int postQuantizationAttenuationPower = 1;

    // The light on the same object (looked up on first use and again when it is gone); null without one.
    eng::Light* baseLight();
    bool IsDirectionalLight();
    bool IsOtherLight();

    // Registers this light data as a skylight when isSkylight is set.
    void TryRegisterSkylight();

    void OnEnable() override;
    void Start() override;
    void Fields(eng::FieldVisitor& visitor) override;

private:
    eng::Ref<eng::Light> _baseLight;
};

// Helpers on lights.
struct LightExtensions {
    // The light object's light data, added when it has none.
    static VantrelAdditionalLightData* GetVantrelAdditionalLightData(eng::Light& light);
};

}  // namespace vantrel
