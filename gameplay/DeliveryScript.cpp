#include "gameplay/DeliveryScript.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collider.h"
#include "gameplay/BoatScript.h"
#include "gameplay/CoinParticles.h"
#include "gameplay/FullCleanChecker.h"
#include "gameplay/GameHooks.h"
#include "gameplay/LevelManager.h"
#include "gameplay/MagnetManager.h"
#include "gameplay/Shrink.h"
#include "gameplay/UpgradeStation.h"
#include "gameplay/oilID.h"

#include <algorithm>
#include <cmath>

namespace {

// Plays the source unless it is already playing (the coin sound is one long rattle, not one per coin).
void PlayUnlessPlaying(const eng::Ref<eng::AudioSource>& source) {
    if (eng::AudioSource* s = source.get(); s && !s->isPlaying()) s->Play();
}

}  // namespace

void DeliveryScript::Start() {
    if (eng::GameObject* manager = upgradeManager.get())
        upgradeManagerScript = manager->GetComponent<UpgradeStation>();
    boat = eng::GameObject::FindWithTag("Player");
    if (eng::GameObject* b = boat.get()) boatScript = b->GetComponent<BoatScript>();
}

void DeliveryScript::OnTriggerEnter(eng::Collider& other) {
    eng::GameObject& go = *other.gameObject();
    if (go.CompareTag("Delivery")) {
        // The boat's solid collider and its trigger both meet the zone: one stay, one delivery.
        if (CountZoneContact(other, +1) == 1) EnterDelivery();
    } else if (go.CompareTag("Plastic")) {
        // Its collider goes off when it is taken, so a second contact of the same step is the same piece.
        if (other.enabled()) TakePlastic(go);
    }
}

void DeliveryScript::OnTriggerExit(eng::Collider& other) {
    if (other.gameObject()->CompareTag("Delivery") && CountZoneContact(other, -1) == 0)
        SetBoatInDelivery(false);
}

void DeliveryScript::OnDisable() {
    // Contacts of a switched-off boat end without an exit.
    zoneContacts_.clear();
}

int DeliveryScript::CountZoneContact(const eng::Collider& zone, int change) {
    // Zones that went away or were switched off ended their contacts without an exit.
    std::erase_if(zoneContacts_,
                  [](const ZoneContact& c) { return !c.zone || !c.zone->isActiveAndEnabled(); });
    auto it = std::find_if(zoneContacts_.begin(), zoneContacts_.end(),
                           [&](const ZoneContact& c) { return c.zone.get() == &zone; });
    if (it == zoneContacts_.end()) {
        if (change <= 0) return 0;
        zoneContacts_.push_back({eng::Ref<eng::Collider>(const_cast<eng::Collider*>(&zone)), 0});
        it = zoneContacts_.end() - 1;
    }
    it->count = std::max(0, it->count + change);
    const int count = it->count;
    if (count == 0) zoneContacts_.erase(it);
    return count;
}

void DeliveryScript::EnterDelivery() {
    // 1. The gate test (and the gate opening when it passes).
    TestAreaGate();
    // 2. The drain.
    if (UpgradeStation* station = upgradeManagerScript.get()) {
        station->DecreaseOilMethod(coinParticles.get());
    } else {
        eng::Log::Warning("The delivery has no upgrade station to pay the tank out", gameObject());
    }
    // 3. The boat is in the delivery zone, and the delivery hint goes.
    SetBoatInDelivery(true);
    GameHooks::HideHint(hintsManager, kDeliveryHint);
    // 4. Metal on the magnet.
    if (MagnetManager* magnet = magnetManager.get(); magnet && magnet->hasMetal) {
        SellMetal();
        GameHooks::HideHint(hintsManager, kMetalHint);
    }
}

void DeliveryScript::TakePlastic(eng::GameObject& plastic) {
    // 1. Away with it.
    ShrinkAway(plastic, kPlasticShrinkSeconds);
    // 2. Recorded under the current area.
    RecordCollectedWaste(plastic);
    // 3. Paid at once, shown as one coin.
    UpgradeStation::coins += kPlasticValue;
    if (CoinParticles* display = coinParticles.get()) display->coinsToEmitOverTime += 1.0f;
    // 4. Progress to the piece's own area; a piece without an area counts for none.
    const int area = PlasticArea(plastic);
    if (BoatScript* b = boatScript.get();
        b && area >= 0 && area < static_cast<int>(b->testOilCollected.size()))
        b->testOilCollected[static_cast<size_t>(area)] += 1.0f;
    QueueCleanCheck(area);
    // 5. The recycling tank fills and the plastic hint goes.
    FillRecyclingTank();
    plasticDelivered_ += 1;
    GameHooks::HideHint(hintsManager, kPlasticHint);
    // 6. The coin sound.
    SellPlastic();
}

float DeliveryScript::MetalValue(int area) {
    if (area < 6) return kMetalValue;
    return area == 6 ? kMetalValueArea6 : kMetalValueArea7;
}

void DeliveryScript::SellMetal() {
    PlayCoinSound();
    if (MagnetManager* magnet = magnetManager.get()) magnet->ReleaseMetal(kMetalShrinkSeconds);
    const float value = MetalValue(CurrentArea());
    if (CoinParticles* display = coinParticles.get()) display->coinsToEmitOverTime += std::floor(value);
    UpgradeStation::coins += value;
}

void DeliveryScript::SellPlastic() {
    PlayCoinSound();
}

// --- links to the neighbours ---

void DeliveryScript::TestAreaGate() {
    if (LevelManager* levels = levelManagerScript.get()) levels->UnlockNextArea();
}

void DeliveryScript::SetBoatInDelivery(bool inDelivery) {
    if (BoatScript* b = boatScript.get()) b->inDelivery = inDelivery;
}

int DeliveryScript::CurrentArea() const {
    return LevelManager::CurrentAreaOf(levelManagerScript.get());
}

void DeliveryScript::RecordCollectedWaste(eng::GameObject& piece) {
    if (BoatScript* b = boatScript.get()) b->AddToCollectedWasteArray(&piece);
}

void DeliveryScript::FillRecyclingTank() {
    if (LevelManager* levels = levelManagerScript.get()) levels->fillUpRCTank();
}

void DeliveryScript::QueueCleanCheck(int area) {
    if (FullCleanChecker* checker = FullCleanChecker::instance.get()) checker->QueueCheck(area);
}

void DeliveryScript::PlayCoinSound() {
    if (BoatScript* b = boatScript.get()) PlayUnlessPlaying(b->coins);
}

int DeliveryScript::PlasticArea(const eng::GameObject& plastic) {
    return oilID::AreaOf(plastic);
}

void DeliveryScript::ShrinkAway(eng::GameObject& piece, float seconds) {
    for (eng::Collider* collider : piece.GetComponents<eng::Collider>()) collider->SetEnabled(false);
    Shrink::Away(piece, seconds);
}

void DeliveryScript::Fields(eng::FieldVisitor& v) {
    v.Field("upgradeManagerScript", upgradeManagerScript);
    v.Field("levelManagerScript", levelManagerScript);
    v.Field("saveManagerScript", saveManagerScript);
    v.Field("upgradeManager", upgradeManager);
    v.Field("coinParticles", coinParticles);
    v.Field("boat", boat);
    v.Field("boatScript", boatScript);
    v.Field("hintsManager", hintsManager);
    v.Field("magnetManager", magnetManager);
    v.Field("plasticDelivered", plasticDelivered_);
}
