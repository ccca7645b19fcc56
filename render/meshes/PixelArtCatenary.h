#pragma once
// PixelArtCatenary: a cable hanging between its object and an end point, drawn by the line shader bending
// the object's straight line mesh. It builds no geometry: it hands the span, the sag and the mesh's size
// (and optionally colours) to the shader as per-renderer values, and widens the renderer's culling box so
// the sagging cable is not culled.
//
// The shader's curve: vertex x in [-h, h] of a mesh of 2h + 1 vertices maps to t = x / 2h + 1/2, placed at
// start + span × t − (0, sag × CatenaryShape(t), 0).

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/gfx/PropertySheet.h"
#include "engine/math/Color.h"
#include "engine/math/Vector3.h"
#include "engine/math/Vector4.h"

#include <memory>

namespace eng {
class Mesh;
class MeshFilter;
class Renderer;
class Transform;
}  // namespace eng

namespace vantrel {

class PixelArtCatenary : public eng::Behaviour {
    ENG_COMPONENT(PixelArtCatenary)
public:
    static constexpr const char* LineShaderName = "Vantrel/Line";
    // How deep the cable hangs below the straight line at fraction t of the span: 0 at both ends, 1 in the
    // middle, the arc of a hanging chain (a hyperbolic cosine) between.
    static float CatenaryShape(float t);
    // A point of the drawn cable (what the line shader computes), world space.
    static eng::Vector3 CablePoint(const eng::Vector3& start, const eng::Vector3& span, float sag, float t);
    // A straight line mesh for catenaries: `vertices` points along x from −(vertices − 1)/2 to +(vertices −
    // 1)/2, joined as line segments. At least 2 vertices.
    static std::shared_ptr<eng::Mesh> CreateLineMesh(int vertices);

    PixelArtCatenary() = default;
    PixelArtCatenary(const PixelArtCatenary& other);

    eng::Ref<eng::Transform> lineEndPoint;
    float sag = 0.0f;
    bool updateEveryFrame = false;
    bool overrideMaterialProperties = false;
    int colorSet = 0;
    float shade = 0.0f;
    eng::Color tint{1.0f, 1.0f, 1.0f, 1.0f};
    eng::Color emissionColor{0.0f, 0.0f, 0.0f, 1.0f};

    void UpdateCatenary();
    bool MeshRendererUsesLineShader() const;

    void Start() override;
    void Update() override;
    void Fields(eng::FieldVisitor& v) override;

private:
    eng::Renderer* _renderer = nullptr;
    eng::MeshFilter* _filter = nullptr;
    std::unique_ptr<eng::PropertySheet> _block;
    eng::Vector4 _auxVector;
};

}  // namespace vantrel
