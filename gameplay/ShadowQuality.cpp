/*
 * Holds the list of shadow settings and the applied level in function-local statics, and lets
 * Apply put one setting on a camera.
 */
#include "gameplay/ShadowQuality.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/gfx/scene/Camera.h"
#include "render/pipeline/ShadowSettings.h"
#include "render/pipeline/VantrelAdditionalCameraData.h"

namespace ShadowQuality {

namespace {
int& Current() {
    static int level = -1;
    return level;
}
}  // namespace

std::vector<std::shared_ptr<vantrel::ShadowSettings>>& Levels() {
    static std::vector<std::shared_ptr<vantrel::ShadowSettings>> levels;
    return levels;
}

bool Apply(int level, eng::Camera* camera) {
    const auto& levels = Levels();
    // Checked together with the level below, this keeps the index into the list within 0 to 3.
    if (levels.size() != 4) {
        eng::Log::Error("The UI Manager should have 4 shadow settings.");
        return false;
    }
    if (level < 0 || level > 3) return false;
    if (!camera) camera = eng::Camera::main();
    if (!camera) return false;
    auto* data = camera->GetComponent<vantrel::VantrelAdditionalCameraData>();
    if (!data) return false;
    data->renderSettings.shadowSettingsOverride = levels[static_cast<std::size_t>(level)];
    // Stored only after the override is set, so a failed call leaves the earlier level reported.
    Current() = level;
    return true;
}

int CurrentLevel() {
    return Current();
}

}  // namespace ShadowQuality
