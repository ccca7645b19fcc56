#include "render/pipeline/passes/ParticlePass.h"

#include "engine/anim/ParticleSystem.h"
#include "engine/anim/ParticleSystemRenderer.h"
#include "engine/core/Transform.h"
#include "engine/gfx/GraphicsDevice.h"
#include "engine/gfx/Material.h"
#include "engine/gfx/Shader.h"
#include "engine/gfx/graph/RenderGraph.h"
#include "engine/gfx/pipeline/ScriptableRenderContext.h"
#include "engine/gfx/scene/Camera.h"
#include "engine/gfx/scene/Culling.h"
#include "engine/gfx/scene/Mesh.h"
#include "engine/math/Quaternion.h"
#include "render/pipeline/CameraRendererTextures.h"
#include "render/pipeline/RenderSettings.h"
#include "render/pipeline/Snapping.h"
#include "render/pipeline/VantrelAdditionalCameraData.h"

#include <algorithm>
#include <cmath>

namespace vantrel {

namespace {

using eng::Vector2;
using eng::Vector3;

// Billboard meshes, one per particle renderer drawn in a recording; they outlive the recording because the
// graph draws them later, and the next recording rewrites them.
std::vector<std::shared_ptr<eng::Mesh>>& MeshPool() {
    static std::vector<std::shared_ptr<eng::Mesh>> pool;
    return pool;
}

// Scratch buffers of the billboard geometry, kept between recordings so a steady scene allocates nothing.
struct Scratch {
    std::vector<Vector3> centres;
    std::vector<Vector3> vertices;
    std::vector<eng::Color> colors;
    std::vector<Vector2> uvs;
    std::vector<int> triangles;
    std::vector<std::pair<float, int>> order;
};

struct Frame {
    const CameraSnapInput* snap = nullptr;  // null: the camera has no pixel grid
    Vector3 cameraPosition;
    Vector3 forward;
    Vector3 right;
    Vector3 up;
};

// The particle's centre in world space, on the camera's pixel grid when the camera has one.
Vector3 WorldCentre(const eng::ParticleSystem& system, const eng::Particle& p, const Frame& frame) {
    const bool world = system.main.simulationSpace == eng::ParticleSystemSimulationSpace::World;
    const Vector3 centre = world ? p.position : system.transform()->TransformPoint(p.position);
    if (!frame.snap) return centre;
    // On the grid the point may move up or down by a fraction of a pixel, which would sink a ripple lying on
    // the water into it; sliding it along the view axis back to its own height keeps where it shows.
    Vector3 snapped = Snapping::SnapPositionCameraAligned3dGrid(*frame.snap, centre);
    if (std::fabs(frame.forward.y) > 1e-3f)
        snapped = snapped + frame.forward * ((centre.y - snapped.y) / frame.forward.y);
    return snapped;
}

void AppendQuad(Scratch& s, const Vector3& centre, const Vector3& a, const Vector3& b,
                const eng::Color& color) {
    s.vertices.push_back(centre - a - b);
    s.vertices.push_back(centre - a + b);
    s.vertices.push_back(centre + a + b);
    s.vertices.push_back(centre + a - b);
    for (int i = 0; i < 4; ++i) s.colors.push_back(color);
}

// Billboard meshes hold their quads in slots, a whole number of steps of them: the slots past the live
// particles are collapsed to a point and draw nothing, so the indices and texture coordinates (the same
// for every quad) are rebuilt only when the slot count changes, not whenever a particle is born or dies.
constexpr std::size_t kSlotStep = 256;

std::size_t SlotsFor(std::size_t quads, std::size_t current) {
    const std::size_t wanted = (quads + kSlotStep - 1) / kSlotStep * kSlotStep;
    // Grow at once; shrink only once the quads would fill less than half of the slots.
    if (quads > current || wanted * 2 <= current) return wanted;
    return current;
}

// The billboards of one renderer, back to front, into a pooled mesh.
eng::Mesh* BuildBillboards(const eng::ParticleSystemRenderer& renderer, const eng::ParticleSystem& system,
                           const Frame& frame, std::size_t poolIndex, Scratch& s) {
    s.centres.clear();
    s.vertices.clear();
    s.colors.clear();
    s.order.clear();
    const auto particles = system.particles();
    for (std::size_t i = 0; i < particles.size(); ++i) {
        const Vector3 c = WorldCentre(system, particles[i], frame);
        s.centres.push_back(c);
        s.order.push_back({Vector3::Dot(c - frame.cameraPosition, frame.forward), static_cast<int>(i)});
    }
    // Farther first; equal depths keep the particles' order.
    std::sort(s.order.begin(), s.order.end(), [](const auto& x, const auto& y) {
        return x.first > y.first || (x.first == y.first && x.second < y.second);
    });
    const bool flat = renderer.renderMode == eng::ParticleSystemRenderMode::HorizontalBillboard;
    float lo[3] = {INFINITY, INFINITY, INFINITY};
    float hi[3] = {-INFINITY, -INFINITY, -INFINITY};
    for (const auto& [depth, index] : s.order) {
        const eng::Particle& p = particles[static_cast<std::size_t>(index)];
        const float half = std::fabs(system.SizeAt(p)) * 0.5f;
        if (!(half > 0.0f)) continue;
        const eng::Color color = system.ColorAt(p).linear();
        const Vector3& c = s.centres[static_cast<std::size_t>(index)];
        // Each corner lies within half * sqrt(2) of the centre.
        const float reach = half * 1.4143f;
        const float at[3] = {c.x, c.y, c.z};
        for (int axis = 0; axis < 3; ++axis) {
            lo[axis] = std::min(lo[axis], at[axis] - reach);
            hi[axis] = std::max(hi[axis], at[axis] + reach);
        }
        if (flat) {
            const eng::Quaternion turn = eng::Quaternion::Euler(0.0f, p.rotation3D.y, 0.0f);
            AppendQuad(s, c, turn * Vector3::right() * half, turn * Vector3::forward() * half, color);
        } else {
            const float angle = p.rotation() * 0.017453292f;
            const Vector3 a = frame.right * std::cos(angle) + frame.up * std::sin(angle);
            const Vector3 b = frame.up * std::cos(angle) - frame.right * std::sin(angle);
            AppendQuad(s, c, a * half, b * half, color);
        }
    }
    const std::size_t quads = s.vertices.size() / 4;
    if (quads == 0) return nullptr;
    auto& pool = MeshPool();
    while (pool.size() <= poolIndex) pool.push_back(std::make_shared<eng::Mesh>("Particle Billboards"));
    eng::Mesh& mesh = *pool[poolIndex];
    const std::size_t current = static_cast<std::size_t>(mesh.vertexCount()) / 4;
    const std::size_t slots = SlotsFor(quads, current);
    s.vertices.resize(slots * 4, s.vertices.front());
    s.colors.resize(slots * 4, eng::Color(0.0f, 0.0f, 0.0f, 0.0f));
    if (slots != current) {
        s.uvs.clear();
        s.triangles.clear();
        for (std::size_t q = 0; q < slots; ++q) {
            for (const Vector2& uv : {Vector2{0, 0}, Vector2{0, 1}, Vector2{1, 1}, Vector2{1, 0}})
                s.uvs.push_back(uv);
            const int first = static_cast<int>(q * 4);
            for (int i : {0, 1, 2, 0, 2, 3}) s.triangles.push_back(first + i);
        }
        mesh.Clear();
        mesh.SetIndexFormat(slots * 4 > 0xFFFF ? eng::IndexFormat::UInt32 : eng::IndexFormat::UInt16);
        mesh.SetVertices(s.vertices);
        mesh.SetColors(s.colors);
        mesh.SetUVs(0, s.uvs);
        mesh.SetTriangles(s.triangles, 0, false);
    } else {
        mesh.SetVertices(s.vertices);
        mesh.SetColors(s.colors);
    }
    eng::Bounds bounds;
    bounds.SetMinMax({lo[0], lo[1], lo[2]}, {hi[0], hi[1], hi[2]});
    mesh.SetBounds(bounds);
    return &mesh;
}

// The passes of `material` that the geometry tags draw, in tag order.
void AddDraws(std::vector<ParticlePass::Draw>& draws, eng::Mesh* mesh, const eng::Matrix4x4& matrix,
              eng::Material& material) {
    const eng::Shader* shader = material.shader().get();
    if (!shader) return;
    for (const std::string& tag : ParticlePass::_ShaderTagIds()) {
        for (int pass = 0; pass < shader->passCount(); ++pass) {
            if (shader->LightMode(pass) == tag) draws.push_back({mesh, matrix, &material, pass});
        }
    }
}

}  // namespace

const eng::ProfilingSampler& ParticlePass::_Sampler() {
    static const eng::ProfilingSampler sampler("Particles");
    return sampler;
}

const std::vector<std::string>& ParticlePass::_ShaderTagIds() {
    static const std::vector<std::string> tags{"SRPDefaultUnlit", "VantrelLit", "VantrelUnlit"};
    return tags;
}

std::size_t ParticlePass::pooledMeshCount() {
    return MeshPool().size();
}

void ParticlePass::ReleasePooledMeshes() {
    MeshPool().clear();
    MeshPool().shrink_to_fit();
}

const eng::Mesh* ParticlePass::pooledMesh(std::size_t index) {
    return index < MeshPool().size() ? MeshPool()[index].get() : nullptr;
}

void ParticlePass::Record(eng::RenderGraph& renderGraph, eng::Camera& camera,
                          const eng::CullingResults& culling, const RenderSettings& settings,
                          const CameraRendererTextures& textures) {
    auto builder = renderGraph.AddRenderPass<ParticlePass>(_Sampler().name, &_Sampler());
    ParticlePass& pass = builder.Data();
    pass._draws.clear();
    pass._colorBuffer = builder.ReadWriteTexture(textures.colorBuffer);
    pass._depthBuffer = builder.ReadWriteTexture(textures.depthBuffer);

    // The camera's axes and, for a snapping orthographic camera, its pixel grid.
    Frame frame;
    const eng::Quaternion rotation = camera.transform()->rotation();
    frame.cameraPosition = camera.transform()->position();
    frame.forward = rotation * Vector3::forward();
    frame.right = rotation * Vector3::right();
    frame.up = rotation * Vector3::up();
    CameraSnapInput snapInput;
    if (VantrelAdditionalCameraData* data = settings.cameraData();
        data && settings.allowSnapping && camera.orthographic) {
        snapInput = Snapping::GetSnapInput(camera, *data);
        frame.snap = &snapInput;
    }

    // Renderers back to front.
    std::vector<const eng::VisibleRenderer*> visible;
    for (const eng::VisibleRenderer& v : culling.visibleProceduralRenderers()) {
        if ((v.renderer->renderingLayerMask & static_cast<uint32_t>(settings.renderingLayerMask)) == 0)
            continue;
        if (dynamic_cast<const eng::ParticleSystemRenderer*>(v.renderer)) visible.push_back(&v);
    }
    std::stable_sort(visible.begin(), visible.end(),
                     [](const auto* a, const auto* b) { return a->viewDepth > b->viewDepth; });

    // Without a device nothing is drawn (a run without a GPU still records the frame): the particles'
    // geometry, thousands of quads in rain or snow, is not built.
    if (!eng::GraphicsDevice::Available() && !buildWithoutDevice) visible.clear();

    static Scratch scratch;
    std::size_t poolIndex = 0;
    for (const eng::VisibleRenderer* v : visible) {
        const auto& renderer = static_cast<const eng::ParticleSystemRenderer&>(*v->renderer);
        const eng::ParticleSystem* system = renderer.particleSystem();
        eng::Material* material = renderer.sharedMaterial().get();
        if (!system || !material || system->particleCount() == 0) continue;
        if (renderer.renderMode == eng::ParticleSystemRenderMode::Mesh) {
            if (!renderer.mesh) continue;
            for (const eng::Particle& p : system->particles()) {
                const float size = system->SizeAt(p);
                const eng::Matrix4x4 m =
                    eng::Matrix4x4::TRS(WorldCentre(*system, p, frame), eng::Quaternion::Euler(p.rotation3D),
                                        Vector3::one() * size);
                AddDraws(pass._draws, renderer.mesh.get(), m, *material);
            }
        } else if (eng::Mesh* mesh = BuildBillboards(renderer, *system, frame, poolIndex, scratch)) {
            ++poolIndex;
            AddDraws(pass._draws, mesh, eng::Matrix4x4::identity(), *material);
        }
    }
    builder.SetRenderFunc(&ParticlePass::Render);
}

void ParticlePass::Render(eng::RenderGraphContext& context) {
    if (_draws.empty()) return;
    eng::CommandBuffer& cmd = context.cmd;
    cmd.SetRenderTarget(_colorBuffer, _depthBuffer, eng::RenderBufferLoadAction::Load,
                        eng::RenderBufferStoreAction::Store);
    for (const Draw& draw : _draws) cmd.DrawMesh(*draw.mesh, draw.matrix, *draw.material, 0, draw.pass);
    context.renderContext.ExecuteCommandBuffer(cmd);
    cmd.Clear();
}

}  // namespace vantrel
