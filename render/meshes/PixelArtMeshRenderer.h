#pragma once
// PixelArtMeshRenderer: gives its object's mesh renderer its own values of the lit shaders (dye ramp,
// cut-off, tint and emission of "Vantrel/Lit"; base colour, metallic, smoothness and emission of "Vantrel/
// Realistic Lit") through a property block, so many objects share one material without copies. One block
// serves every PixelArtMeshRenderer; each renderer keeps a copy of the values it was given.

#include "engine/core/Behaviour.h"
#include "engine/gfx/PropertySheet.h"
#include "engine/math/Color.h"

namespace vantrel {

class PixelArtMeshRenderer : public eng::Behaviour {
    ENG_COMPONENT(PixelArtMeshRenderer)
public:
    static constexpr const char* litShaderName = "Vantrel/Lit";
    static constexpr const char* realisticLitShaderName = "Vantrel/Realistic Lit";

    struct InstancedMaterialPropertiesLit {
        static constexpr const char* billboardAllAxisKeyword = "_BILLBOARD_REGULAR";
        static constexpr const char* billboardVerticalKeyword = "_BILLBOARD_VERTICAL";
        static int dyeIndexId();
        static int cutoffId();
        static int tintId();
        static int emissionColorId();

        int rampIndex = 0;
        float alphaCutoff = 0.5f;
        eng::Color tint{1.0f, 1.0f, 1.0f, 1.0f};
        eng::Color emissionColor{0.0f, 0.0f, 0.0f, 1.0f};
        void Fields(eng::FieldVisitor& v);
    };
    struct InstancedMaterialPropertiesRealisticLit {
        static int baseColorId();
        static int cutoffId();
        static int metallicId();
        static int smoothnessId();
        static int emissionColorId();

        eng::Color baseColor{1.0f, 1.0f, 1.0f, 1.0f};
        float alphaCutoff = 0.5f;
        float metallic = 0.0f;
        float smoothness = 0.5f;
        eng::Color emissionColor{0.0f, 0.0f, 0.0f, 1.0f};
        void Fields(eng::FieldVisitor& v);
    };

    // The block every PixelArtMeshRenderer writes into (made on first use).
    static eng::PropertySheet& block();

    InstancedMaterialPropertiesLit lit;
    InstancedMaterialPropertiesRealisticLit realisticLit;

    // Writes the values into the shared block and hands it to the renderer (only while enabled). Call again
    // after changing a value.
    void Apply();
    void SetLitShaderProps();
    void SetRealisticLitShaderProps();
    bool MeshRendererUsesLitShader() const;
    bool MeshRendererUsesRealisticLitShader() const;
    bool BillboardKeywordDisabled() const;

    void OnEnable() override;
    void OnDisable() override;
    void Fields(eng::FieldVisitor& v) override;
};

}  // namespace vantrel
