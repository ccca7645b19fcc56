#include "content/Scenes.h"

#include "content/DevShortcutsScene.h"
#include "content/SampleScene.h"
#include "engine/core/Scene.h"

namespace content {

void RegisterScenes() {
    eng::SceneManager::RegisterScene("SampleScene", &BuildSampleScene);
    eng::SceneManager::RegisterScene(kDevShortcutsScene, &BuildDevShortcutsScene);
}

}  // namespace content
