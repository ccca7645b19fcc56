#pragma once
// The default world's dressing: grass, reeds, bushes and rocks scattered on the coast of all eight areas and
// on the islands by instance generators with fixed seeds, grounded on the shores (each shore gets a mesh
// collider on the ground layer, which touches nothing else), and drawn by one container and renderer that
// stream around the camera rig. Also the blue-noise texture the generators read.

#include <memory>
#include <string_view>
#include <vector>

namespace eng {
class GameObject;
class Scene;
class Texture2D;
class Transform;
}  // namespace eng

namespace vantrel::zizar {
class InstancePrefab;
}

namespace content {

struct CoastWorld;

// The layer of the dressing's ground colliders: rays of the generators hit it; nothing collides with it.
inline constexpr int kDressingGroundLayer = 9;

struct ZizarWorld {
    eng::GameObject* grass = nullptr;  // the container and renderer ("grass")
    std::vector<eng::GameObject*> generators;
    std::vector<std::shared_ptr<vantrel::zizar::InstancePrefab>> prefabs;  // grass, reeds, bushes, rocks
};

// A size x size blue-noise texture (void and cluster, R and G from different seeds), the same on every run.
// The tools' `skimmer-noise blue-noise` writes it to content/textures/Precomputed-Blue-Noise.png; the game
// loads that file, because making it takes a while.
std::shared_ptr<eng::Texture2D> MakeBlueNoiseTexture(int size = 64);
// The texture asset of a key from content/textures/<key>.png, or null (logged) when the key is not a plain
// name or the file cannot be read. Keys never reach outside that folder.
std::shared_ptr<eng::Texture2D> LoadTextureAsset(std::string_view key);

// Builds the dressing over the coast (its shores must exist); `center` is what the renderer streams around.
ZizarWorld BuildZizarWorld(eng::Scene& scene, const CoastWorld& coast, eng::Transform* center);

}  // namespace content
