#pragma once
// The harbour near the start: the delivery point where the tank is sold, the coin emitter beside it and the
// three upgrade stations ("Speed", "Tank", "Collector") with their triggers, price labels, star rows,
// prompts, offer panels and animations. The boat's delivery component is added to the boat (the object
// tagged "Player") when the scene already holds one, so build the boat first.

#include <array>

namespace eng {
class GameObject;
class Scene;
}  // namespace eng

namespace content {

// What BuildHarbour made.
struct Harbour {
    eng::GameObject* deliveryPoint = nullptr;
    eng::GameObject* coinParticles = nullptr;
    // Speed, tank, collector.
    std::array<eng::GameObject*, 3> stations{};
    // The offer panels the stations share.
    eng::GameObject* offers = nullptr;
    // The boat's DeliveryScript's object, or null when the scene had no boat yet.
    eng::GameObject* boat = nullptr;
};

// Adds the harbour to a scene being built. Stations and the delivery are wired to what the scene already
// holds: the boat with its collector and catchers, the level manager, the save manager and the input manager.
Harbour BuildHarbour(eng::Scene& scene);

}  // namespace content
