/*
 * Builds the hanging cables, the floating buoy line and the grassy islet with its reeds, all under
 * one "Ropes" object. BuildRopes walks the delivery docks and collects their cables in a
 * RopeWorld, then adds the buoy line, the islet and the reeds. Cables go through AddCable, which
 * gives them one shared mesh and one shared material; the buoy line uses that material on a mesh
 * of its own. The islet must have its collider on when the reeds' rays are cast, and
 * PlacementOnlyCollider switches it off afterwards. AttachTowLine is a separate step, for when a
 * tower and a tank exist.
 */
#include "content/RopeWorld.h"

#include "content/Palette.h"
#include "content/ProceduralMeshes.h"
#include "content/WorldLayout.h"
#include "engine/anim/Spline.h"
#include "engine/core/GameObject.h"
#include "engine/core/Reflection.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/gfx/Material.h"
#include "engine/gfx/Shader.h"
#include "engine/gfx/scene/LineRenderer.h"
#include "engine/gfx/scene/Mesh.h"
#include "engine/gfx/scene/Renderer.h"
#include "engine/physics/MeshCollider.h"
#include "render/meshes/PixelArtCatenary.h"
#include "render/meshes/PixelArtMeshInstancer.h"
#include "render/meshes/PixelArtSpline.h"
#include "render/meshes/ShellMeshRenderer.h"

#include <memory>
#include <string>

