#pragma once
// Light: a directional, point or spot light (area kinds exist only to be reported as unsupported). Enabled
// lights on active objects register themselves; culling reads them in that registration order.

#include "engine/core/Behaviour.h"
#include "engine/math/Color.h"

#include <cstdint>
#include <string_view>
#include <vector>

namespace eng {

enum class LightType { Spot = 0, Directional = 1, Point = 2, Rectangle = 3, Disc = 4 };
enum class LightShadows { None = 0, Hard = 1, Soft = 2 };
enum class LightmapBakeType { Realtime = 4, Baked = 2, Mixed = 1 };
enum class MixedLightingMode { IndirectOnly = 0, Shadowmask = 2, Subtractive = 1 };

// "Directional", "Point", ...
std::string_view LightTypeName(LightType type);

// What baking produced for the light. Nothing is baked here; the defaults say "real-time only".
struct LightBakingOutput {
    bool isBaked = false;
    LightmapBakeType lightmapBakeType = LightmapBakeType::Realtime;
    MixedLightingMode mixedLightingMode = MixedLightingMode::IndirectOnly;
    int occlusionMaskChannel = -1;
};

class Light : public Behaviour {
    ENG_COMPONENT(Light)

    LightType type = LightType::Point;
    // Authored in gamma space.
    Color color = Color::white();
    float intensity = 1.0f;
    // World units (point and spot).
    float range = 10.0f;
    // Full cone angles in degrees (spot).
    float spotAngle = 30.0f;
    float innerSpotAngle = 21.80208f;
    LightShadows shadows = LightShadows::None;
    float shadowStrength = 1.0f;
    float shadowBias = 0.05f;
    float shadowNormalBias = 0.4f;
    float shadowNearPlane = 0.2f;
    // Bit set over the rendering layers the light affects.
    uint32_t renderingLayerMask = 1u;
    LightBakingOutput bakingOutput;

    // The colour that shaders receive: (colour × intensity) converted from gamma to linear space, alpha
    // unchanged. Intensity counts in gamma space, as the pipeline asks.
    Color finalColor() const;

    // Enabled lights on active objects, in the order they were enabled.
    static std::vector<Light*> allLights();

    void OnEnable() override;
    void OnDisable() override;
    void Fields(FieldVisitor& visitor) override;
};

}  // namespace eng
