/*
 * Runs the upgrade stations: it offers, sells and displays speed, tank and collector upgrades, and
 * pays the tank's oil out as coins. Trigger calls decide when an offer stands and when a purchase
 * happens, while the per-frame Update latches the Upgrade button into ePressed for them and
 * refreshes labels and stars. Coins, oil, prices and levels are static, so a purchase at one
 * station changes what the others can sell, and each station spots the change by comparing with
 * the values it last showed. Start finds the boat's script and builds the star materials, which
 * the sounds and star colours depend on.
 */
#include "gameplay/UpgradeStation.h"

#include "engine/anim/Animator.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/Transform.h"
#include "engine/gfx/Material.h"
#include "engine/gfx/Shader.h"
#include "engine/gfx/scene/Renderer.h"
#include "engine/input/InputAction.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/text/TextMesh3D.h"
#include "engine/ui/TextLabel.h"
#include "gameplay/BoatScript.h"
#include "gameplay/CoinParticles.h"
#include "gameplay/GameHooks.h"
#include "gameplay/LevelManager.h"
#include "input/InputActions.h"
#include "input/InputManager.h"
#include "input/QMInputManager.h"
#include "gameplay/SaveProgress.h"

#include <fmt/format.h>

#include <cmath>

namespace {

// These are matched exactly, case included. A station with another name sells nothing and shows
// neither price nor stars.
constexpr std::string_view kSpeed = "Speed";
constexpr std::string_view kTank = "Tank";
constexpr std::string_view kCollector = "Collector";
constexpr int kStarsPerTier = 7;

// Whole coins as the player sees them.
std::string WholeNumber(float value) {
    // Floors as CanAfford does, so the number shown is the number compared. Below zero it rounds
    // away from zero: -0.5 shows as -1.
    return fmt::format("{}", static_cast<long long>(std::floor(value)));
}

// The collider belongs to the boat: tagged "Player" itself, or part of the body of an object tagged so.
bool IsPlayer(const eng::Collider& other) {
    if (other.gameObject()->CompareTag("Player")) return true;
    // A collider without a rigidbody gives null here and simply does not count as the boat.
    const eng::Rigidbody* body = other.attachedRigidbody();
    return body && body->gameObject()->CompareTag("Player");
}

}  // namespace

UpgradeStation::UpgradeStation() = default;
UpgradeStation::UpgradeStation(const UpgradeStation& other) = default;
UpgradeStation::~UpgradeStation() = default;

void UpgradeStation::Start() {
    controllerButton_ = controllerButtonEmpty;
    // The level manager's save store; without a level manager, the scene's store (the same one in a game).
    const SavedValues* store = levelManagerScript ? levelManagerScript->saveSystem.get() : nullptr;
    if (!store) store = eng::Object::FindObjectOfType<SavedValues>();
    // Oil and capacity are shared, so each station that starts empties the same tank again.
    RebaseAtStationStart(store);
    if (eng::GameObject* boat = player.get()) boatScript = boat->GetComponent<BoatScript>();
    // Clearing first keeps index and tier in step: cachedMaterials[i] must hold colorArray[i],
    // because SetStarLevels looks materials up by tier number.
    cachedMaterials.clear();
    const std::shared_ptr<eng::Shader> unlit = eng::Shader::Find("Unlit/Color");
    for (const eng::Color& tier : colorArray) {
        auto material = std::make_shared<eng::Material>(unlit);
        material->name = "Star " + upgradeStationName;
        material->SetColor("_Color", tier);
        cachedMaterials.push_back(std::move(material));
    }
}

