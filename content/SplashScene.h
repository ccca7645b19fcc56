#pragma once
// The first scene, "Splash" (the game's logo fading in while the game scene loads behind it), and the
// transit scene "SceneSwap" that a new game or an area skip passes through.

namespace eng {
class Scene;
}

namespace content {

void BuildSplashScene(eng::Scene& scene);
void BuildSceneSwapScene(eng::Scene& scene);

}  // namespace content
