#pragma once
// Environment override "Environment/Skybox": colours of the procedural sky. When any of its parameters is
// overridden, the pipeline draws its own copy of the procedural sky material with these values.

#include "engine/gfx/volume/VolumeComponent.h"

namespace vantrel {

class ProceduralSkybox : public eng::VolumeComponentT<ProceduralSkybox> {
public:
    ProceduralSkybox() {
        RegisterParameters({&skySunGradientWeight, &skyHighlight, &skyMidtone, &skyShadow, &skyColorEnd,
                            &skyColorStart, &skyColorQuantization, &cloudColor});
    }
    std::string_view MenuPath() const override { return "Environment/Skybox"; }

    eng::ClampedFloatParameter skySunGradientWeight{0.0f, 0.0f, 1.0f};
    eng::ColorParameter skyHighlight{eng::Color(1.0f, 1.0f, 1.0f, 1.0f), true};
    eng::ColorParameter skyMidtone{eng::Color(0.5f, 0.5f, 0.5f, 1.0f), true};
    eng::ColorParameter skyShadow{eng::Color(0.0f, 0.0f, 0.0f, 1.0f), true};
    eng::ClampedFloatParameter skyColorEnd{0.0f, 0.0f, 1.0f};
    eng::ClampedFloatParameter skyColorStart{1.0f, 0.0f, 1.0f};
    eng::ClampedIntParameter skyColorQuantization{8, 0, 64};
    eng::ColorParameter cloudColor{eng::Color(1.0f, 1.0f, 1.0f, 1.0f), true};
};

}  // namespace vantrel
