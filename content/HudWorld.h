#pragma once
// The default world's heads-up display: one screen-space canvas scaled to the game camera's pixel ratio,
// the UI event system, the coin counter, the oil-tank gauge, the area progress bar, the freed-animal icons,
// the six tutorial hint panels and the way-point arrow, wired to the gameplay objects that feed them.

#include <vector>

namespace eng {
class GameObject;
class Scene;
}  // namespace eng

namespace content {

struct AreasWorld;
struct BoatWorld;
struct Harbour;

struct HudWorld {
    eng::GameObject* canvas = nullptr;
    eng::GameObject* eventSystem = nullptr;
    eng::GameObject* coinLabel = nullptr;
    eng::GameObject* oilMeter = nullptr;     // the tank slider with its gauge
    eng::GameObject* progressBar = nullptr;  // the area progress slider
    eng::GameObject* animalProgress = nullptr;
    std::vector<eng::GameObject*> animalIcons;
    eng::GameObject* hints = nullptr;  // HintsManager with panels 0-5
    eng::GameObject* arrowManager = nullptr;
    eng::GameObject* arrow = nullptr;
    std::vector<eng::GameObject*> wayPoints;
};

// Adds the HUD and connects it: the boat's oilMeter / progressBar and hint manager, the level manager's,
// delivery's and camera rig's hint and arrow references, the barrels' animal icons, and the tank station's
// UI coin counter (moved onto the canvas). The save game's references (icons, the hints' store) are the
// caller's to set.
HudWorld BuildHud(eng::Scene& scene, const BoatWorld& boat, const AreasWorld& areas, const Harbour& harbour);

// The input layer's text, localisation and selection hooks, served by the UI (idempotent).
void ConnectInputUiHooks();

}  // namespace content