void UpgradeStation::Update() {
    // 1. The prompt of the gamepad button bound to Upgrade.
    const std::string bound =
        inputManager ? inputManager->currentControllerABXYUpgradeSelected : std::string();
    if (bound == "Button North") {
        controllerButton_ = controllerButtonY;
    } else if (bound == "Button East") {
        controllerButton_ = controllerButtonB;
    } else if (bound == "Button South") {
        controllerButton_ = controllerButtonA;
    } else if (bound == "Button West") {
        controllerButton_ = controllerButtonX;
    } else {
        controllerButton_ = controllerButtonEmpty;
    }
    // 2. Only the chosen prompt may show while the boat is here.
    if (inUpgradeTrigger_) {
        // This only hides. The chosen prompt is switched on by ShowOffer during the trigger calls,
        // so after a rebind the old prompt goes here and the new one appears with the next
        // affordable offer.
        for (const auto* prompt : {&controllerButtonA, &controllerButtonB, &controllerButtonX,
                                   &controllerButtonY, &controllerButtonEmpty}) {
            if (prompt->get() != controllerButton_.get()) SetActive(*prompt, false);
        }
    }
    // 3. The Upgrade action.
    CheckUseKey();
    // 4. The coin counter.
    if (coins != lastCoins) {
        // The drain also writes this label through ShowCoins; this path covers the other changes,
        // such as a purchase at another station.
        if (eng::TextMesh3D* label = coinText.get()) label->text = WholeNumber(coins);
        lastCoins = coins;
    }
    // 5. Price label and stars.
    SetStarLevels();
}

// Keeps the press as a latch that the trigger calls can read later, since they do not ask the
// input action themselves. It runs whether or not the boat is here, so a button held from outside
// still counts on arrival.
void UpgradeStation::CheckUseKey() {
    if (!InputManager::inputActions) return;
    eng::InputAction& upgrade = InputManager::inputActions->Player().Upgrade();
    if (upgrade.WasPressedThisFrame()) ePressed = true;
    // Tested after the press, so when one frame reports both, the latch ends up false.
    if (upgrade.WasReleasedThisFrame()) ePressed = false;
}

void UpgradeStation::OnTriggerStay(eng::Collider& other) {
    if (!IsPlayer(other)) return;
    // Raised before the flag is set, so a handler that asks inUpgradeTrigger() on entry still gets
    // false. The flag then keeps the following steps of the same stay from raising it again.
    if (!inUpgradeTrigger_) OnBoatEnteredUpgradeStation.Raise(this);
    inUpgradeTrigger_ = true;
    // Each check returns at once unless the station has its name, so at most one of the three
    // acts.
    CheckBuyUpgradeSpeed();
    CheckBuyUpgradeTank();
    CheckBuyUpgradeCollector();
}

void UpgradeStation::OnTriggerExit(eng::Collider& /*other*/) {
    // Any collider ends the stay; the next step with the boat inside starts a new one.
    if (inUpgradeTrigger_) OnBoatExitedUpgradeStation.Raise(this);
    SetActive(keyboardKey, false);
    SetActive(controllerButton_, false);
    SetActive(collectorHintUI, false);
    SetActive(tankHintUI, false);
    SetActive(speedHintUI, false);
    // Cleared last: handlers of the exited event still see the boat as inside.
    inUpgradeTrigger_ = false;
}

// An unset or empty reference is skipped, so a station may lack some of its panels or prompts.
void UpgradeStation::SetActive(const eng::Ref<eng::GameObject>& object, bool active) {
    if (eng::GameObject* go = object.get()) go->SetActive(active);
}

bool UpgradeStation::TouchControlsActive() {
    // Every platform counts as a touch platform: without gamepad detection there is no physical pad.
    const auto* qm = Quillmarch::Input::QMInputManager::Instance();
    return qm ? qm->HasMobileTouchControlsActive() : true;
}

// Runs on each trigger step while the upgrade is affordable. Panels are compared by object, so the
// argument has to be one of the three hint references for a panel to show.
void UpgradeStation::ShowOffer(const eng::Ref<eng::GameObject>& panel) {
    for (const auto* hint : {&speedHintUI, &tankHintUI, &collectorHintUI})
        SetActive(*hint, hint->get() == panel.get());
    if (!TouchControlsActive()) SetActive(controllerButton_, true);
}

void UpgradeStation::HideOffer(const eng::Ref<eng::GameObject>& panel) {
    SetActive(keyboardKey, false);
    SetActive(controllerButton_, false);
    SetActive(panel, false);
}

// Leaves ePressed set, unlike a purchase. If the coins reach the price while the button is still
// held, the next trigger step buys.
void UpgradeStation::NotEnoughCoins() {
    // Repeats while the button is held: each time the sound ends it plays again.
    if (ePressed) PlayUpgradeSound(false);
}

