#pragma once
// The global shader data step that runs for every camera before it is culled: the camera's pixel grid, the
// colour palette, the snapping of the registered snappers onto the grid (undone by AfterRender), the fog,
// wind, cloud, shadow-light and ambient values of the evaluated volumes, the registered skylights posed by
// the skylight override, the sky material, and the look of the oil-spill water.

#include "engine/core/Ref.h"
#include "engine/gfx/graph/CommandBuffer.h"
#include "engine/math/Vector4.h"

#include <map>
#include <memory>
#include <vector>

namespace eng {
class Camera;
class Material;
class ScriptableRenderContext;
}  // namespace eng

namespace vantrel {

class PixelArtSnapSettings;
class RenderSettings;
class VantrelAdditionalCameraData;
class VantrelAdditionalLightData;

class PixelArt {
public:
    static constexpr const char* BufferName = "Pixel Art";
    static constexpr const char* MissingPaletteError =
        "The current Pixel Art Render Pipeline is missing a Palette. Please add one.";
    static constexpr const char* MissingSkyWarning =
        "Vantrel Pipeline Asset has no assigned procedural skybox material. Skybox Volume Override will not "
        "function. Using environment skybox.";
    static constexpr const char* ProceduralSkyboxName = "Vantrel Procedural Skybox";

    // The material the skybox pass draws (the environment sky unless a sky override is in effect).
    static std::shared_ptr<eng::Material> skyboxMaterial;

    // Registered skylights by instance id; entries leave only through RemoveInvalidSkylights.
    static std::map<int, eng::Ref<VantrelAdditionalLightData>>& Skylights();
    static void TryRegisterSkylight(VantrelAdditionalLightData& lightData);
    // Drops entries whose light data or light is gone, that are no longer skylights or not directional.
    static void RemoveInvalidSkylights();
    // The static state back to its start (tests): palette arrays and id, sky copy, skylights.
    static void ResetStaticsForTests();

    void BeforeRender(eng::ScriptableRenderContext& context, eng::Camera& camera,
                      const RenderSettings& settings, VantrelAdditionalCameraData* cameraData);
    // Puts the snappers back when snapping ran for the current camera. Safe to call twice.
    void AfterRender();

    bool snappingAllowed() const { return _snappingAllowed; }

private:
    void SetPixelArtData();
    void ProcessColorPalette();
    void ProcessSnappers();
    void ProcessEnvironmentData();
    void ProcessMorvaneEnvironmentData();

    eng::CommandBuffer _buffer{BufferName};
    eng::Camera* _camera = nullptr;
    VantrelAdditionalCameraData* _additionalCameraData = nullptr;
    const RenderSettings* _renderSettings = nullptr;
    std::shared_ptr<PixelArtSnapSettings> _snapSettings;
    bool _snappingAllowed = false;

    static std::unique_ptr<std::vector<eng::Vector4>> _colorRampColors;
    static std::unique_ptr<std::vector<eng::Vector4>> _colorRampData;
    static std::unique_ptr<std::vector<eng::Vector4>> _colorSetData;
    static int _lastKnownPaletteInstanceId;
    static std::shared_ptr<eng::Material> _ProceduralSkyboxMaterial;
    static int _ProceduralSkyboxMaterialParentId;
};

}  // namespace vantrel
