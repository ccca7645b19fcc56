/*
 * Runs a shop where oil is sold for coins and coins buy a bigger collector, a bigger tank or more
 * speed. enableButtons opens it and Exit closes it; both flip paused and restart zoomTimer, from
 * which Update works out the camera size. A sale runs as repeating DecreaseOil ticks that move oil
 * into coins. The upgrade methods share one order: CanBuy, the change itself, the payment, the
 * price rise, then Bought. Start has to run before a purchase, since the level caps are zero until
 * then and CanBuy would refuse.
 */
#include "gameplay/UpgradeManager.h"

#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/math/Mathf.h"
#include "engine/math/Quaternion.h"
#include "engine/physics/Rigidbody.h"
#include "gameplay/BoatScript.h"
#include "gameplay/UpgradeStation.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

// Gives the shortest text that reads back as the same float, so prices keep their fractions: 10,
// 15, 22.5, 33.75.
std::string UpgradeManager::NumberText(float value) {
    return fmt::format("{}", value);
}

// Ties go to the even neighbour: 2.5 gives "2" and 3.5 gives "4".
std::string UpgradeManager::WholeText(float value) {
    // nearbyint rounds half to even in the default rounding mode.
    return fmt::format("{}", static_cast<long long>(std::nearbyint(static_cast<double>(value))));
}

// Overwrites whatever prices, caps, coins, oil and tank size the fields held before. The levels
// and collectorUpgradeIncr are left as they were.
void UpgradeManager::Start() {
    if (eng::GameObject* b = boat.get()) boatScript = b->GetComponent<BoatScript>();
    collectorUpgradeCost = tankUpgradeCost = speedUpgradeCost = kStartCost;
    collectorLevelCap = tankLevelCap = speedLevelCap = kLevelCap;
    coins = 0.0f;
    oil = 0.0f;
    maxOil = kStartMaxOil;
    canEnter = true;
}

void UpgradeManager::Play(const eng::Ref<eng::AudioSource>& source) {
    if (eng::AudioSource* s = source.get()) s->Play();
}

void UpgradeManager::Show(const eng::Ref<eng::GameObject>& object, bool shown) {
    if (eng::GameObject* o = object.get()) o->SetActive(shown);
}

void UpgradeManager::enableButtons() {
    // Restarting the timer makes Update blend from the far view again; left at 1 or above, the
    // camera would jump straight to the near size.
    zoomTimer = 0.0f;
    Play(click);
    for (const auto* b :
         {&sellButton, &collectorUpgradeButton, &tankUpgradeButton, &speedUpgradeButton, &exitButton})
        Show(*b, true);
    paused = true;
    // Zero speed alone would leave the body its present velocity, so that is cleared as well.
    if (BoatScript* script = boatScript.get()) script->speed = 0.0f;
    if (eng::GameObject* b = boat.get()) {
        if (auto* body = b->GetComponent<eng::Rigidbody>()) body->velocity = eng::Vector3::zero();
    }
}

void UpgradeManager::Exit() {
    zoomTimer = 0.0f;
    Play(click);
    canEnter = false;
    if (eng::Camera* camera = pixelCamera.get()) camera->orthographicSize = 5.0f;
    for (const auto* o :
         {&sellButton, &collectorUpgradeButton, &tankUpgradeButton, &speedUpgradeButton,
          &strengthUpgradeButton, &exitButton, &previewCollector, &previewTank, &previewPanel})
        Show(*o, false);
    paused = false;
    // Restores the shared maximum, not the speed held before opening, so speed upgrades bought in
    // the shop take effect here.
    if (BoatScript* script = boatScript.get()) script->speed = UpgradeStation::maxSpeed;
    // canEnter stays false for three seconds after closing, then the delayed call sets it again.
    Invoke("canEnter", kReenterSeconds, [this] { canEnter = true; });
}

void UpgradeManager::Update() {
    // The step is per frame, not per second: from 0 the timer passes 1 after about 34 frames. It
    // can end slightly above 1, hence the clamp below.
    if (zoomTimer < 1.0f) zoomTimer += kZoomStep;
    const float zoom = eng::Mathf::Clamp01(zoomTimer);
    eng::Camera* camera = pixelCamera.get();
    if (paused) {
        // The boat turns to face along +X at up to 180 degrees a second while the camera closes in.
        if (eng::GameObject* b = boat.get()) {
            const eng::Quaternion from = b->transform()->rotation();
            const eng::Quaternion to = eng::Quaternion::Euler(0.0f, 90.0f, 0.0f);
            const float remaining = eng::Quaternion::Angle(from, to);
            // The fraction is this frame's allowed angle over the angle left: with 90 degrees left
            // and a 0.02 s frame, 3.6 / 90 = 0.04. The cap at 1 prevents overshoot, and the test
            // avoids dividing by zero once aligned.
            if (remaining > 0.0f)
                b->transform()->SetRotation(eng::Quaternion::Slerp(
                    from, to, std::min(1.0f, 180.0f * eng::Time::deltaTime() / remaining)));
        }
        // Size runs from 5 down to 1 while open; the other branch runs it from 1 back to 5.
        if (camera) camera->orthographicSize = 5.0f - 4.0f * zoom;
    } else if (camera) {
        camera->orthographicSize = 1.0f + 4.0f * zoom;
    }
}

