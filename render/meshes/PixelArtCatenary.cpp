/*
 * Feeds a line shader the values it needs to hang a straight mesh between two transforms.
 * UpdateCatenary is the centre: it finds the renderer and filter, writes span, sag, mesh half
 * length and optional colours into one reused block, then hands block and culling box to the
 * renderer. Start calls it once and Update repeats it on request, so otherwise a moved end shows
 * only after another call. CatenaryShape and CablePoint compute the same curve on the CPU, and
 * CreateLineMesh builds a mesh with the centred x coordinates that the half length relies on.
 */
#include "render/meshes/PixelArtCatenary.h"

#include "engine/core/Reflection.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/gfx/Material.h"
#include "engine/gfx/Shader.h"
#include "engine/gfx/scene/Mesh.h"
#include "engine/gfx/scene/Renderer.h"
#include "engine/math/Mathf.h"

#include <cmath>

namespace vantrel {

namespace {
// Curvature of the drawn arc: larger hangs more sharply in the middle.
constexpr float kShapeK = 2.0f;

// Property ids, looked up by name once and then reused by every cable.
struct Ids {
    int catenaryData = eng::Shader::PropertyToID("_CatenaryData");
    int catenaryMeshData = eng::Shader::PropertyToID("_CatenaryMeshData");
    int colorSet0 = eng::Shader::PropertyToID("_ColorSet0");
    int shadeMapShade = eng::Shader::PropertyToID("_ShadeMapShade");
    int emission = eng::Shader::PropertyToID("_Emission");
    int tint = eng::Shader::PropertyToID("_Tint");
};
// The local static is built on the first call, so no shader lookup runs during program start-up.
const Ids& TheIds() {
    static const Ids ids;
    return ids;
}
}  // namespace

float PixelArtCatenary::CatenaryShape(float t) {
    const float c = std::cosh(kShapeK);
    // Subtracting from cosh(k) turns the bowl into a depth, and dividing by cosh(k) - 1 scales the
    // middle to 1. At t = 0.25 this is (3.762 - 1.543) / 2.762, about 0.80.
    return (c - std::cosh(kShapeK * (2.0f * eng::Mathf::Clamp01(t) - 1.0f))) / (c - 1.0f);
}

eng::Vector3 PixelArtCatenary::CablePoint(const eng::Vector3& start, const eng::Vector3& span, float sagDepth,
                                          float t) {
    // Sag pulls along world y whatever the slope of the span. Outside 0 to 1 the shape is clamped
    // to zero depth, so points run on along the straight line.
    return start + span * t - eng::Vector3(0.0f, sagDepth * CatenaryShape(t), 0.0f);
}

std::shared_ptr<eng::Mesh> PixelArtCatenary::CreateLineMesh(int vertices) {
    // One vertex could form no segment.
    vertices = std::max(vertices, 2);
    auto mesh = std::make_shared<eng::Mesh>("Catenary Line");
    std::vector<eng::Vector3> positions;
    std::vector<eng::Color> colors;
    // Centres the line on x = 0: 5 vertices give half = 2 and positions -2 to 2.
    const float half = static_cast<float>(vertices - 1) * 0.5f;
    for (int i = 0; i < vertices; ++i) {
        positions.emplace_back(static_cast<float>(i) - half, 0.0f, 0.0f);
        colors.emplace_back(1.0f, 1.0f, 1.0f, 1.0f);
    }
    std::vector<int> indices;
    for (int i = 0; i + 1 < vertices; ++i) {
        indices.push_back(i);
        indices.push_back(i + 1);
    }
    // 65535 vertices end at index 65534, which still fits 16 bits.
    mesh->SetIndexFormat(vertices > 65535 ? eng::IndexFormat::UInt32 : eng::IndexFormat::UInt16);
    mesh->SetVertices(positions);
    mesh->SetColors(colors);
    mesh->SetIndices(indices, eng::MeshTopology::Lines, 0);
    return mesh;
}

// Written by hand because the block is a unique_ptr and cannot be copied. The cached renderer and
// filter are left out too, since they belong to the source's object; the copy finds its own on its
// first update.
PixelArtCatenary::PixelArtCatenary(const PixelArtCatenary& o)
    : eng::Behaviour(o),
      lineEndPoint(o.lineEndPoint),
      sag(o.sag),
      updateEveryFrame(o.updateEveryFrame),
      overrideMaterialProperties(o.overrideMaterialProperties),
      colorSet(o.colorSet),
      shade(o.shade),
      tint(o.tint),
      emissionColor(o.emissionColor) {}

void PixelArtCatenary::UpdateCatenary() {
    const Ids& ids = TheIds();
    // 1. The block, the renderer and the filter.
    if (!_block) _block = std::make_unique<eng::PropertySheet>();
    // Kept once found; while missing, the lookup is repeated on each call.
    if (!_renderer) _renderer = gameObject()->GetComponent<eng::Renderer>();
    if (!_filter) _filter = gameObject()->GetComponent<eng::MeshFilter>();
    // 2. Nothing to give values to.
    if (!_renderer || !_renderer->sharedMaterial()) return;
    // 3. No far end: the renderer goes back to its own values and bounds.
    eng::Transform* end = lineEndPoint.get();
    if (!end) {
        _renderer->ClearPropertyBlock();
        _renderer->ResetBounds();
        return;
    }
    // 4. The span.
    const eng::Vector3 a = transform()->position();
    const eng::Vector3 b = end->position();
    const eng::Vector3 span = b - a;
    // 5. Span and sag.
    _block->Clear();
    _auxVector = eng::Vector4(span.x, span.y, span.z, sag);
    _block->SetVector(ids.catenaryData, _auxVector);
    // 6. The mesh's half length in vertices.
    const eng::Mesh* mesh = _filter ? _filter->sharedMesh.get() : nullptr;
    // 5 vertices give 2, matching the x range of CreateLineMesh. Without a mesh the value is -0.5,
    // the same as for a mesh of no vertices.
    _auxVector =
        eng::Vector4(mesh ? static_cast<float>(mesh->vertexCount() - 1) * 0.5f : -0.5f, 0.0f, 0.0f, 0.0f);
    _block->SetVector(ids.catenaryMeshData, _auxVector);
    // 7. Colours of this cable.
    if (overrideMaterialProperties) {
        _block->SetColor(ids.emission, emissionColor);
        _block->SetColor(ids.tint, tint);
        _block->SetInt(ids.colorSet0, colorSet);
        _block->SetFloat(ids.shadeMapShade, shade);
    }
    // 8. A box around the hanging cable.
    const eng::Vector3 center = a + span * 0.5f + eng::Vector3(0.0f, -sag * 0.5f, 0.0f);
    // The sag adds to the height and half of it shifts the centre down. Ends at height 4 with sag
    // 2 give a centre at 3 and a height of 2, so the box spans 2 to 4. The absolute values keep
    // the size positive for a reversed span or a negative sag.
    const eng::Vector3 size(std::fabs(span.x), std::fabs(span.y) + std::fabs(sag), std::fabs(span.z));
    _renderer->SetWorldBounds(eng::Bounds(center, size));
    // 9. Onto the renderer.
    _renderer->SetPropertyBlock(*_block);
}

bool PixelArtCatenary::MeshRendererUsesLineShader() const {
    // Looks the renderer up afresh, so the answer does not depend on an earlier UpdateCatenary. A
    // missing renderer, material or shader gives false.
    const auto* renderer = gameObject()->GetComponent<eng::Renderer>();
    const auto material = renderer ? renderer->sharedMaterial() : nullptr;
    return material && material->shader() && material->shader()->name() == LineShaderName;
}

void PixelArtCatenary::Start() {
    UpdateCatenary();
}

void PixelArtCatenary::Update() {
    if (updateEveryFrame) UpdateCatenary();
}

void PixelArtCatenary::Fields(eng::FieldVisitor& v) {
    v.Field("lineEndPoint", lineEndPoint);
    v.Field("sag", sag);
    v.Field("updateEveryFrame", updateEveryFrame);
    v.Field("overrideMaterialProperties", overrideMaterialProperties);
    v.Field("colorSet", colorSet);
    v.Field("shade", shade);
    v.Field("tint", tint);
    v.Field("emissionColor", emissionColor);
}

}  // namespace vantrel
