#pragma once
// The scene's environment as pipelines read it: the sky material drawn when no pipeline-side sky replaces it.
// Scene builders set it; it outlives scene loads until replaced.

#include <memory>

namespace eng {

class Material;

class SceneEnvironment {
public:
    // The environment sky (null: no sky; cameras clearing to the sky then show their clear colour).
    static std::shared_ptr<Material>& skybox();
};

}  // namespace eng
