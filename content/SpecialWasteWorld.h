#pragma once
// The boat's two tools and the special waste they deal with in the default world: the water cannon with its
// pool of water balls, the magnet on its crane, the tools' key and button prompts, three fire groups on the
// shore of area 4, pieces of metal floating in areas 5-7, a snow field on the land of areas 6 and 7, and one
// reward helicopter for each fire group and snow field. Positions come from content/WorldLayout.h.

#include <vector>

namespace eng {
class GameObject;
class Scene;
}  // namespace eng

namespace content {

struct AreasWorld;
struct BoatWorld;

// What BuildSpecialWaste made.
struct SpecialWasteWorld {
    eng::GameObject* waterCannon = nullptr;  // on the boat, hidden until area 2
    eng::GameObject* ballTemplate = nullptr;
    eng::GameObject* magnetCrane = nullptr;  // on the boat, hidden until the magnet unlocks
    eng::GameObject* magnet = nullptr;       // carries MagnetManager
    std::vector<eng::GameObject*> fireGroups;
    std::vector<eng::GameObject*> metal;
    std::vector<eng::GameObject*> snowFields;
    std::vector<eng::GameObject*> helicopters;
    // Every fire group, piece of metal and snow field in the save game's order: by area, in each area the
    // fire groups, then the snow field, then the metal.
    std::vector<eng::GameObject*> specialWaste;
};

// Adds the tools to the boat and the special waste to the areas, and wires them to the level manager (tools
// and prompts), the save manager (special waste), the boat's delivery (magnet) and the coin display. Build it
// after the boat, the areas, the oil grid world and the harbour.
SpecialWasteWorld BuildSpecialWaste(eng::Scene& scene, const BoatWorld& boat, const AreasWorld& areas);

}  // namespace content
