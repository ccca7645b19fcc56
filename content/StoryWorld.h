#pragma once
// The story's side of the default world: the opening story's object with the old-day and present-day
// props it swaps, the boat's story parent with its two paths, the enemy boat that spills in the harbour,
// the fade picture, the speech bubbles over the boat, and the middle cut-scene's enemy boat, path and spills
// at area 4's gate. Positions come from content/WorldLayout.h.

#include "engine/core/Behaviour.h"
#include "engine/core/Reflection.h"

namespace eng {
class GameObject;
class Scene;
}  // namespace eng

namespace content {

struct AreasWorld;
struct BoatWorld;
struct HudWorld;
struct MenuWorld;

// The white picture between the old days and the present: it fades in over its first 4.5 s of game time,
// holds until 15 s, then fades out over 2 s and switches itself off.
class StoryFadePicture : public eng::Behaviour {
    ENG_COMPONENT(StoryFadePicture)
public:
    float age = 0.0f;  // seconds of game time since it was switched on
    void OnEnable() override;
    void Update() override;
    void Fields(eng::FieldVisitor& v) override;
};

struct StoryWorld {
    eng::GameObject* story = nullptr;           // carries SimpleStory
    eng::GameObject* boatParent = nullptr;      // the boat's story parent, with the two path followers
    eng::GameObject* expressions = nullptr;     // carries ExpressionsManager
    eng::GameObject* middleCutScene = nullptr;  // carries MiddleCutScene
};

// Build it last but the scenery: it wires itself to the boat, the areas, the HUD and the menus.
StoryWorld BuildStory(eng::Scene& scene, const BoatWorld& boat, const AreasWorld& areas, const HudWorld& hud,
                      const MenuWorld& menus, eng::GameObject* birdSoundsOwner);

}  // namespace content
