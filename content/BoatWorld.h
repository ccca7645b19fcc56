#pragma once
// The player's boat for the default world: the body with its pickup trigger and solid hull, the collector
// and side catchers that clean the oil grid, the tank with its oil column, the propeller and the boat's
// eleven sound sources.

namespace eng {
class GameObject;
class Scene;
}  // namespace eng

class BoatScript;

namespace content {

struct OilGridWorld;

// What BuildBoat made, for the scene builder to wire further.
struct BoatWorld {
    eng::GameObject* boat = nullptr;  // tagged "Player"
    BoatScript* script = nullptr;
    eng::GameObject* hull = nullptr;  // the solid collider and the hull mesh
    eng::GameObject* collector = nullptr;
    // The side catchers' parent (shown by the level manager from area 1 on) and the two catchers.
    eng::GameObject* catchers = nullptr;
    eng::GameObject* leftCatcher = nullptr;
    eng::GameObject* rightCatcher = nullptr;
    eng::GameObject* tank = nullptr;
    eng::GameObject* tankOil = nullptr;
    eng::GameObject* propellor = nullptr;
    eng::GameObject* sounds = nullptr;
    // Foam behind the propeller and rings spreading from the hull, left on the water as the boat moves.
    eng::GameObject* wake = nullptr;
    eng::GameObject* ripples = nullptr;
};

// Adds the boat to a scene being built, at the start position, facing north (+Z). Build it after the oil
// grid manager: the manager's creation empties the collector list, so the collectors must register later.
BoatWorld BuildBoat(eng::Scene& scene);

// Hands the boat to the oil grid world: the manager cleans under its collectors and the boat records into the
// world's save manager. (The upgrade stations find the boat's collectors themselves.)
void ConnectBoat(const BoatWorld& boat, const OilGridWorld& oil);

}  // namespace content
