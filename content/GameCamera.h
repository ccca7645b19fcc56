#pragma once
// The game camera of the default world: an orthographic pixel-art camera on the rig's mount. It picks its
// pixel-art resolution from the window so the picture covers landscape, portrait and square windows edge to
// edge in whole-pixel blocks, stands back along its view axis far enough that nothing the view shows is
// cut by the near plane, and snaps itself onto its pixel grid (the final upscale pans the picture by what is
// left over), so static scenery never changes between frames while the camera glides.

#include "engine/math/VectorInt.h"

namespace eng {
class GameObject;
class Transform;
}  // namespace eng

namespace content {

struct GameCameraLook {
    // The short side of the window shows about this many art pixels, whatever the window's shape.
    static constexpr int kShortSidePixels = 180;
    static constexpr int kPixelsPerUnit = 10;
    // How far the camera stands back from the mount along its view axis (world units). The mount sits 10
    // above the water looking 30 degrees down; from 40 back, the lowest edge of a tall portrait view still
    // starts more than 15 units above the water, higher than anything in the world.
    static constexpr float kStandBack = 40.0f;
    static constexpr float kNearClip = 0.3f;
    static constexpr float kFarClip = 400.0f;
};

// Creates "Main Camera" (tag "MainCamera") under `mount` with its camera data and its snapper.
eng::GameObject* BuildGameCamera(eng::Transform* mount);

}  // namespace content
