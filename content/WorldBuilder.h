#pragma once
// The small pieces the scene builders put their 3D worlds together from: objects placed under a parent,
// meshes with their renderer, world-space labels, smooth paths and the movers along them. Positions are in
// the parent's space; every object made is owned by its scene like any other game object.

#include "engine/anim/PathFollower.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/math/Color.h"
#include "engine/math/Vector3.h"

#include <memory>
#include <string>
#include <vector>

namespace eng {
class Material;
class Mesh;
class MeshRenderer;
class SplineContainer;
class TextMesh3D;
class Transform;
}  // namespace eng

namespace content::world {

// An object named `name` at `localPosition` under `parent`, or at the scene's root when `parent` is null.
eng::GameObject* Child(eng::GameObject* parent, std::string name, const eng::Vector3& localPosition);

// The lit material named `name`, one for every builder that asks for that name while any object still holds
// it; made again once the last holder is gone.
std::shared_ptr<eng::Material> SharedLitMaterial(const std::string& name);

// An object named `name` under `parent` at the world `position`, drawing `mesh` with `material`.
eng::GameObject* MeshObject(eng::Transform* parent, const std::string& name, const eng::Vector3& position,
                            std::shared_ptr<eng::Mesh> mesh, std::shared_ptr<eng::Material> material);

// A mesh filter showing `mesh` and its renderer, drawing with `material` (none leaves the renderer's own).
eng::MeshRenderer* AddMesh(eng::GameObject* go, std::shared_ptr<eng::Mesh> mesh,
                           std::shared_ptr<eng::Material> material = {});

// A centred world-space label. It is shaped at 10 pixels, so `size` is about the height of a line in world
// units; the world-text pass draws it at the pixels that height covers on screen.
eng::TextMesh3D* AddLabel(eng::GameObject* go, std::string text, const eng::Color& color, float size);

// A path through `anchors` (positions in `parent`'s space) on its own object at `parent`'s origin, smooth
// through every anchor, open or `closed` into a loop.
eng::SplineContainer* BuildPath(eng::GameObject* parent, std::string name,
                                const std::vector<eng::Vector3>& anchors, bool closed);

// A follower moving `go` along `path` at `speed` units per second, enabled or waiting for its moment.
eng::PathFollower* AddFollower(eng::GameObject* go, eng::SplineContainer* path, float speed,
                               eng::PathFollower::EndOfPath end, bool enabled);

// The first component of type T on the scene's root objects or their children, inactive ones too.
template <class T>
T* FindInScene(const eng::Scene& scene) {
    for (eng::GameObject* root : scene.GetRootGameObjects()) {
        if (T* found = root->GetComponentInChildren<T>(true)) return found;
    }
    return nullptr;
}

}  // namespace content::world
