#pragma once
// The default world's areas: the level manager with its eight gates, markers, waste groups and recycling
// tanks, the barrels with animals, the quest givers, the hint triggers, the camera rig, and the trigger at
// the far end that starts the end-screen flight. Positions come from content/WorldLayout.h.

#include "engine/core/Behaviour.h"
#include "engine/core/Reflection.h"

#include <vector>

namespace eng {
class GameObject;
class Scene;
}  // namespace eng
class CameraController;
class LevelManager;

namespace content {

// Starts the end-screen flight the first time the boat (tag "Player") enters its trigger.
class EndScreenTrigger : public eng::Behaviour {
    ENG_COMPONENT(EndScreenTrigger)
public:
    EndScreenTrigger() = default;
    EndScreenTrigger(const EndScreenTrigger& other) = default;

    eng::Ref<CameraController> cameraController;
    bool triggered = false;

    void OnTriggerEnter(eng::Collider& other) override;
    void Fields(eng::FieldVisitor& visitor) override;
};

// What BuildAreas made, for the scene builder to wire to the boat, save game and menus.
struct AreasWorld {
    eng::GameObject* levelManager = nullptr;
    eng::GameObject* cameraMount = nullptr;
    eng::GameObject* camera = nullptr;
    eng::GameObject* cameraRig = nullptr;
    std::vector<eng::GameObject*> barriers;
    std::vector<eng::GameObject*> wasteAreas;
    // Per area, in scene order: the collectable waste (plastic, oil objects, land oil) of that area.
    std::vector<std::vector<eng::GameObject*>> wasteByArea;
    std::vector<eng::GameObject*> markers;
    std::vector<eng::GameObject*> barrels;
    std::vector<eng::GameObject*> questGivers;
    std::vector<eng::GameObject*> hintTriggers;  // plastic, water cannon, snow cannon
    eng::GameObject* endScreenTrigger = nullptr;
};

// Adds the areas to a scene being built. The boat, save game and menus are wired by the caller (the level
// manager's `boat`, the rig's `boat`, `saveManager` and the barrels' save manager).
AreasWorld BuildAreas(eng::Scene& scene);

}  // namespace content