// Affordability is judged afresh on each step. With 50 coins and a price of 20, a purchase leaves
// 30 coins and a price of 40, so the next step takes the offer away.
void UpgradeStation::CheckBuyUpgradeSpeed() {
    if (upgradeStationName != kSpeed) return;
    if (CanAfford(speedUpgradeCost)) {
        UpgradeSpeed();
    } else {
        HideOffer(speedHintUI);
        NotEnoughCoins();
    }
}

void UpgradeStation::CheckBuyUpgradeTank() {
    if (upgradeStationName != kTank) return;
    if (CanAfford(tankUpgradeCost)) {
        UpgradeTank();
    } else {
        HideOffer(tankHintUI);
        NotEnoughCoins();
    }
}

void UpgradeStation::CheckBuyUpgradeCollector() {
    if (upgradeStationName != kCollector) return;
    if (CanAfford(collectorUpgradeCost)) {
        UpgradeCollector();
    } else {
        HideOffer(collectorHintUI);
        NotEnoughCoins();
    }
}

void UpgradeStation::UpgradeSpeed() {
    ShowOffer(speedHintUI);
    // The offer is already up at this point; without a latched press it just stays visible.
    if (!ePressed) return;
    PlayUpgradeSound(true);
    BuySpeedUpgrade();
    // Uses the same factor as BuySpeedUpgrade, which keeps the menu's remembered speed in
    // proportion to maxSpeed. Change both together.
    GameHooks::ScaleMenuSavedBoatMaxSpeed(1.1f);
    if (eng::GameObject* propeller = eng::GameObject::Find("propellor parent")) {
        if (auto* animator = propeller->GetComponent<eng::Animator>()) animator->Play("PropellorTest");
    }
    // One press buys one upgrade. Otherwise a held button would buy again on the next step: 100
    // coins would go on prices of 20 and 40 in a row, leaving 40 coins against a price of 80.
    ePressed = false;
}

void UpgradeStation::UpgradeTank() {
    ShowOffer(tankHintUI);
    if (!ePressed) return;
    PlayUpgradeSound(true);
    BuyTankUpgrade();
    // Shows the doubled price at once. lastStationUpgradeCost is not touched, so the next
    // SetStarLevels still notices the new price and recolours the label.
    ShowPriceLabel(tankUpgradeCost);
    if (eng::Animator* animator = tankAnimation.get()) animator->Play("TankAnim");
    ePressed = false;
}

void UpgradeStation::UpgradeCollector() {
    ShowOffer(collectorHintUI);
    if (!ePressed) return;
    PlayUpgradeSound(true);
    BuyCollectorUpgrade();
    ShowPriceLabel(collectorUpgradeCost);
    ePressed = false;
}

void UpgradeStation::ShowPriceLabel(float price) {
    if (eng::TextMesh3D* label = upgradeCostText.get()) label->text = WholeNumber(price);
}

// Maps the station's name to the shared price and level of its kind. On false both arguments keep
// what the caller put in them.
bool UpgradeStation::KindPriceAndLevel(float& price, int& level) const {
    if (upgradeStationName == kSpeed) {
        price = speedUpgradeCost;
        level = speedLevel;
    } else if (upgradeStationName == kTank) {
        price = tankUpgradeCost;
        level = tankLevel;
    } else if (upgradeStationName == kCollector) {
        price = collectorUpgradeCost;
        level = collectorLevel;
    } else {
        return false;
    }
    return true;
}

