#pragma once
// The default world's light and look: a low sun with cascaded shadows, lamps at the harbour's delivery berth
// and at the three upgrade stations (warm point and spot lights with quantised rings, some casting shadows),
// the four shadow-quality levels of the options, and a global post-processing volume with a soft, banded
// bloom on bright things and a gentle grade that keeps the palette's colours.

#include <memory>
#include <vector>

namespace vantrel {
class ShadowSettings;
}  // namespace vantrel

namespace eng {
class Camera;
class Scene;
}  // namespace eng

namespace content {

// Adds the sun, the lamps and the post-processing volume to a scene being built. A `shadowLevel` of 0-3 makes
// that level the camera's shadow settings; -1 leaves them to the options (the UI manager applies the saved
// "shadows" level, else low).
void BuildLighting(eng::Scene& scene, eng::Camera* camera, int shadowLevel);

// The options' four shadow levels, 0 off, 1 low, 2 medium, 3 high: the UI manager's shadow settings. Sized
// for the pixel-art camera's low-resolution picture.
const std::vector<std::shared_ptr<vantrel::ShadowSettings>>& ShadowLevels();

}  // namespace content
