#pragma once
// The default world's light and look: a low sun with cascaded shadows, lamps at the harbour's delivery berth
// and at the three upgrade stations (warm point and spot lights with quantised rings, some casting shadows),
// the four shadow-quality levels of the options, and a global post-processing volume with a soft, banded
// bloom on bright things and a gentle grade that keeps the palette's colours.

namespace eng {
class Camera;
class Scene;
}  // namespace eng

namespace content {

// Adds the sun, the lamps and the post-processing volume to a scene being built, fills in the four shadow
// levels and applies `shadowLevel` (0-3) to the camera.
void BuildLighting(eng::Scene& scene, eng::Camera* camera, int shadowLevel);

}  // namespace content