void UpgradeStation::SetStarLevels() {
    float price = 0.0f;
    int level = -1;
    if (!KindPriceAndLevel(price, level)) return;
    // 1. The price colour, whenever the coins or the price changed.
    if (coins != lastStationCurrentCoins || price != lastStationUpgradeCost) {
        if (eng::TextMesh3D* label = upgradeCostText.get())
            label->color = eng::Color(CanAfford(price) ? enoughColor : notEnoughColor);
        lastStationCurrentCoins = coins;
    }
    // 2. The price text.
    if (price != lastStationUpgradeCost) {
        ShowPriceLabel(price);
        lastStationUpgradeCost = price;
    }
    // 3. The stars: n = level mod 7 in the colour of tier (level div 7) mod 3; the stars above n keep
    // whatever they showed.
    if (level == -1) return;
    // Levels count from 0 for the first upgrade, so n is the index of the topmost star to colour.
    // Level 9 gives n = 2 and tier 1: stars 0 to 2 take the second colour. Level 21 is back at
    // tier 0.
    const int n = level % kStarsPerTier;
    // n = 0 is redrawn each time, because lastStationStarsCount starts at 0 and the first star
    // would otherwise be taken as already shown.
    if (n != 0 && static_cast<float>(n) == lastStationStarsCount) return;
    lastStationStarsCount = static_cast<float>(n);
    const int tier = (level / kStarsPerTier) % 3;
    // With fewer than three tier colours the material may be null; the stars are then still
    // switched on but keep the material they have.
    const std::shared_ptr<eng::Material> material = tier < static_cast<int>(cachedMaterials.size())
                                                        ? cachedMaterials[static_cast<size_t>(tier)]
                                                        : nullptr;
    // The bound includes n, so level 0 lights one star and level 6 lights seven. A shorter star
    // list ends the loop early.
    for (int i = 0; i <= n && i < static_cast<int>(stars.size()); ++i) {
        eng::GameObject* star = stars[static_cast<size_t>(i)].get();
        if (!star) continue;
        star->SetActive(true);
        if (star->transform()->childCount() == 0) continue;
        auto* renderer = star->transform()->GetChild(0)->gameObject()->GetComponent<eng::Renderer>();
        if (renderer && material) renderer->SetSharedMaterial(material);
    }
}

// Writes no label itself: the replay changes the price, and SetStarLevels picks that up in the
// next Update.
void UpgradeStation::loadUpgradeSpeed() {
    ReplaySpeedUpgrade();
}

void UpgradeStation::loadUpgradeTank() {
    ReplayTankUpgrade();
    ShowPriceLabel(tankUpgradeCost);
}

void UpgradeStation::loadUpgradeCollector() {
    ReplayCollectorUpgrade();
    ShowPriceLabel(collectorUpgradeCost);
}

// tempOil is the amount still owed by this payout, fixed from the oil on board now. Counting it
// apart from oil lets the tank take in more during the drain without prolonging it.
void UpgradeStation::DecreaseOilMethod(CoinParticles* particles) {
    coinParticles = particles;
    tempOil = oil;
    if (tempOil > 0.0f) InvokeRepeating("DecreaseOil", 0.0f, kDrainInterval);
}

void UpgradeStation::DecreaseOil() {
    // The step scales with capacity, so a full tank empties in about 20 ticks, or 0.2 seconds,
    // whatever its size: 1 coin per tick at capacity 20, 1.65 at 33.
    const float a = maxOil / kDrainTicksPerTank;
    oil -= a;
    tempOil -= a;
    coins += a;
    if (CoinParticles* display = coinParticles.get()) display->coinsToEmitOverTime += a;
    // Whole steps are paid, even for the last part. At capacity 20, 7.5 units take eight ticks and
    // bring 8 coins, leaving both oil and tempOil at -0.5 before the reset below.
    ShowCoins(coins);
    // Without a capacity no tick pays anything, so the payout would never end.
    if (tempOil <= 0.0f || !(a > 0.0f)) {
        CancelInvoke("DecreaseOil");
        // Only what was paid leaves the tank: oil taken in while the drain ran stays, and the round-up of
        // the last tick never leaves it below empty.
        if (oil < 0.0f) oil = 0.0f;
        tempOil = 0.0f;
    }
}

void UpgradeStation::ShowCoins(float value) {
    const std::string text = WholeNumber(value);
    if (eng::TextMesh3D* label = coinText.get()) label->text = text;
    if (eng::TextLabel* label = coinTextTwo.get()) label->text = text;
}

