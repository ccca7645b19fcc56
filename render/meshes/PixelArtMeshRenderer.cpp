/*
 * Pushes per-object shader values through one property block that lives as long as the program. On
 * enable, Apply compares the shader of the renderer's shared material with two registered shaders,
 * lets the matching setter fill the block and hands the block to the renderer. Since the block is
 * shared, filling it and handing it over must happen together, with no other component writing in
 * between. Changing a value member alone shows nothing until Apply runs again, and disabling takes
 * the values off the renderer.
 */
#include "render/meshes/PixelArtMeshRenderer.h"

#include "engine/core/Reflection.h"
#include "engine/core/GameObject.h"
#include "engine/gfx/Material.h"
#include "engine/gfx/Shader.h"
#include "engine/gfx/scene/Renderer.h"

#include <memory>

namespace vantrel {

namespace {
using Lit = PixelArtMeshRenderer::InstancedMaterialPropertiesLit;
using Realistic = PixelArtMeshRenderer::InstancedMaterialPropertiesRealisticLit;

// The id functions below keep their result in a function static, so the name lookup runs once per
// property, on first use, and not on each Apply.
int Id(const char* name) {
    return eng::Shader::PropertyToID(name);
}

// Whether the material's shader is the one registered under `name` (the same shader object).
bool UsesShader(const eng::Renderer* renderer, const char* name) {
    const auto material = renderer ? renderer->sharedMaterial() : nullptr;
    if (!material || !material->shader()) return false;
    // Find may come back empty when no shader has that name, and the material's shader is already
    // known to be set here, so an unknown name never counts as a match.
    const auto found = eng::Shader::Find(name);
    return found && found == material->shader();
}
}  // namespace

int Lit::dyeIndexId() {
    static const int id = Id("_DyeIndex0");
    return id;
}
int Lit::cutoffId() {
    static const int id = Id("_Cutoff");
    return id;
}
int Lit::tintId() {
    static const int id = Id("_Tint");
    return id;
}
int Lit::emissionColorId() {
    static const int id = Id("_Emission");
    return id;
}
int Realistic::baseColorId() {
    static const int id = Id("_BaseColor");
    return id;
}
int Realistic::cutoffId() {
    static const int id = Id("_Cutoff");
    return id;
}
int Realistic::metallicId() {
    static const int id = Id("_Metallic");
    return id;
}
int Realistic::smoothnessId() {
    static const int id = Id("_Smoothness");
    return id;
}
int Realistic::emissionColorId() {
    static const int id = Id("_EmissionColor");
    return id;
}

void Lit::Fields(eng::FieldVisitor& v) {
    v.Field("rampIndex", rampIndex);
    v.Field("alphaCutoff", alphaCutoff);
    v.Field("tint", tint);
    v.Field("emissionColor", emissionColor);
}

void Realistic::Fields(eng::FieldVisitor& v) {
    v.Field("baseColor", baseColor);
    v.Field("alphaCutoff", alphaCutoff);
    v.Field("metallic", metallic);
    v.Field("smoothness", smoothness);
    v.Field("emissionColor", emissionColor);
}

eng::PropertySheet& PixelArtMeshRenderer::block() {
    static eng::PropertySheet shared;
    return shared;
}

// Writes all four of its properties each time, which replaces whatever another component left
// under the same ids in the shared block. A property added to the struct needs a line here too, or
// the previous component's value would carry over.
void PixelArtMeshRenderer::SetLitShaderProps() {
    eng::PropertySheet& b = block();
    b.SetFloat(Lit::dyeIndexId(), static_cast<float>(lit.rampIndex));
    b.SetFloat(Lit::cutoffId(), lit.alphaCutoff);
    b.SetColor(Lit::tintId(), lit.tint);
    b.SetColor(Lit::emissionColorId(), lit.emissionColor);
}

void PixelArtMeshRenderer::SetRealisticLitShaderProps() {
    eng::PropertySheet& b = block();
    b.SetColor(Realistic::baseColorId(), realisticLit.baseColor);
    b.SetFloat(Realistic::cutoffId(), realisticLit.alphaCutoff);
    b.SetFloat(Realistic::metallicId(), realisticLit.metallic);
    b.SetFloat(Realistic::smoothnessId(), realisticLit.smoothness);
    b.SetColor(Realistic::emissionColorId(), realisticLit.emissionColor);
}

void PixelArtMeshRenderer::Apply() {
    // OnDisable has taken the values off the renderer, so a call on an inactive component must not
    // put them back.
    if (!isActiveAndEnabled()) return;
    auto* renderer = gameObject()->GetComponent<eng::Renderer>();
    if (!renderer || !renderer->sharedMaterial()) return;
    if (UsesShader(renderer, litShaderName)) {
        SetLitShaderProps();
    } else if (UsesShader(renderer, realisticLitShaderName)) {
        SetRealisticLitShaderProps();
    }
    // The renderer copies the block's values now; the block is not cleared for the next component.
    renderer->SetPropertyBlock(block());
}

bool PixelArtMeshRenderer::MeshRendererUsesLitShader() const {
    return UsesShader(gameObject()->GetComponent<eng::Renderer>(), litShaderName);
}

bool PixelArtMeshRenderer::MeshRendererUsesRealisticLitShader() const {
    return UsesShader(gameObject()->GetComponent<eng::Renderer>(), realisticLitShaderName);
}

bool PixelArtMeshRenderer::BillboardKeywordDisabled() const {
    const auto* renderer = gameObject()->GetComponent<eng::Renderer>();
    const auto material = renderer ? renderer->sharedMaterial() : nullptr;
    // Without a renderer or a material no keyword can be on, so the answer is true.
    if (!material) return true;
    return !material->IsKeywordEnabled(Lit::billboardAllAxisKeyword) &&
           !material->IsKeywordEnabled(Lit::billboardVerticalKeyword);
}

void PixelArtMeshRenderer::OnEnable() {
    Apply();
}

void PixelArtMeshRenderer::OnDisable() {
    // Emptying the shared block does not disturb other objects, because their renderers hold
    // copies, and the next Apply with a matching shader fills it again.
    block().Clear();
    if (auto* renderer = gameObject()->GetComponent<eng::Renderer>()) {
        renderer->SetPropertyBlock(block());
        renderer->ClearPropertyBlock();
    }
}

void PixelArtMeshRenderer::Fields(eng::FieldVisitor& v) {
    v.Field("lit", lit);
    v.Field("realisticLit", realisticLit);
}

}  // namespace vantrel
