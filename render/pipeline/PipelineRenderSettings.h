#pragma once
// Pipeline-wide settings held by the pipeline asset: shared resources and the permissions that cap what each
// camera may ask for.

#include <cstdint>
#include <memory>

namespace eng {
class FieldVisitor;
class Material;
class Mesh;
}  // namespace eng

namespace vantrel {

class ColorPalette;
class PixelArtSnapSettings;
class ShadowSettings;

enum class ColorLUTResolution { _16 = 16, _32 = 32, _64 = 64 };

struct PipelineRenderSettings {
    std::shared_ptr<eng::Material> proceduralSkyboxMaterial;
    std::shared_ptr<eng::Mesh> skyboxMesh;
    std::shared_ptr<ColorPalette> colorPalette;
    bool useSRPBatcher = true;
    bool useLightsPerObject = true;
    float upscaleSmoothness = 0.0f;
    ColorLUTResolution colorLUTResolution = ColorLUTResolution::_64;
    bool allowHDR = true;
    bool allowLinePrePass = true;
    bool allowOpaquePrePass = true;
    bool allowDecals = true;
    std::shared_ptr<ShadowSettings> defaultShadowSettings;
    bool allowSnapping = true;
    std::shared_ptr<PixelArtSnapSettings> defaultSnapSettings;
    // Layer masks (bit per layer); both empty by default.
    uint32_t occludingLayers = 0;
    uint32_t occludedLayers = 0;
    std::shared_ptr<eng::Material> occludedObjectsMaterial;
};

}  // namespace vantrel
