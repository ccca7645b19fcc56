#pragma once
// The shadow-quality option: four shadow settings assets, levels 0 (off), 1 (low), 2 (medium) and 3 (high),
// filled in by the world's content, and the step that makes one of them the game camera's shadow override.
// The options menu (through GameHooks::SetMenuShadowQuality) and the save loader set the level.

#include <memory>
#include <vector>

namespace vantrel {
class ShadowSettings;
}  // namespace vantrel

namespace eng {
class Camera;
}  // namespace eng

namespace ShadowQuality {

// The four levels, in order. Empty until the content fills them in.
std::vector<std::shared_ptr<vantrel::ShadowSettings>>& Levels();

// Makes level `level` the shadow override of the camera (the main camera when null). A level outside 0..3
// changes nothing; a list that does not hold exactly four settings fails with the error "The UI Manager
// should have 4 shadow settings." and changes nothing. True when the override was set.
bool Apply(int level, eng::Camera* camera = nullptr);

// The level last applied (-1 before any).
int CurrentLevel();

}  // namespace ShadowQuality