void UpgradeManager::HeadsUp(const std::string& text) {
    eng::GameObject* display = headsUpDisplay.get();
    if (!display) return;
    if (auto* label = display->GetComponentInChildren<eng::TextLabel>(true)) label->text = text;
    display->SetActive(true);
    // Without stopping the earlier timer, it would hide this newer message early. A message shown
    // one second after another still gets its full 1.5 seconds.
    StopRoutine(headsUp_);
    headsUp_ = StartRoutine(HeadsUpRoutine(text));
}

eng::Routine UpgradeManager::HeadsUpRoutine(std::string /*text*/) {
    co_await eng::Seconds(kHeadsUpSeconds);
    if (eng::GameObject* display = headsUpDisplay.get()) display->SetActive(false);
}

// Starts a sale at one coin per unit of oil. The message is built first, while oil still holds the
// whole amount to be sold.
void UpgradeManager::DecreaseOilMethod() {
    if (oil <= 0.0f) return;
    HeadsUp(fmt::format("+{} coins!", NumberText(oil)));
    // Drops a schedule still running from an earlier press, so that two never tick side by side.
    CancelInvoke("DecreaseOil");
    InvokeRepeating("DecreaseOil", 0.0f, kSaleTickSeconds);
    Play(click);
    Play(coinSound);
    if (eng::ParticleSystem* particles = coinParticles.get()) particles->Play();
}

void UpgradeManager::DecreaseOil() {
    if (oil <= 0.0f) {
        CancelInvoke("DecreaseOil");
        return;
    }
    // With maxOil 10 a tick moves 0.5, so a full tank takes 20 ticks, about two seconds. The outer
    // min makes the last tick take only what is left, so oil can't go below zero.
    const float amount = std::min(oil, std::max(maxOil / kSaleTicksPerTank, 0.0f));
    // A tank with no size still empties in one tick rather than never.
    const float paid = amount > 0.0f ? amount : oil;
    oil -= paid;
    coins += paid;
    updateOilText();
    if (eng::TextLabel* label = coinText.get()) label->text = WholeText(coins);
    if (oil <= 0.0f) {
        oil = 0.0f;
        CancelInvoke("DecreaseOil");
    }
}

// Having exactly the price is enough. A refusal plays its sound and message here, so callers
// simply return; nothing is charged in this method.
bool UpgradeManager::CanBuy(float cost, float level, float cap) {
    if (cost <= coins && level < cap) return true;
    Play(upgrade_notEnough);
    HeadsUp("not enough coins!");
    return false;
}

// Call after the coins are deducted, because the label shows the balance as it stands now.
void UpgradeManager::Bought() {
    if (eng::TextLabel* label = coinText.get()) label->text = WholeText(coins);
    Play(upgrade);
}

void UpgradeManager::SetButtonText(eng::GameObject* button, const std::string& text) {
    if (!button) return;
    if (auto* label = button->GetComponentInChildren<eng::TextLabel>(true)) label->text = text;
}

void UpgradeManager::UpgradeCollector() {
    if (!CanBuy(collectorUpgradeCost, collectorLevel, collectorLevelCap)) return;
    collectorLevel += 1.0f;
    // The preview model gets the same growth as the real collector, keeping the two in step.
    for (const auto* o : {&collector, &previewCollector}) {
        if (eng::GameObject* g = o->get()) {
            eng::Vector3 scale = g->transform()->localScale();
            scale.z += collectorUpgradeIncr;
            g->transform()->SetLocalScale(scale);
        }
    }
    // The catchers move 1.5 apart on each side in local space, following the wider collector.
    if (eng::GameObject* g = leftCatcher.get())
        g->transform()->SetLocalPosition(g->transform()->localPosition() - eng::Vector3{1.5f, 0.0f, 0.0f});
    if (eng::GameObject* g = rightCatcher.get())
        g->transform()->SetLocalPosition(g->transform()->localPosition() + eng::Vector3{1.5f, 0.0f, 0.0f});
    // Raised after use, so the first purchase adds 0.75 to the scale and the second 0.825.
    collectorUpgradeIncr *= 1.1f;
    coins -= collectorUpgradeCost;
    collectorUpgradeCost *= kPriceRise;
    HeadsUp("collector size increased by 1 meter!");
    SetButtonText(collectorUpgradeButton.get(),
                  fmt::format("Bigger Collector (${})", NumberText(collectorUpgradeCost)));
    Bought();
}