namespace content {

namespace {

// The islet east of the harbour berth, clear of the lane, the piers and the stations' pier.
constexpr eng::Vector3 kIsletPosition = {8.5f, -0.1f, -10.5f};
// Radius before the islet is flattened; it also sizes the area the reeds are scattered over, so
// both change together.
constexpr float kIsletRadius = 1.7f;
// The buoy line west of the harbour lane.
constexpr float kBuoyLineX = -8.0f;

// The static pointer is weak, so it does not keep the material alive: once the last owner is gone,
// the next call makes a fresh one.
std::shared_ptr<eng::Material> RopeMaterial() {
    static std::weak_ptr<eng::Material> shared;
    if (auto material = shared.lock()) return material;
    auto material =
        std::make_shared<eng::Material>(eng::Shader::Find(vantrel::PixelArtCatenary::LineShaderName));
    material->name = "Rope";
    material->SetColor("_Tint", eng::Color(0.93f, 0.86f, 0.66f, 1.0f));
    shared = material;
    return material;
}

// One shared straight line mesh of 16 segments bent by every cable.
std::shared_ptr<eng::Mesh> CableMesh() {
    // Weak for the same reason as in RopeMaterial: the mesh goes when its last cable does.
    static std::weak_ptr<eng::Mesh> shared;
    if (auto mesh = shared.lock()) return mesh;
    // The argument counts points, not segments: 17 points bound 16 segments.
    auto mesh = vantrel::PixelArtCatenary::CreateLineMesh(17);
    shared = mesh;
    return mesh;
}

// Sets the world position after parenting, so the parent's own transform does not shift the point.
eng::Transform* Point(eng::Transform* parent, const std::string& name, const eng::Vector3& world) {
    eng::GameObject* go = eng::GameObject::Create(name, parent);
    go->transform()->SetPosition(world);
    return go->transform();
}

// Railings and moorings of one delivery dock (piers either side of the zone, a buoy at each pier head).
void DockRopes(eng::Transform* root, RopeWorld& world, int area, const eng::Vector3& at) {
    const eng::Vector3 half = layout::kDeliveryZoneSize * 0.5f;
    const float length = layout::kDeliveryZoneSize.z;
    const std::string prefix = "Dock " + std::to_string(area + 1) + " ";
    for (float side : {-1.0f, 1.0f}) {
        const std::string s = side < 0 ? "West " : "East ";
        // The pier's outer posts (the dock mesh puts four along each edge, 0.1 in from it, tops at 0.7).
        const float outerX = at.x + side * (half.x + 1.0f + 0.9f);
        const float pierStart = at.z - half.z;
        eng::Transform* previous = nullptr;
        for (int k = 0; k < 4; ++k) {
            // Spreads four posts evenly, the first and last 0.15 in from the ends. For a length of
            // 9 they stand 0.15, 3.05, 5.95 and 8.85 past the pier's start.
            const float z = pierStart + 0.15f + static_cast<float>(k) * (length - 0.3f) / 3.0f;
            eng::Transform* post = Point(root, prefix + s + "Post " + std::to_string(k), {outerX, 0.66f, z});
            // The first post has no neighbour yet, so four posts give three railings, numbered 1
            // to 3.
            if (previous)
                world.cables.push_back(AddCable(root, prefix + s + "Railing " + std::to_string(k), previous,
                                                post, 0.18f, false));
            previous = post;
        }
        // The mooring line from the buoy's top down to the pier head's outer post.
        eng::Transform* buoyTop =
            Point(root, prefix + s + "Buoy Eye", {at.x + side * half.x, 1.25f, at.z + half.z});
        // After the loop `previous` is the fourth post, the one at the pier head. Neither end
        // moves, so the cable need not follow every frame.
        world.cables.push_back(AddCable(root, prefix + s + "Mooring", buoyTop, previous, 0.35f, false));
    }
}

eng::GameObject* BuildBuoyLine(eng::Transform* root) {
    eng::GameObject* go = eng::GameObject::Create("Buoy Line", root);
    auto* container = go->AddComponent<eng::SplineContainer>();
    auto spline = std::make_shared<eng::Spline>();
    const float zs[] = {-8.0f, -5.5f, -3.0f, -0.5f, 2.0f};
    for (int k = 0; k < 5; ++k) {
        // Odd knots sit 0.45 further east, so the line zigzags between x -8.0 and -7.55 instead of
        // lying dead straight.
        const float x = kBuoyLineX + ((k % 2 == 0) ? 0.0f : 0.45f);
        spline->Add(eng::BezierKnot{{x, 0.18f, zs[k]}});
        // A float at every knot.
        eng::GameObject* buoy = eng::GameObject::Create("Float " + std::to_string(k), go->transform());
        // The float's origin lies 0.28 below its knot (0.18 down to -0.1), so the rope runs over
        // it.
        buoy->transform()->SetPosition({x, -0.1f, zs[k]});
        buoy->transform()->SetLocalScale({0.45f, 0.45f, 0.45f});
        buoy->AddComponent<eng::MeshFilter>()->sharedMesh =
            ProceduralMeshes::Buoy(k % 2 == 0 ? Palette::kSignalRed : Palette::kWhite);
        buoy->AddComponent<eng::MeshRenderer>();
    }
    // Runs after the loop, because smoothing a knot depends on its neighbours.
    spline->SetAutoSmooth();
    container->splines.push_back(spline);
    // The line has a mesh of its own; CableMesh's is shared by the cables and must not be reshaped
    // for it.
    go->AddComponent<eng::MeshFilter>()->sharedMesh = std::make_shared<eng::Mesh>("Buoy Line");
    go->AddComponent<eng::MeshRenderer>()->SetSharedMaterial(RopeMaterial());
    auto* line = go->AddComponent<vantrel::PixelArtSpline>();
    line->splineContainer = container;
    line->pointsPerUnit = 3.0f;
    line->smoothLine = true;
    return go;
}

// The islet: a low grassy dome, drawn as 12 grass shells over a solid base, with a collider for the reeds'
// rays only.
eng::GameObject* BuildIslet(eng::Transform* root) {
    eng::GameObject* go = eng::GameObject::Create("Grassy Islet", root);
    go->transform()->SetPosition(kIsletPosition);
    // Flattens the sphere into a dome: 1.7 * 0.38 is about 0.65, so with the centre at y -0.1 the
    // top is near 0.55.
    go->transform()->SetLocalScale({1.0f, 0.38f, 1.0f});
    const auto mesh = ProceduralMeshes::Sphere(kIsletRadius, 2, Palette::kGrassDark);
    go->AddComponent<eng::MeshFilter>()->sharedMesh = mesh;
    // The collider takes one index list, so the triangles of all submeshes are joined into it.
    std::vector<int32_t> indices;
    for (int s = 0; s < mesh->subMeshCount(); ++s)
        for (int i : mesh->GetIndices(s)) indices.push_back(i);
    auto* ground = go->AddComponent<eng::MeshCollider>();
    ground->SetMesh(mesh->vertices(), indices);
    go->AddComponent<PlacementOnlyCollider>()->ground = ground;
    auto material =
        std::make_shared<eng::Material>(eng::Shader::Find(vantrel::ShellMeshRenderer::ShellShaderName));
    material->name = "Islet Grass";
    material->SetColor("_Tint", Palette::kGrassDark);
    material->SetColor("_TipColor", Palette::kGrassLight);
    material->SetFloat("_ShellLength", 0.45f);
    material->SetFloat("_Density", 9.0f);
    material->SetFloat("_Droop", 0.04f);
    auto* shells = go->AddComponent<vantrel::ShellMeshRenderer>();
    shells->shellCount = 12;
    // One entry per submesh, all pointing to the same material, so a change to it shows on the
    // whole islet.
    shells->materials =
        std::vector<std::shared_ptr<eng::Material>>(static_cast<std::size_t>(mesh->subMeshCount()), material);
    shells->RebuildRenderables();
    return go;
}

// Reeds scattered over the islet's flatter top by downward rays.
eng::GameObject* BuildReeds(eng::Transform* root) {
    eng::GameObject* go = eng::GameObject::Create("Islet Reeds", root);
    // Raised to y 0.9, above the dome's top at about 0.55, since the rays go downwards.
    go->transform()->SetPosition(kIsletPosition + eng::Vector3(0.0f, 1.0f, 0.0f));
    auto* instancer = go->AddComponent<vantrel::PixelArtMeshInstancer>();
    // The height of 0.9 times the y scale of 2.4 below makes a reed 2.16 tall, of which about 1.08
    // stands above the ground.
    instancer->mesh = ProceduralMeshes::Cone(0.07f, 0.9f, 4, Palette::kSand);
    auto material = std::make_shared<eng::Material>(eng::Shader::Find("Vantrel/Mesh Instanced"));
    material->name = "Reeds";
    material->SetColor("_Tint", eng::Color(0.85f, 0.7f, 0.4f, 1.0f));
    instancer->material = material;
    instancer->generator = vantrel::PixelArtMeshInstancer::Generator::TopDownRaycast;
    // 1.7 * 1.8 makes a square 3.06 wide, a little less than the islet's diameter of 3.4.
    instancer->bounds = {kIsletRadius * 1.8f, 2.0f, kIsletRadius * 1.8f};
    instancer->density = 2.5f;
    instancer->randomOffset = 0.8f;
    instancer->hitMask = 1;  // the default layer the islet's collider is on
    instancer->maxSlope = 40.0f;
    instancer->seed = 2407;
    instancer->scale = {1.2f, 2.4f, 1.2f};  // the cone is centred on the hit: half of it stands above
    // Comes after the last setting, so that it sees them all.
    instancer->OnValidate();
    return go;
}

}  // namespace

// Disabling the component as well makes this a one-time step. An empty reference is skipped, and
// the component still retires.
void PlacementOnlyCollider::LateUpdate() {
    if (eng::Collider* collider = ground.get()) collider->SetEnabled(false);
    SetEnabled(false);
}

void PlacementOnlyCollider::Fields(eng::FieldVisitor& v) {
    v.Field("ground", ground);
}

// The cable is parented to `from` and sits at its local origin, so its start moves along with it.
// `parent` is used only when `from` is null.
eng::GameObject* AddCable(eng::Transform* parent, const std::string& name, eng::Transform* from,
                          eng::Transform* to, float sag, bool followEveryFrame) {
    eng::GameObject* go = eng::GameObject::Create(name, from ? from : parent);
    go->transform()->SetLocalPosition(eng::Vector3());
    go->AddComponent<eng::MeshFilter>()->sharedMesh = CableMesh();
    go->AddComponent<eng::MeshRenderer>()->SetSharedMaterial(RopeMaterial());
    auto* cable = go->AddComponent<vantrel::PixelArtCatenary>();
    cable->lineEndPoint = to;
    cable->sag = sag;
    cable->updateEveryFrame = followEveryFrame;
    return go;
}

eng::GameObject* AttachTowLine(eng::GameObject* tower, eng::GameObject* tank) {
    if (!tower || !tank) return nullptr;
    eng::Transform* from = tower->transform()->Find("TowPoint");
    if (!from) {
        // The new point keeps the name searched for above, so a later call on the same tower
        // reuses it.
        from = Point(tower->transform(), "TowPoint", tower->transform()->position());
        // Replaces the world position just given to Point with an offset in the tower's own space,
        // so it turns with the tower.
        from->SetLocalPosition({0.0f, 0.4f, -0.8f});
    }
    eng::Transform* to = tank->transform()->Find("TowEye");
    if (!to) to = tank->transform();
    if (auto* straight = tank->GetComponent<eng::LineRenderer>()) straight->SetEnabled(false);
    // Both ends can move, so the cable follows every frame.
    return AddCable(tower->transform(), "Tow Line", from, to, 0.3f, true);
}

// Each dock adds eight cables, three railings and one mooring on either side. The tow line is not
// among them, since BuildSampleScene attaches it later, once the tug and tank are built.
RopeWorld BuildRopes(eng::Scene& scene) {
    RopeWorld world;
    eng::GameObject* root = scene.CreateGameObject("Ropes");
    for (int area = 0; area < static_cast<int>(layout::kDeliveryDocks.size()); ++area)
        DockRopes(root->transform(), world, area, layout::kDeliveryDocks[static_cast<std::size_t>(area)]);
    world.buoyLine = BuildBuoyLine(root->transform());
    world.islet = BuildIslet(root->transform());
    world.reeds = BuildReeds(root->transform());
    return world;
}

}  // namespace content
