#pragma once
// The life and props of the default world: buoys and floating crates that bob on the waves, shoals of fish
// in every area that come out as it gets cleaner, two flocks of birds that fly past the camera in turn, a
// tug towing a money tank round the harbour, the enemy boat that lies in wait in area 4, the campfire on
// area 5's shore, and the marker components on the waste. Positions come from content/WorldLayout.h.

namespace eng {
class GameObject;
class Scene;
}  // namespace eng

namespace content {

struct AreasWorld;
struct BoatWorld;
struct OilGridWorld;
struct SpecialWasteWorld;

// What BuildAmbientLife made.
struct AmbientLifeWorld {
    eng::GameObject* fishManager = nullptr;
    eng::GameObject* birdsManager = nullptr;
    eng::GameObject* tug = nullptr;
    eng::GameObject* moneyTank = nullptr;
    eng::GameObject* enemyPost = nullptr;
    eng::GameObject* enemyBoat = nullptr;  // the post's first child, inactive until the boat comes near
    eng::GameObject* campfire = nullptr;
};

// Build it after the boat, the areas, the oil grid world and the special waste.
AmbientLifeWorld BuildAmbientLife(eng::Scene& scene, const BoatWorld& boat, const AreasWorld& areas,
                                  const OilGridWorld& oil, const SpecialWasteWorld& tools);

}  // namespace content
