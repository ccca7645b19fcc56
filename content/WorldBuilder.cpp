/*
 * Small building blocks for scene objects: children, meshes with shared materials, labels, and
 * spline paths with their followers. Each one creates or extends an object, fills in its
 * components and returns a plain pointer for further set-up, apart from the material lookup, which
 * returns shared ownership. Child places its object in the parent's space, MeshObject in world
 * space.
 */
#include "content/WorldBuilder.h"

#include "engine/anim/Spline.h"
#include "engine/core/Transform.h"
#include "engine/gfx/Material.h"
#include "engine/gfx/Shader.h"
#include "engine/gfx/scene/Renderer.h"
#include "engine/text/TextMesh3D.h"

#include <map>
#include <utility>

namespace content::world {

// A null parent is allowed and gives an object without one, whose local position is then its world
// position.
eng::GameObject* Child(eng::GameObject* parent, std::string name, const eng::Vector3& localPosition) {
    eng::GameObject* go = eng::GameObject::Create(std::move(name), parent ? parent->transform() : nullptr);
    go->transform()->SetLocalPosition(localPosition);
    return go;
}

// The name is the whole key: callers that pass the same name get the same material, so a change
// made through one shows on all.
std::shared_ptr<eng::Material> SharedLitMaterial(const std::string& name) {
    // Weak, so a material lives only as long as the scenes that draw with it.
    static std::map<std::string, std::weak_ptr<eng::Material>> shared;
    std::weak_ptr<eng::Material>& slot = shared[name];
    if (auto material = slot.lock()) return material;
    auto material = std::make_shared<eng::Material>(eng::Shader::Find("Vantrel/Lit"));
    material->name = name;
    // The map doesn't keep the material alive, so the caller must hold the returned pointer. Once
    // the last holder lets go, the next call makes a fresh material in the same slot.
    slot = material;
    return material;
}

eng::MeshRenderer* AddMesh(eng::GameObject* go, std::shared_ptr<eng::Mesh> mesh,
                           std::shared_ptr<eng::Material> material) {
    go->AddComponent<eng::MeshFilter>()->sharedMesh = std::move(mesh);
    auto* renderer = go->AddComponent<eng::MeshRenderer>();
    // A null material leaves the renderer as it was created.
    if (material) renderer->SetSharedMaterial(std::move(material));
    return renderer;
}

eng::GameObject* MeshObject(eng::Transform* parent, const std::string& name, const eng::Vector3& position,
                            std::shared_ptr<eng::Mesh> mesh, std::shared_ptr<eng::Material> material) {
    eng::GameObject* go = eng::GameObject::Create(name, parent);
    // Set after parenting and in world space, so a parent's offset isn't added: under an
    // unrotated, unscaled parent at x = 10, a position of x = 12 ends up as local x = 2.
    go->transform()->SetPosition(position);
    go->AddComponent<eng::MeshFilter>()->sharedMesh = std::move(mesh);
    go->AddComponent<eng::MeshRenderer>()->SetSharedMaterial(std::move(material));
    return go;
}

// The font size is fixed, so the size argument scales a label through characterSize alone.
eng::TextMesh3D* AddLabel(eng::GameObject* go, std::string text, const eng::Color& color, float size) {
    auto* label = go->AddComponent<eng::TextMesh3D>();
    label->text = std::move(text);
    label->color = color;
    label->fontSize = 10;
    label->characterSize = size;
    label->anchor = eng::TextAnchor::MiddleCenter;
    label->alignment = eng::TextAlignment::Center;
    return label;
}

// The path object sits at the parent's origin, so the anchors are in the parent's space and the
// path moves with it.
eng::SplineContainer* BuildPath(eng::GameObject* parent, std::string name,
                                const std::vector<eng::Vector3>& anchors, bool closed) {
    eng::GameObject* go = Child(parent, std::move(name), eng::Vector3::zero());
    auto* container = go->AddComponent<eng::SplineContainer>();
    auto spline = std::make_shared<eng::Spline>();
    for (const eng::Vector3& a : anchors) spline->Add(eng::BezierKnot{a});
    spline->SetClosed(closed);
    // Comes after the knots and the closed flag, so the smoothing works on the path's final shape.
    spline->SetAutoSmooth();
    container->splines.push_back(std::move(spline));
    return container;
}

eng::PathFollower* AddFollower(eng::GameObject* go, eng::SplineContainer* path, float speed,
                               eng::PathFollower::EndOfPath end, bool enabled) {
    auto* follower = go->AddComponent<eng::PathFollower>();
    follower->path = path;
    follower->speed = speed;
    follower->endOfPath = end;
    // Set last, once the path, speed and end rule are in place.
    follower->SetEnabled(enabled);
    return follower;
}

}  // namespace content::world
