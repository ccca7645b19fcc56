#pragma once
// The boat's sale of what it collected. At the delivery zone (tag "Delivery") the area gate is tested, the
// tank drains into coins through the named upgrade station and metal carried by the magnet is sold; floating
// plastic (tag "Plastic") is paid as soon as it is touched.

#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/core/Reflection.h"

#include <vector>

namespace eng {
class Collider;
}

class BoatScript;
class CoinParticles;
class TutorialHints;
class LevelManager;
class MagnetManager;
class SaveProgress;
class UpgradeStation;

class DeliveryScript : public eng::Behaviour {
    ENG_COMPONENT(DeliveryScript)
public:
    // Coins per plastic piece, and the metal prices by area.
    static constexpr float kPlasticValue = 0.25f;
    static constexpr float kMetalValue = 20.0f;
    static constexpr float kMetalValueArea6 = 30.0f;
    static constexpr float kMetalValueArea7 = 40.0f;
    // Seconds a sold piece takes to shrink away.
    static constexpr float kPlasticShrinkSeconds = 0.15f;
    static constexpr float kMetalShrinkSeconds = 1.0f;
    // Hint panels this sale closes.
    static constexpr int kDeliveryHint = 0;
    static constexpr int kPlasticHint = 1;
    static constexpr int kMetalHint = 3;

    eng::Ref<LevelManager> levelManagerScript;
    eng::Ref<SaveProgress> saveManagerScript;
    // The object holding the station that runs the drain.
    eng::Ref<eng::GameObject> upgradeManager;
    eng::Ref<CoinParticles> coinParticles;
    eng::Ref<TutorialHints> hintsManager;
    eng::Ref<MagnetManager> magnetManager;

    DeliveryScript() = default;
    DeliveryScript(const DeliveryScript& other) = default;

    // First frame: the station of upgradeManager and the boat (the object tagged "Player").
    void Start() override;
    void OnTriggerEnter(eng::Collider& other) override;
    void OnTriggerExit(eng::Collider& other) override;
    void OnDisable() override;
    void Fields(eng::FieldVisitor& visitor) override;

    // The zone's steps, in order: gate test, drain, inDelivery, delivery hint hidden, metal sold.
    void EnterDelivery();
    // A plastic piece touched: taken away, recorded, paid (0.25 coins, one flying coin) and credited to the
    // piece's own area.
    void TakePlastic(eng::GameObject& plastic);
    // The metal on the magnet, paid by the area: 20 below area 6, 30 in area 6, 40 in area 7.
    void SellMetal();
    // The boat's coin sound, unless it is playing.
    void SellPlastic();

    // Pieces of plastic taken so far.
    int plasticDelivered() const { return plasticDelivered_; }
    // The area a plastic piece counts for: its oil id, or -1 when it carries none.
    static int PlasticArea(const eng::GameObject& plastic);
    // The value of one piece of metal sold while `area` is the current area.
    static float MetalValue(int area);

private:
    // --- the neighbours this sale reaches; each keeps to its own call ---
    // The area gate: the level manager tests it and opens the gate when it passes.
    void TestAreaGate();
    void SetBoatInDelivery(bool inDelivery);
    int CurrentArea() const;
    // Appends the piece's index in the current area's waste list to that area's collected list.
    void RecordCollectedWaste(eng::GameObject& piece);
    void FillRecyclingTank();
    void QueueCleanCheck(int area);
    void PlayCoinSound();
    // Collider off, then the piece shrinks to nothing over `seconds` and is switched off.
    void ShrinkAway(eng::GameObject& piece, float seconds);

    // Contacts with each delivery zone: the boat may touch one zone with several colliders.
    struct ZoneContact {
        eng::Ref<eng::Collider> zone;
        int count = 0;
    };
    // Adds `change` to the contacts with the zone and returns their number now.
    int CountZoneContact(const eng::Collider& zone, int change);

    eng::Ref<UpgradeStation> upgradeManagerScript;
    eng::Ref<eng::GameObject> boat;
    eng::Ref<BoatScript> boatScript;
    int plasticDelivered_ = 0;
    std::vector<ZoneContact> zoneContacts_;
};
