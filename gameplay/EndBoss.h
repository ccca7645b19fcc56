#pragma once
// The last area's boss, a leaking tanker. A qualifying delivery in area 7 starts its intro: the camera flies
// to the tanker, the last gate lets it in, and it sails an entry path and then circles. Water balls push it
// down; once low enough it sinks by itself, its spill rises, and the boss is defeated (achievement, end-boss
// event, the last gate sinks for good with a camera shot). It also runs the credits' entry and way back,
// both through 100-step fades of the volume's colour filter.
//
// The component sits on the tanker's own object (the one that sinks); the path riders sit on its parent, so
// the paths carry it over the water while its height is its own.

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/core/Reflection.h"
#include "engine/core/Routine.h"
#include "engine/math/Color.h"
#include "engine/math/Vector3.h"

#include <array>
#include <functional>
#include <string_view>

namespace eng {
class AudioSource;
class GameObject;
class PathFollower;
class Volume;
}  // namespace eng
class BoatScript;
class CameraController;
class LevelManager;
class TutorialHints;

class EndBoss : public eng::Behaviour {
    ENG_COMPONENT(EndBoss)
public:
    // Heights of the tanker's own object.
    static constexpr float kHitFloor = 3.25f;       // hits push it down only above this
    static constexpr float kSinkingBelow = 3.0f;    // below this it counts as sinking
    static constexpr float kHitRate = 0.05f;        // units per second of frame time, per hit
    static constexpr float kSelfSinkRate = 0.7f;    // units per second
    static constexpr float kSpillTop = -0.71f;      // the spill rises until it is here
    static constexpr float kSpillRiseRate = 5.0f;   // units per second
    static constexpr float kBubbleSeconds = 10.0f;  // bubbles after the tanker is down
    static constexpr int kBossHint = 5;
    static constexpr int kFadeSteps = 100;

    EndBoss() = default;
    EndBoss(const EndBoss& other) = default;

    // ---- fields, in declared order ----
    // Its profile carries the colour filter the fades drive.
    eng::Ref<eng::Volume> volume;
    // The speech-bubble object ("zzz" and exclamation).
    eng::Ref<eng::GameObject> expressionsManager;
    eng::Ref<eng::PathFollower> entryPath;
    eng::Ref<eng::PathFollower> circlePath;
    eng::Ref<LevelManager> levelManager;
    eng::Ref<CameraController> cameraController;
    eng::Ref<BoatScript> boatScript;
    float movementSpeed = 1.0f;            // seconds of the current camera phase
    eng::Vector3 endPosition;              // the camera mount's spot for the boss shots
    eng::Ref<eng::GameObject> tankerShip;  // its first five children are the smoke plumes
    eng::Ref<eng::GameObject> endBossSpill;
    eng::Ref<eng::GameObject> endBossTankOil;
    eng::Ref<eng::GameObject> bubbleParticles;
    bool activated = false;
    bool unlockedBarrier = false;
    bool startedSinking = false;
    bool bubblesStopped = false;
    eng::Ref<eng::GameObject> credits;
    eng::Ref<TutorialHints> hintsManager;
    eng::Ref<eng::AudioSource> engineSound;
    eng::Ref<eng::GameObject> hints;
    eng::Ref<eng::GameObject> upgradeHints;
    eng::Ref<eng::GameObject> uiKeys;
    std::array<eng::Ref<eng::GameObject>, 5> smokes;
    eng::Ref<eng::GameObject> skipCreditsText;
    eng::Ref<eng::GameObject> skipCreditsForTouch;

    // ---- callbacks ----
    void Start() override;
    void Update() override;
    void Fields(eng::FieldVisitor& visitor) override;

    // ---- what others call ----
    // Starts the intro unless it has started.
    void StartEndBossCoroutine();
    // One water-ball hit.
    void fillUpWaterAndSink();
    // Starts the credits' entry on this boss (the menus pass false, the end dock true).
    void GoToCredits(bool fromEndBoss);

    // ---- sequences ----
    eng::Routine ActivateEndboss();
    eng::Routine UnlockBarrierEnd();
    eng::Routine GoToCreditsTimer(bool fromEndBoss);
    // The way back from the credits to free driving; the credits start it on themselves.
    eng::Routine GoToMainMenuTimer();

    // Times the defeat sequence has been started (once per boss; read by tests and the state dump).
    int defeatStarts() const { return defeatStarts_; }

protected:
    std::function<eng::Routine()> FindRoutine(std::string_view name) override;

private:
    // One sinking step of the per-frame rule, on the tanker's height.
    void SinkStep(float deltaTime);
    eng::Routine BubbleTimer();
    // Camera phases on the rig's mount towards endPosition (approach) or holding it (hold).
    eng::Routine Approach(float duration, bool leaveWhenThere);
    eng::Routine Hold(float duration);
    // Waits whole frames until their summed frame time reaches `stepSeconds` (the excess is dropped).
    eng::Routine StepWait(float stepSeconds) const;
    // Adds `delta` to the filter's red, green and blue at each of the 100 steps over `duration`; with
    // `hideTouchControls` the on-screen controls are hidden at every step while touch controls are active.
    eng::Routine FilterFade(float duration, float delta, bool hideTouchControls);
    void StepFilter(float delta);
    void SetFilter(const eng::Color& color);
    eng::GameObject* Gate() const;
    eng::GameObject* ArrowManager() const;
    static bool TouchControlsActive();
    void SetHudShown(bool shown);

    int defeatStarts_ = 0;
    eng::Color filter_{1.0f, 1.0f, 1.0f, 1.0f};
};
