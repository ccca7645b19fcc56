#pragma once
// Shadow settings asset: real-time shadows of the cameras that use it (the pipeline's default or a camera's
// override). The lighting pass reads the atlas and filter fields; the camera renderer bounds culling by
// maxDistance.

#include "engine/core/Object.h"
#include "engine/math/Vector3.h"

#include <string>

namespace vantrel {

class ShadowSettings : public eng::Object {
public:
    enum class TextureSize { _256 = 256, _512 = 512, _1024 = 1024, _2048 = 2048, _4096 = 4096, _8192 = 8192 };
    enum class FilterMode { PCF2x2 = 0, PCF3x3 = 1, PCF5x5 = 2, PCF7x7 = 3 };

    struct Directional {
        TextureSize atlasSize = TextureSize::_4096;
        FilterMode filter = FilterMode::PCF5x5;
        float sharpness = 1.0f;
        int cascadeCount = 4;
        float cascadeRatio1 = 0.1f;
        float cascadeRatio2 = 0.25f;
        float cascadeRatio3 = 0.5f;
        float cascadeFade = 0.1f;
        eng::Vector3 CascadeRatios() const { return {cascadeRatio1, cascadeRatio2, cascadeRatio3}; }
    };
    struct Other {
        TextureSize atlasSize = TextureSize::_4096;
        FilterMode filter = FilterMode::PCF5x5;
        float sharpness = 1.0f;
    };

    std::string name = "Shadow Settings";
    std::string GetName() const override { return name; }

    bool enable = true;
    // World units; also bounds the culling shadow distance.
    float maxDistance = 100.0f;
    // Fraction of maxDistance over which shadows fade out.
    float distanceFade = 0.1f;
    Directional directional;
    Other other;
};

}  // namespace vantrel
