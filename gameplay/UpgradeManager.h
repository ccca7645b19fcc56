#pragma once
// The older, standalone upgrade shop: its own coin and oil counters, a sell button, three upgrades priced
// up by half each time, a heads-up text and a camera zoom towards the boat while the shop is open. Its
// operations are meant for buttons; nothing else in the game reads it.

#include "engine/anim/ParticleSystem.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/core/Reflection.h"
#include "engine/core/Routine.h"
#include "engine/gfx/scene/Camera.h"
#include "engine/ui/TextLabel.h"

#include <string>
#include <string_view>

class BoatScript;

class UpgradeManager : public eng::Behaviour {
    ENG_COMPONENT(UpgradeManager)
public:
    static constexpr float kStartCost = 10.0f;
    static constexpr float kLevelCap = 500.0f;
    static constexpr float kStartMaxOil = 10.0f;
    static constexpr float kPriceRise = 1.5f;
    static constexpr float kZoomStep = 0.03f;  // per frame
    static constexpr float kSaleTickSeconds = 0.1f;
    static constexpr float kSaleTicksPerTank = 20.0f;  // a full tank sells in this many ticks
    static constexpr float kHeadsUpSeconds = 1.5f;
    static constexpr float kReenterSeconds = 3.0f;

    UpgradeManager() = default;
    UpgradeManager(const UpgradeManager& other) = default;

    // ---- fields, in declared order ----
    eng::Ref<eng::GameObject> sellButton;
    eng::Ref<eng::GameObject> collectorUpgradeButton;
    eng::Ref<eng::GameObject> tankUpgradeButton;
    eng::Ref<eng::GameObject> speedUpgradeButton;
    eng::Ref<eng::GameObject> strengthUpgradeButton;
    eng::Ref<eng::GameObject> exitButton;
    eng::Ref<eng::GameObject> headsUpDisplay;
    eng::Ref<eng::TextLabel> maxOilText;
    eng::Ref<eng::TextLabel> oilText;
    eng::Ref<eng::TextLabel> coinText;
    eng::Ref<eng::AudioSource> upgrade;
    eng::Ref<eng::AudioSource> upgrade_notEnough;
    eng::Ref<eng::AudioSource> click;
    eng::Ref<eng::AudioSource> coinSound;
    eng::Ref<eng::GameObject> boat;
    eng::Ref<eng::GameObject> collector;
    eng::Ref<eng::GameObject> tank;
    eng::Ref<eng::GameObject> solarPanel;
    eng::Ref<eng::GameObject> leftCatcher;
    eng::Ref<eng::GameObject> rightCatcher;
    eng::Ref<eng::GameObject> previewCollector;
    eng::Ref<eng::GameObject> previewTank;
    eng::Ref<eng::GameObject> previewPanel;
    eng::Ref<eng::Camera> pixelCamera;
    eng::Ref<eng::ParticleSystem> coinParticles;
    eng::Ref<BoatScript> boatScript;
    float collectorUpgradeCost = 0.0f;
    float tankUpgradeCost = 0.0f;
    float speedUpgradeCost = 0.0f;
    float collectorLevel = 0.0f;
    float tankLevel = 0.0f;
    float speedLevel = 0.0f;
    float collectorLevelCap = 0.0f;
    float tankLevelCap = 0.0f;
    float speedLevelCap = 0.0f;
    float coins = 0.0f;
    float oil = 0.0f;
    float maxOil = 0.0f;
    bool canEnter = false;
    bool paused = false;  // the shop is open
    float zoomTimer = 1.0f;
    float collectorUpgradeIncr = 0.75f;

    void Start() override;
    void Update() override;
    void Fields(eng::FieldVisitor& visitor) override;

    void enableButtons();
    void Exit();
    void SellOil() { DecreaseOilMethod(); }
    void DecreaseOilMethod();
    // One sale tick: a twentieth of a full tank goes from oil to coins; the ticks stop once the oil is gone.
    void DecreaseOil();
    void UpgradeCollector();
    void UpgradeTank();
    void UpgradeSpeed();
    void updateOilText();

    // A number in its default text form ("10", "22.5").
    static std::string NumberText(float value);
    // Rounded to a whole number, half to even.
    static std::string WholeText(float value);

protected:
    std::function<void()> FindMethod(std::string_view name) override;

private:
    void HeadsUp(const std::string& text);
    eng::Routine HeadsUpRoutine(std::string text);
    bool CanBuy(float cost, float level, float cap);
    void Bought();
    static void SetButtonText(eng::GameObject* button, const std::string& text);
    static void Play(const eng::Ref<eng::AudioSource>& source);
    static void Show(const eng::Ref<eng::GameObject>& object, bool shown);
    eng::RoutineHandle headsUp_;
};
