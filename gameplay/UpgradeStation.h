#pragma once
// The game's economy, held as static fields of the upgrade-station class: coins, the tank's contents and
// capacity, the boat's top speed, and the price and level of each of the three upgrades, with the events
// raised when the boat enters or leaves a station. Also the upgrade rules shared by a live purchase and by
// the replay of bought upgrades when a saved game loads. The statics live for the whole process.

#include "engine/core/Behaviour.h"
#include "engine/core/Event.h"
#include "engine/core/GameObject.h"
#include "engine/core/Reflection.h"

class SaveStore;

class UpgradeStation : public eng::Behaviour {
    ENG_COMPONENT(UpgradeStation)
public:
    // --- the economy (static) ---
    // Money; shown rounded down.
    static inline float coins = 0.0f;
    // Oil in the boat's tank, in coins (one unit sells for one coin).
    static inline float oil = 0.0f;
    // Tank capacity; the tank is full when oil >= maxOil. 20 once a station's first frame ran.
    static inline float maxOil = 0.0f;
    // The boat's top speed; 3.35 once the boat's first frame ran.
    static inline float maxSpeed = 0.0f;
    // A price grows by this factor with each purchase.
    static constexpr float UpgradeCostMultiplier = 2.0f;
    static inline float speedUpgradeCost = 20.0f;
    static inline float tankUpgradeCost = 20.0f;
    static inline float collectorUpgradeCost = 20.0f;
    // Upgrades bought, minus one (-1 = none).
    static inline int collectorLevel = -1;
    static inline int tankLevel = -1;
    static inline int speedLevel = -1;
    // Raised by the stations with the station as argument.
    static inline eng::Event<UpgradeStation*> OnBoatEnteredUpgradeStation;
    static inline eng::Event<UpgradeStation*> OnBoatExitedUpgradeStation;

    // Starting values of the rules below.
    static constexpr float kBoatStartMaxSpeed = 3.35f;
    static constexpr float kStationStartMaxOil = 20.0f;
    static constexpr float kStartUpgradeCost = 20.0f;

    // --- per station: what the collector rule moves ---
    // The collector object; its local scale z is the collector's length.
    eng::Ref<eng::GameObject> collector;
    eng::Ref<eng::GameObject> leftCatcher;
    eng::Ref<eng::GameObject> rightCatcher;
    float collectorUpgradeIncr = 0.5f;
    float collectorCatcherUpgradeIncr = 0.875f;

    UpgradeStation() = default;
    UpgradeStation(const UpgradeStation& other) = default;

    // First frame: the economy re-basing of a station, from the scene's save store.
    void Start() override;
    void Fields(eng::FieldVisitor& visitor) override;

    // --- scene start ---
    // The boat's first frame: maxSpeed = 3.35.
    static void RebaseAtBoatStart();
    // A station's first frame: maxOil = 20 when there is no saved game (no store, or no "xPosition" in it) or
    // the saved "tankLevel" (default 0) is -1; oil = 0 in every case.
    static void RebaseAtStationStart(const SaveStore* store);

    // --- buying ---
    // Whole coins are compared: floor(coins) >= floor(price), so 39.9 coins do not buy a 40-coin upgrade.
    static bool CanAfford(float price);

    // Live purchases (the station calls them once it has checked CanAfford). Each takes the price from coins
    // first and then doubles it. The callers also do their own parts: the speed purchase multiplies the
    // menu's remembered top speed by 1.1, and the stations show floor(new price) on their label.
    static void BuySpeedUpgrade();
    static void BuyTankUpgrade();
    void BuyCollectorUpgrade();

    // Replays of one bought upgrade when a saved game loads (speed upgrades first, then tank, then collector;
    // no affordability check). Each logs its line: "Speed upgraded", "Tank upgraded", "Collector upgraded".
    static void ReplaySpeedUpgrade();
    static void ReplayTankUpgrade();
    // As the live purchase, then this station's catcher step shrinks by 1 %.
    void ReplayCollectorUpgrade();

    // The reset scene's restore: the three levels to -1 and the three prices to 20.
    static void ResetPricesAndLevels();
    // Every static back to its starting value (a fresh process; tests).
    static void ResetEconomy();

    // Shows the statics under "UpgradeStation" in the state dump. The program calls it once at start-up.
    static void RegisterStaticFields();

private:
    void MoveCollectorParts();
};
