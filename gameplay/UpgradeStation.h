#pragma once
// The game's economy, held as static fields of the upgrade-station class: coins, the tank's contents and
// capacity, the boat's top speed, and the price and level of each of the three upgrades, with the events
// raised when the boat enters or leaves a station. Also the upgrade rules shared by a live purchase and by
// the replay of bought upgrades when a saved game loads. The statics live for the whole process.
//
// Each instance is one station of the world ("Speed", "Tank" or "Collector"): while the boat floats in its
// trigger it offers its upgrade, shows the prompt of the player's device, colours its price label and buys
// on a fresh press of the Upgrade action. It keeps its star row and coin counter current. The station that
// the delivery names also runs the drain that turns the tank into coins.

#include "engine/core/Behaviour.h"
#include "engine/core/Event.h"
#include "engine/core/GameObject.h"
#include "engine/core/Reflection.h"
#include "engine/math/Color.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class BoatScript;
class CoinParticles;
class InputManager;
class LevelManager;
class SavedValues;

namespace eng {
class Animator;
class Material;
class Renderer;
class TextLabel;
class TextMesh3D;
}  // namespace eng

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

    // Drain: oil paid per tick is maxOil / kDrainTicksPerTank, one tick every kDrainInterval seconds.
    static constexpr float kDrainTicksPerTank = 20.0f;
    static constexpr float kDrainInterval = 0.01f;

    // --- per station (scene data unless marked) ---
    // The boat.
    eng::Ref<eng::GameObject> player;
    // The collector object; its local scale z is the collector's length.
    eng::Ref<eng::GameObject> collector;
    eng::Ref<eng::GameObject> leftCatcher;
    eng::Ref<eng::GameObject> rightCatcher;
    // Coin counters: a 3D label, and a UI label written by the drain.
    eng::Ref<eng::TextMesh3D> coinText;
    eng::Ref<eng::TextLabel> coinTextTwo;
    // "Speed", "Tank" or "Collector": the upgrade this station sells.
    std::string upgradeStationName;
    // The level stars; each star's first child carries the renderer that is coloured.
    std::vector<eng::Ref<eng::GameObject>> stars;
    eng::Ref<eng::TextMesh3D> upgradeCostText;
    // Names the gamepad button bound to Upgrade.
    eng::Ref<InputManager> inputManager;
    // Prompts: keyboard, and gamepad south, east, west, north and none.
    eng::Ref<eng::GameObject> keyboardKey;
    eng::Ref<eng::GameObject> controllerButtonA;
    eng::Ref<eng::GameObject> controllerButtonB;
    eng::Ref<eng::GameObject> controllerButtonX;
    eng::Ref<eng::GameObject> controllerButtonY;
    eng::Ref<eng::GameObject> controllerButtonEmpty;
    // The three offer panels.
    eng::Ref<eng::GameObject> collectorHintUI;
    eng::Ref<eng::GameObject> tankHintUI;
    eng::Ref<eng::GameObject> speedHintUI;
    // Price label colours.
    eng::Color32 notEnoughColor = {255, 64, 64, 255};
    eng::Color32 enoughColor = {255, 255, 255, 255};
    // A tank purchase plays "TankAnim" on tankAnimation.
    eng::Ref<eng::Animator> tankAnimation;
    eng::Ref<eng::Animator> panelAnimation;
    // Its saveSystem is the store the first frame reads (the scene's store is used while it has none).
    eng::Ref<LevelManager> levelManagerScript;
    float collectorUpgradeIncr = 0.5f;
    float collectorCatcherUpgradeIncr = 0.875f;

    UpgradeStation();
    UpgradeStation(const UpgradeStation& other);
    ~UpgradeStation() override;

    // First frame: the prompt in use, the economy re-basing of a station from the save store, the boat's
    // component and one star material per tier colour.
    void Start() override;
    // Prompt choice, the Upgrade action, the coin counter and the star row.
    void Update() override;
    // The boat ("Player") in the trigger: the entered event once per stay, then the offers.
    void OnTriggerStay(eng::Collider& other) override;
    // Any collider leaving ends the stay: the exited event, prompts and panels hidden.
    void OnTriggerExit(eng::Collider& other) override;
    void Fields(eng::FieldVisitor& visitor) override;

    // --- the station ---
    // ePressed from the Upgrade action: set when pressed this frame, cleared when released this frame.
    void CheckUseKey();
    // The offer of each kind; each acts only at the station of its name.
    void CheckBuyUpgradeSpeed();
    void CheckBuyUpgradeTank();
    void CheckBuyUpgradeCollector();
    // The offer panel and, while the Upgrade action is held from a fresh press, the purchase.
    void UpgradeSpeed();
    void UpgradeTank();
    void UpgradeCollector();
    // Price label (text and colour) and the star row of this station's kind.
    void SetStarLevels();
    // The load's replay of one bought upgrade at this station, the price label updated as live.
    void loadUpgradeSpeed();
    void loadUpgradeTank();
    void loadUpgradeCollector();

    // --- the delivery drain ---
    // Remembers the coin display and, when the tank holds oil, calls "DecreaseOil" at once and then every
    // 0.01 s of game time until the tank is paid out.
    void DecreaseOilMethod(CoinParticles* particles);
    // One tick: maxOil / 20 moves from the tank to the coins (and to the coin display); the counters show
    // the whole coins. When the payout is complete the calls stop, and a tank left below zero by the last
    // tick's round-up is set to zero; oil taken in during the drain stays in the tank.
    void DecreaseOil();

    // The boat is in this station's trigger.
    bool inUpgradeTrigger() const { return inUpgradeTrigger_; }
    // The prompt in use (one of the five controller prompts).
    eng::GameObject* controllerButton() const { return controllerButton_.get(); }
    // The price and level of this station's kind; false for a station of no known kind.
    bool KindPriceAndLevel(float& price, int& level) const;

    // --- scene start ---
    // The boat's first frame: maxSpeed = 3.35.
    static void RebaseAtBoatStart();
    // A station's first frame: maxOil = 20 when there is no saved game (no store, or no "xPosition" in it) or
    // the saved "tankLevel" (default 0) is -1; oil = 0 in every case.
    static void RebaseAtStationStart(const SavedValues* store);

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
    // The live purchase of this station's collector parts, without the sounds and hints.
    void ReplayCollectorUpgrade();

    // The reset scene's restore: the three levels to -1 and the three prices to 20.
    static void ResetPricesAndLevels();
    // Every static back to its starting value (a fresh process; tests).
    static void ResetEconomy();

    // Shows the statics under "UpgradeStation" in the state dump. The program calls it once at start-up.
    static void RegisterStaticFields();