// Does nothing until the boat's script is known. The refusal sound checks isPlaying because
// NotEnoughCoins asks for it on each trigger step while the button is held.
void UpgradeStation::PlayUpgradeSound(bool enough) {
    BoatScript* boat = boatScript.get();
    if (!boat) return;
    if (enough) {
        if (eng::AudioSource* source = boat->upgradeEnough.get()) source->Play();
    } else if (eng::AudioSource* source = boat->upgradeNotEnough.get(); source && !source->isPlaying()) {
        source->Play();
    }
}

std::function<void()> UpgradeStation::FindMethod(std::string_view name) {
    // The spelling must match the strings passed to InvokeRepeating and CancelInvoke; other names
    // go to the base class.
    if (name == "DecreaseOil") return [this] { DecreaseOil(); };
    return eng::Behaviour::FindMethod(name);
}

// Lists the per-station state only; the shared economy goes through RegisterStaticFields. The keys
// for controllerButton_ and inUpgradeTrigger_ drop the trailing underscore.
void UpgradeStation::Fields(eng::FieldVisitor& v) {
    v.Field("player", player);
    v.Field("boatScript", boatScript);
    v.Field("collector", collector);
    v.Field("leftCatcher", leftCatcher);
    v.Field("rightCatcher", rightCatcher);
    v.Field("coinParticles", coinParticles);
    v.Field("coinText", coinText);
    v.Field("coinTextTwo", coinTextTwo);
    v.Field("upgradeStationName", upgradeStationName);
    v.Field("stars", stars);
    v.Field("upgradeCostText", upgradeCostText);
    v.Field("inputManager", inputManager);
    v.Field("keyboardKey", keyboardKey);
    v.Field("controllerButtonA", controllerButtonA);
    v.Field("controllerButtonB", controllerButtonB);
    v.Field("controllerButtonX", controllerButtonX);
    v.Field("controllerButtonY", controllerButtonY);
    v.Field("controllerButtonEmpty", controllerButtonEmpty);
    v.Field("controllerButton", controllerButton_);
    v.Field("inUpgradeTrigger", inUpgradeTrigger_);
    v.Field("collectorHintUI", collectorHintUI);
    v.Field("tankHintUI", tankHintUI);
    v.Field("speedHintUI", speedHintUI);
    v.Field("notEnoughColor", notEnoughColor);
    v.Field("enoughColor", enoughColor);
    v.Field("tankAnimation", tankAnimation);
    v.Field("panelAnimation", panelAnimation);
    // The list is written by hand, one unnamed asset per material, and the size announced here has
    // to equal the number of entries that follow.
    v.BeginList("cachedMaterials", cachedMaterials.size());
    for (const auto& material : cachedMaterials) v.Asset({}, material.get());
    v.EndList();
    v.Field("colorArray", colorArray);
    v.Field("levelManagerScript", levelManagerScript);
    v.Field("ePressed", ePressed);
    v.Field("collectorUpgradeIncr", collectorUpgradeIncr);
    v.Field("collectorCatcherUpgradeIncr", collectorCatcherUpgradeIncr);
    v.Field("tempOil", tempOil);
    v.Field("lastCoins", lastCoins);
    v.Field("starsRenderers", starsRenderers);
    v.Field("lastStationStarsCount", lastStationStarsCount);
    v.Field("lastStationCurrentCoins", lastStationCurrentCoins);
    v.Field("lastStationUpgradeCost", lastStationUpgradeCost);
}

void UpgradeStation::RebaseAtBoatStart() {
    // Overwrites whatever is there, so speed factors applied before this call are lost.
    maxSpeed = kBoatStartMaxSpeed;
}

void UpgradeStation::RebaseAtStationStart(const SavedValues* store) {
    const bool savedGame = store != nullptr && store->HasKey("xPosition");
    // With a saved tank upgrade maxOil is left alone, so a capacity already rebuilt by replays
    // survives. A save without the "tankLevel" key reads as 0 and is treated the same way.
    if (!savedGame || store->GetInt("tankLevel", 0) == -1) maxOil = kStationStartMaxOil;
    oil = 0.0f;
}

bool UpgradeStation::CanAfford(float price) {
    // Prices start at 20 and double, so they stay whole, and passing this test means a purchase
    // cannot push coins below zero: 40.7 coins against 40 leaves 0.7.
    return std::floor(coins) >= std::floor(price);
}

