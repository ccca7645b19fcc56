#pragma once
// The Vantrel pipeline's settings asset ("Vantrel/Render Pipeline Asset"): rendering-layer names, the
// pipeline-wide render settings and the core shaders and meshes. The engine creates the pipeline from it.

#include "engine/gfx/pipeline/RenderPipeline.h"
#include "render/pipeline/PipelineRenderSettings.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

namespace eng {
class Material;
class Mesh;
class Shader;
}  // namespace eng

namespace vantrel {

// Shaders and meshes the pipeline cannot run without.
struct CoreReferences {
    // The copy shader: pass 0 copies colour, pass 1 copies depth.
    std::shared_ptr<eng::Shader> cameraRenderer;
    std::shared_ptr<eng::Shader> postFXStack;
    std::shared_ptr<eng::Mesh> decalProjectorMesh;
    std::shared_ptr<eng::Mesh> unitLineMesh;
};

// Editor defaults; nothing at run time reads them.
struct DefaultMaterialSettings {
    std::shared_ptr<eng::Material> lit;
    std::shared_ptr<eng::Material> pixelLine;
    std::shared_ptr<eng::Material> decal;
};

// Marks an int field edited as a rendering-layer mask (a bit set over the 31 named layers).
struct RenderingLayerMaskFieldAttribute {};

class PixelArtRenderPipelineAsset : public eng::RenderPipelineAsset {
public:
    static constexpr int RenderingLayerCount = 31;

    struct DefaultAssetPath {
        static constexpr const char* Prefix = "Packages/pkg.velmor.vantrel/Defaults/Assets/";
        static constexpr const char* ColorPalette =
            "Packages/pkg.velmor.vantrel/Defaults/Assets/Vantrel Default Palette.asset";
        static constexpr const char* Skybox =
            "Packages/pkg.velmor.vantrel/Defaults/Assets/Vantrel Default Skybox.mat";
        static constexpr const char* SnapSettings =
            "Packages/pkg.velmor.vantrel/Defaults/Assets/Vantrel Default Snap Settings.asset";
        static constexpr const char* DecalMesh =
            "Packages/pkg.velmor.vantrel/Defaults/Assets/Vantrel Decal Projector Cube.mesh";
        static constexpr const char* UnitLineMesh =
            "Packages/pkg.velmor.vantrel/Defaults/Assets/UnitLine1Segments.asset";
        static constexpr const char* Lit =
            "Packages/pkg.velmor.vantrel/Defaults/Assets/Vantrel Default Lit.mat";
        static constexpr const char* ShadowSettings =
            "Packages/pkg.velmor.vantrel/Defaults/Assets/Vantrel Default Shadow Settings.asset";
    };
    struct DefaultShaderPath {
        static constexpr const char* CameraRenderer = "Hidden/Vantrel/Camera Renderer";
        static constexpr const char* PostFXStack = "Vantrel/Post FX Stack";
    };
    enum class MaterialKind { Lit, PixelLine, Decal };

    PixelArtRenderPipelineAsset();

    std::vector<std::string> renderingLayerNames;
    std::vector<std::string> _prefixedRenderingLayerNames;
    PipelineRenderSettings renderSettings;
    CoreReferences coreReferences;

    const std::shared_ptr<eng::Mesh>& decalProjectorMesh() const { return coreReferences.decalProjectorMesh; }
    const std::shared_ptr<eng::Mesh>& unitLineMesh() const { return coreReferences.unitLineMesh; }
    std::shared_ptr<eng::Material> defaultMaterial() const { return nullptr; }
    std::shared_ptr<eng::Material> defaultPixelLineMaterial() const { return nullptr; }
    std::shared_ptr<eng::Material> defaultDecalMaterial() const { return nullptr; }
    std::shared_ptr<eng::Material> GetMaterial(MaterialKind) const { return nullptr; }
    void Reset() {}

    // Both name arrays back to 31 slots; empty names become "Layer <i+1>"; labels read "<i>: <name>". The
    // engine has no editor, so whoever builds the asset calls it once it is filled in.
    void ValidateRenderingLayerNames();

    std::unique_ptr<eng::RenderPipeline> CreatePipeline() override;
};

}  // namespace vantrel
