#pragma once
// The default world's on-screen touch controls: a canvas over the HUD with a vertical stick for thrust
// (bottom left), a horizontal stick for steering (bottom right) and buttons for the upgrade, the water
// cannon, the magnet and pause, each writing the gamepad control its action is bound to.

namespace eng {
class GameObject;
class Scene;
}  // namespace eng

namespace content {

struct TouchOverlayWorld {
    eng::GameObject* canvas = nullptr;  // carries the OverlayControlManager
    eng::GameObject* thrustStick = nullptr;
    eng::GameObject* steerStick = nullptr;
    eng::GameObject* upgradeButton = nullptr;
    eng::GameObject* sprayButton = nullptr;
    eng::GameObject* magnetButton = nullptr;
    eng::GameObject* pauseButton = nullptr;
};

TouchOverlayWorld BuildTouchOverlay(eng::Scene& scene);

}  // namespace content