// The first purchase takes maxSpeed from 3.35 to 3.685. The factor compounds, so a second one
// gives about 4.05.
void UpgradeStation::BuySpeedUpgrade() {
    speedLevel += 1;
    maxSpeed *= 1.1f;
    coins -= speedUpgradeCost;
    speedUpgradeCost *= UpgradeCostMultiplier;
}

void UpgradeStation::BuyTankUpgrade() {
    // Capacity goes 20, 33, 54.45. The oil on board is unchanged, so a full tank has room again
    // after the purchase.
    maxOil *= 1.65f;
    tankLevel += 1;
    coins -= tankUpgradeCost;
    tankUpgradeCost *= UpgradeCostMultiplier;
}

// Lengthens the collector and moves the catchers apart by fixed steps from where they stand now.
// The steps add up, so it must run once per upgrade: three calls with the default steps add 1.5 to
// the scale and 2.625 to each side. Missing parts are skipped.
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

// Not static like the other two purchases, because it moves the parts this particular station
// refers to.
void UpgradeStation::BuyCollectorUpgrade() {
    collectorLevel += 1;
    MoveCollectorParts();
    coins -= collectorUpgradeCost;
    collectorUpgradeCost *= UpgradeCostMultiplier;
}

void UpgradeStation::ReplaySpeedUpgrade() {
    speedLevel += 1;
    // Zero means the boat has not set its speed yet; multiplying would leave it at zero.
    if (maxSpeed == 0.0f) maxSpeed = kBoatStartMaxSpeed;
    // Taken without a check, so coins can go negative. Three replays from the starting price take
    // 20 + 40 + 80 = 140.
    coins -= speedUpgradeCost;
    maxSpeed *= 1.1f;
    speedUpgradeCost *= UpgradeCostMultiplier;
    eng::Log::Info("Speed upgraded");
}

void UpgradeStation::ReplayTankUpgrade() {
    tankLevel += 1;
    // A station start that finds saved tank upgrades leaves a fresh process's capacity at 0, so
    // the base is filled in here: one replay then gives 33.
    if (maxOil == 0.0f) maxOil = kStationStartMaxOil;
    maxOil *= 1.65f;
    coins -= tankUpgradeCost;
    tankUpgradeCost *= UpgradeCostMultiplier;
    eng::Log::Info("Tank upgraded");
}

void UpgradeStation::ReplayCollectorUpgrade() {
    // The same steps as a purchase, so a loaded game's collector and catchers stand where buying put them
    // (shrinking the catcher step on every replay would move them a little further in with each reload).
    BuyCollectorUpgrade();
    eng::Log::Info("Collector upgraded");
}

// Coins, oil, capacity and speed keep their values here; ResetEconomy clears those as well.
void UpgradeStation::ResetPricesAndLevels() {
    collectorLevel = tankLevel = speedLevel = -1;
    speedUpgradeCost = tankUpgradeCost = collectorUpgradeCost = kStartUpgradeCost;
}

void UpgradeStation::ResetEconomy() {
    // Zero capacity and speed are not playable values: the two Rebase methods or the replays put
    // the starting values in.
    coins = oil = maxOil = maxSpeed = 0.0f;
    ResetPricesAndLevels();
}

void UpgradeStation::RegisterStaticFields() {
    eng::RegisterStatics("UpgradeStation", [](eng::FieldVisitor& v) {
        v.Field("coins", coins);
        v.Field("oil", oil);
        v.Field("maxOil", maxOil);
        v.Field("maxSpeed", maxSpeed);
        // A compile-time constant, hence Value instead of Field.
        v.Value("UpgradeCostMultiplier", UpgradeCostMultiplier);
        v.Field("speedUpgradeCost", speedUpgradeCost);
        v.Field("tankUpgradeCost", tankUpgradeCost);
        v.Field("collectorUpgradeCost", collectorUpgradeCost);
        v.Field("collectorLevel", collectorLevel);
        v.Field("tankLevel", tankLevel);
        v.Field("speedLevel", speedLevel);
    });
}
