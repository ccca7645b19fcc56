#include "gameplay/UpgradeStation.h"

#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/Transform.h"
#include "shell/CustomSaveSystem.h"

#include <cmath>

void UpgradeStation::Start() {
    // The scene's save store; the stations read the one the level manager carries, which is the same one.
    RebaseAtStationStart(eng::Object::FindObjectOfType<CustomSaveSystem>());
}

void UpgradeStation::Fields(eng::FieldVisitor& v) {
    v.Field("collector", collector);
    v.Field("leftCatcher", leftCatcher);
    v.Field("rightCatcher", rightCatcher);
    v.Field("collectorUpgradeIncr", collectorUpgradeIncr);
    v.Field("collectorCatcherUpgradeIncr", collectorCatcherUpgradeIncr);
}

void UpgradeStation::RebaseAtBoatStart() {
    maxSpeed = kBoatStartMaxSpeed;
}

void UpgradeStation::RebaseAtStationStart(const SaveStore* store) {
    const bool savedGame = store != nullptr && store->HasKey("xPosition");
    if (!savedGame || store->GetInt("tankLevel", 0) == -1) maxOil = kStationStartMaxOil;
    oil = 0.0f;
}

bool UpgradeStation::CanAfford(float price) {
    return std::floor(coins) >= std::floor(price);
}

void UpgradeStation::BuySpeedUpgrade() {
    speedLevel += 1;
    maxSpeed *= 1.1f;
    coins -= speedUpgradeCost;
    speedUpgradeCost *= UpgradeCostMultiplier;
}

void UpgradeStation::BuyTankUpgrade() {
    maxOil *= 1.65f;
    tankLevel += 1;
    coins -= tankUpgradeCost;
    tankUpgradeCost *= UpgradeCostMultiplier;
}

void UpgradeStation::MoveCollectorParts() {
    if (eng::GameObject* c = collector.get()) {
        eng::Vector3 scale = c->transform()->localScale();
        scale.z += collectorUpgradeIncr;
        c->transform()->SetLocalScale(scale);
    }
    if (eng::GameObject* left = leftCatcher.get()) {
        eng::Vector3 p = left->transform()->localPosition();
        p.x -= collectorCatcherUpgradeIncr;
        left->transform()->SetLocalPosition(p);
    }
    if (eng::GameObject* right = rightCatcher.get()) {
        eng::Vector3 p = right->transform()->localPosition();
        p.x += collectorCatcherUpgradeIncr;
        right->transform()->SetLocalPosition(p);
    }
}

void UpgradeStation::BuyCollectorUpgrade() {
    collectorLevel += 1;
    MoveCollectorParts();
    coins -= collectorUpgradeCost;
    collectorUpgradeCost *= UpgradeCostMultiplier;
}

void UpgradeStation::ReplaySpeedUpgrade() {
    speedLevel += 1;
    if (maxSpeed == 0.0f) maxSpeed = kBoatStartMaxSpeed;
    coins -= speedUpgradeCost;
    maxSpeed *= 1.1f;
    speedUpgradeCost *= UpgradeCostMultiplier;
    eng::Log::Info("Speed upgraded");
}

void UpgradeStation::ReplayTankUpgrade() {
    tankLevel += 1;
    if (maxOil == 0.0f) maxOil = kStationStartMaxOil;
    maxOil *= 1.65f;
    coins -= tankUpgradeCost;
    tankUpgradeCost *= UpgradeCostMultiplier;
    eng::Log::Info("Tank upgraded");
}

void UpgradeStation::ReplayCollectorUpgrade() {
    BuyCollectorUpgrade();
    collectorCatcherUpgradeIncr *= 0.99f;
    eng::Log::Info("Collector upgraded");
}

void UpgradeStation::ResetPricesAndLevels() {
    collectorLevel = tankLevel = speedLevel = -1;
    speedUpgradeCost = tankUpgradeCost = collectorUpgradeCost = kStartUpgradeCost;
}

void UpgradeStation::ResetEconomy() {
    coins = oil = maxOil = maxSpeed = 0.0f;
    ResetPricesAndLevels();
}

void UpgradeStation::RegisterStaticFields() {
    eng::RegisterStatics("UpgradeStation", [](eng::FieldVisitor& v) {
        v.Field("coins", coins);
        v.Field("oil", oil);
        v.Field("maxOil", maxOil);
        v.Field("maxSpeed", maxSpeed);
        v.Value("UpgradeCostMultiplier", UpgradeCostMultiplier);
        v.Field("speedUpgradeCost", speedUpgradeCost);
        v.Field("tankUpgradeCost", tankUpgradeCost);
        v.Field("collectorUpgradeCost", collectorUpgradeCost);
        v.Field("collectorLevel", collectorLevel);
        v.Field("tankLevel", tankLevel);
        v.Field("speedLevel", speedLevel);
    });
}