protected:
    std::function<void()> FindMethod(std::string_view name) override;

private:
    friend struct UpgradeStationTestAccess;

    void MoveCollectorParts();
    void ShowPriceLabel(float price);
    void SetActive(const eng::Ref<eng::GameObject>& object, bool active);
    // The offer panel of `kind` shown and the other two hidden; the gamepad prompt shown unless the
    // touch controls are in use.
    void ShowOffer(const eng::Ref<eng::GameObject>& panel);
    void HideOffer(const eng::Ref<eng::GameObject>& panel);
    void NotEnoughCoins();
    void ShowCoins(float value);
    // Plays the boat's upgrade sound: enough (a purchase) or not enough, the latter unless it is playing.
    void PlayUpgradeSound(bool enough);
    static bool TouchControlsActive();

    eng::Ref<BoatScript> boatScript;
    eng::Ref<CoinParticles> coinParticles;
    eng::Ref<eng::GameObject> controllerButton_;
    bool inUpgradeTrigger_ = false;
    std::vector<std::shared_ptr<eng::Material>> cachedMaterials;
    // Star tier colours: yellow, orange, red.
    std::vector<eng::Color> colorArray = {
        {1.0f, 1.0f, 0.0f, 1.0f}, {1.0f, 0.6f, 0.4f, 1.0f}, {1.0f, 0.0f, 0.0f, 1.0f}};
    bool ePressed = false;
    float tempOil = 0.0f;
    // -1 and -2 make the first frame write both labels.
    float lastCoins = -1.0f;
    std::vector<eng::Ref<eng::Renderer>> starsRenderers;
    float lastStationStarsCount = 0.0f;
    float lastStationCurrentCoins = 0.0f;
    float lastStationUpgradeCost = -2.0f;
};
