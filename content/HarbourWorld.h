#pragma once
// The harbour near the start: the delivery point where the tank is sold, the coin emitter beside it and the
// three upgrade stations ("Speed", "Tank", "Collector") with their triggers, price labels, star rows,
// prompts, offer panels and animations; and a delivery dock in each later area. The boat's delivery
// component is added to the boat (the object tagged "Player") when the scene already holds one, so build the
// boat first.

#include "engine/core/Behaviour.h"
#include "engine/core/Reflection.h"
#include "engine/math/Vector3.h"

#include <array>
#include <vector>

namespace eng {
class GameObject;
class Scene;
}  // namespace eng

namespace content {

// On a delivery zone: when the boat (tag "Player") arrives, the coin emitter moves over this dock, so the
// coins of the sale fly from here to the boat.
class DeliveryDock : public eng::Behaviour {
    ENG_COMPONENT(DeliveryDock)
public:
    DeliveryDock() = default;
    DeliveryDock(const DeliveryDock& other) = default;

    eng::Ref<eng::GameObject> coinEmitter;
    eng::Vector3 coinPoint;  // world position

    void OnTriggerEnter(eng::Collider& other) override;
    void Fields(eng::FieldVisitor& visitor) override;
};

// What BuildHarbour made.
struct Harbour {
    // The harbour's delivery berth (area 0) and the docks of areas 1-7, in area order.
    eng::GameObject* deliveryPoint = nullptr;
    std::vector<eng::GameObject*> areaDocks;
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
