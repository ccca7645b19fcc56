#pragma once
// The default world's end of the game in the last area: the leaking tanker with its entry and circling paths,
// its spill, bubbles and smoke, the fade volume it drives, the end dock, the speech bubbles, the skip prompts
// and the credits roll (the scrolling picture over an endless strip of land and water far west of the sea).

namespace eng {
class GameObject;
class Scene;
}  // namespace eng

namespace content {

struct AreasWorld;
struct BoatWorld;
struct HudWorld;

struct EndBossWorld {
    eng::GameObject* tanker = nullptr;  // carries EndBoss
    eng::GameObject* mover = nullptr;   // the tanker's parent, carried by the two path riders
    eng::GameObject* spill = nullptr;
    eng::GameObject* dock = nullptr;
    eng::GameObject* credits = nullptr;  // "Credits", inactive
    eng::GameObject* bubbles = nullptr;  // "zzz" and exclamation
};

// Adds the boss, the dock and the credits, and wires them to the level manager, the camera rig, the boat,
// the HUD and the menus (the menu manager's `endBossScript` and `credits`, the arrow's `credits`).
EndBossWorld BuildEndBoss(eng::Scene& scene, const BoatWorld& boat, const AreasWorld& areas,
                          const HudWorld& hud, eng::GameObject* menuRoot, eng::GameObject* inputManager);

}  // namespace content