void UpgradeManager::UpgradeTank() {
    if (!CanBuy(tankUpgradeCost, tankLevel, tankLevelCap)) return;
    tankLevel += 1.0f;
    for (const auto* o : {&tank, &previewTank}) {
        if (eng::GameObject* g = o->get()) {
            g->transform()->SetLocalScale(g->transform()->localScale() + eng::Vector3{0.1f, 0.1f, 0.1f});
            g->transform()->SetPosition(g->transform()->position() + eng::Vector3{0.025f, -0.05f, 0.0f});
        }
    }
    // Capacity goes 10, 15, 22.5. Sale ticks are a share of maxOil, so a full bigger tank still
    // sells in the same time.
    maxOil *= kPriceRise;
    // The price that was checked against the coins is the one paid; the next one is higher.
    coins -= tankUpgradeCost;
    tankUpgradeCost *= kPriceRise;
    HeadsUp("tank size increased by 80%!");
    SetButtonText(tankUpgradeButton.get(), fmt::format("Bigger Tank (${})", NumberText(tankUpgradeCost)));
    if (eng::TextLabel* label = maxOilText.get()) label->text = fmt::format("{}L", NumberText(maxOil));
    Bought();
}

void UpgradeManager::UpgradeSpeed() {
    if (!CanBuy(speedUpgradeCost, speedLevel, speedLevelCap)) return;
    speedLevel += 1.0f;
    for (const auto* o : {&solarPanel, &previewPanel}) {
        if (eng::GameObject* g = o->get()) {
            eng::Vector3 scale = g->transform()->localScale();
            scale.y += 0.1f;
            scale.z += 0.1f;
            g->transform()->SetLocalScale(scale);
            g->transform()->SetPosition(g->transform()->position() - eng::Vector3{0.0f, 0.0f, 0.025f});
        }
    }
    // While the shop is open speed is 0 and this leaves it at 0; the raised maxSpeed below carries
    // the upgrade until Exit applies it.
    if (BoatScript* script = boatScript.get()) script->speed *= 1.1f;
    UpgradeStation::maxSpeed *= 1.1f;
    coins -= speedUpgradeCost;
    speedUpgradeCost *= kPriceRise;
    HeadsUp("boat speed increased by 10%!");
    SetButtonText(speedUpgradeButton.get(), fmt::format("More Speed (${})", NumberText(speedUpgradeCost)));
    Bought();
}

void UpgradeManager::updateOilText() {
    if (eng::TextLabel* label = oilText.get()) label->text = fmt::format("{}L", WholeText(oil));
}

// Maps names to calls, including the "DecreaseOil" that the sale schedules by name alone; renaming
// it means changing the schedule and cancel calls too. Unknown names go to the base class.
std::function<void()> UpgradeManager::FindMethod(std::string_view name) {
    if (name == "DecreaseOil") return [this] { DecreaseOil(); };
    if (name == "enableButtons") return [this] { enableButtons(); };
    if (name == "Exit") return [this] { Exit(); };
    if (name == "SellOil") return [this] { SellOil(); };
    if (name == "UpgradeCollector") return [this] { UpgradeCollector(); };
    if (name == "UpgradeTank") return [this] { UpgradeTank(); };
    if (name == "UpgradeSpeed") return [this] { UpgradeSpeed(); };
    return Behaviour::FindMethod(name);
}

// Exposes the running state, such as coins and zoomTimer, beside the object references. The
// headsUp_ handle is left out, as it only tracks a running routine.
void UpgradeManager::Fields(eng::FieldVisitor& v) {
    v.Field("sellButton", sellButton);
    v.Field("collectorUpgradeButton", collectorUpgradeButton);
    v.Field("tankUpgradeButton", tankUpgradeButton);
    v.Field("speedUpgradeButton", speedUpgradeButton);
    v.Field("strengthUpgradeButton", strengthUpgradeButton);
    v.Field("exitButton", exitButton);
    v.Field("headsUpDisplay", headsUpDisplay);
    v.Field("maxOilText", maxOilText);
    v.Field("oilText", oilText);
    v.Field("coinText", coinText);
    v.Field("upgrade", upgrade);
    v.Field("upgrade_notEnough", upgrade_notEnough);
    v.Field("click", click);
    v.Field("coinSound", coinSound);
    v.Field("boat", boat);
    v.Field("collector", collector);
    v.Field("tank", tank);
    v.Field("solarPanel", solarPanel);
    v.Field("leftCatcher", leftCatcher);
    v.Field("rightCatcher", rightCatcher);
    v.Field("previewCollector", previewCollector);
    v.Field("previewTank", previewTank);
    v.Field("previewPanel", previewPanel);
    v.Field("pixelCamera", pixelCamera);
    v.Field("coinParticles", coinParticles);
    v.Field("boatScript", boatScript);
    v.Field("collectorUpgradeCost", collectorUpgradeCost);
    v.Field("tankUpgradeCost", tankUpgradeCost);
    v.Field("speedUpgradeCost", speedUpgradeCost);
    v.Field("collectorLevel", collectorLevel);
    v.Field("tankLevel", tankLevel);
    v.Field("speedLevel", speedLevel);
    v.Field("collectorLevelCap", collectorLevelCap);
    v.Field("tankLevelCap", tankLevelCap);
    v.Field("speedLevelCap", speedLevelCap);
    v.Field("coins", coins);
    v.Field("oil", oil);
    v.Field("maxOil", maxOil);
    v.Field("canEnter", canEnter);
    v.Field("paused", paused);
    v.Field("zoomTimer", zoomTimer);
    v.Field("collectorUpgradeIncr", collectorUpgradeIncr);
}
