/*
 * Ties each scene's name to the function that builds it, so that scenes can be loaded by name;
 * only function addresses are handed over, and no scene is built here.
 */
#include "content/Scenes.h"

#include "content/DevShortcutsScene.h"
#include "content/EndScreen.h"
#include "content/PipelineShowcase.h"
#include "content/PixelPerfectDemo.h"
#include "content/SampleScene.h"
#include "content/SplashScene.h"
#include "engine/core/Scene.h"

namespace content {

void RegisterScenes() {
    // Must match kFirstScene, or the default start would ask for an unregistered name.
    eng::SceneManager::RegisterScene("Splash", &BuildSplashScene);
    eng::SceneManager::RegisterScene("SampleScene", &BuildSampleScene);
    eng::SceneManager::RegisterScene(kDevShortcutsScene, &BuildDevShortcutsScene);
    eng::SceneManager::RegisterScene("SceneSwap", &BuildSceneSwapScene);
    eng::SceneManager::RegisterScene("EndScreen", &BuildEndScreen);
    eng::SceneManager::RegisterScene("PixelPerfectDemo", &BuildPixelPerfectDemo);
    eng::SceneManager::RegisterScene(kPipelineShowcaseScene, &BuildPipelineShowcase);
}

}  // namespace content
