#pragma once
// The default world's scenery: the sea's water plane (drawn by the water shader from the oil grid), the
// coast of the eight areas (the land east of the channel and the harbour's shore behind the south sea
// wall, each area in its own colours and shapes), islands off the west side of each area, and rocks. It
// also gives every mesh of the other world builders that has no material the world's shared lit one.

#include <memory>
#include <vector>

namespace eng {
class GameObject;
class Material;
class Scene;
}  // namespace eng

namespace content {

// The lit, vertex-coloured material every low-poly prop shares (one per run).
std::shared_ptr<eng::Material> WorldMaterial();

// What BuildCoast made.
struct CoastWorld {
    std::vector<eng::GameObject*> water;   // the sea's tiles
    std::vector<eng::GameObject*> shores;  // the harbour's shore, then the coast of areas 0-7
    std::vector<eng::GameObject*> islands;
    std::vector<eng::GameObject*> rocks;
};

// Adds the water, coast, islands and rocks to a scene being built. Nothing of it is in the boat's way on the
// harbour lane or at the stations.
CoastWorld BuildCoast(eng::Scene& scene);

// Gives every mesh renderer in the scene that has no material the world material.
void AssignMissingMaterials(eng::Scene& scene);

}  // namespace content
