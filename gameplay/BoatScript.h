#pragma once
// The player's boat: a rigid body pushed along its forward axis and turned about its vertical axis every
// physics step from the "Thrust" and "Rotate" actions (one steering model for keyboard and gamepad, another
// for the on-screen touch controls). It also owns the visible oil tank (rises and grows with the fill, blinks
// when full), the engine, water, slurp and coin sounds, the oil progress of each area, the entry point
// through which collected oil reaches the tank, and the canDrive switch whose every write is announced.
// What the boat picks up by touching it (oil objects, barrels, area markers, hints) is handled in
// BoatPickups.cpp.

#include "engine/audio/AudioMixer.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Event.h"
#include "engine/core/Reflection.h"
#include "engine/core/Routine.h"
#include "engine/math/Color.h"
#include "gameplay/SaveProgress.h"

#include <functional>
#include <memory>
#include <string_view>
#include <vector>

namespace eng {
class Collider;
class Material;
class Rigidbody;
}  // namespace eng

class LevelManager;
class TutorialHints;

class BoatScript : public eng::Behaviour {
    ENG_COMPONENT(BoatScript)
public:
    BoatScript() = default;
    BoatScript(const BoatScript& other) = default;

    // The boat's sounds. middleSlurp (slurping loop), water, electricMotor, fullTank and coins are driven
    // here; bottle and animalUnlock by pickups; upgradeEnough / upgradeNotEnough by the stations.
    eng::Ref<eng::AudioSource> animalUnlock;
    eng::Ref<eng::AudioSource> startSlurp;
    eng::Ref<eng::AudioSource> middleSlurp;
    eng::Ref<eng::AudioSource> endSlurp;
    eng::Ref<eng::AudioSource> coins;
    eng::Ref<eng::AudioSource> water;
    eng::Ref<eng::AudioSource> bottle;
    eng::Ref<eng::AudioSource> fullTank;
    eng::Ref<eng::AudioSource> upgradeEnough;
    eng::Ref<eng::AudioSource> upgradeNotEnough;
    eng::Ref<eng::AudioSource> electricMotor;
    // Display slots (unused by the boat itself).
    eng::Ref<eng::GameObject> oilMeter;
    eng::Ref<eng::GameObject> progressBar;
    // Read by other components for volumes.
    std::shared_ptr<eng::AudioMixer> mainMixer;
    // Hint panels, particles, areas and the save game; all optional (absent ones are skipped).
    eng::Ref<TutorialHints> hintsManager;
    eng::Ref<eng::GameObject> particleManager;
    eng::Ref<LevelManager> levelManagerScript;
    eng::Ref<SaveProgress> saveManagerScript;
    // The tank's oil mesh (its renderer's material blinks), a station, the camera rig, the propeller.
    eng::Ref<eng::GameObject> tankOil;
    eng::Ref<eng::GameObject> upgradeStation;
    eng::Ref<eng::GameObject> cameraController;
    eng::Ref<eng::GameObject> propellor;
    // Animals freed so far.
    float barrels = 0.0f;
    // Current drive speed (negative = reverse); the forward force each physics step.
    float speed = 0.0f;
    // The boat is in the delivery zone.
    bool inDelivery = false;
    // Needed oil of the current area (set by the area markers); 165 from the first frame on.
    float currentNeeded = 0.0f;
    // Oil collected per area (area progress), one entry per area, sized by the scene.
    std::vector<float> testOilCollected;
    // Full-tank blinks per second, blinks per trigger, and the emission colour at a blink's peak.
    float blinkRate = 2.0f;
    int blinkCount = 3;
    eng::Color blinkColor = eng::Color(1.0f, 0.3f, 0.1f, 1.0f);
    // The boat took oil within the last second, or touches an oil object.
    bool inOil = false;
    // A collector is over oily grid cells this physics step (set by the cleaning pass).
    bool inGridOil = false;
    // The opening story's object; while it is active, oil objects taken are not recorded in the save game.
    eng::Ref<eng::GameObject> storyObject;
    // Coins are flying to the boat.
    bool coinParticlesPlaying = false;
    // Raised by every write of canDrive, before the value is stored.
    static inline eng::Event<> OnBoatCanNotDriveEvent;
    static inline eng::Event<> OnBoatCanDriveEvent;
    // Fade time setting (seconds).
    float fadeDuration = 0.5f;
    // Option: mirror the steering while reversing (saved as "backwardsMovement").
    bool reverseBackwards = false;

    // Shader property id of "_Emission", the blink's colour.
    static int Emission();

    // --- properties ---
    bool canDrive() const { return p_canDrive; }
    // Raises OnBoatCanDriveEvent (true) or OnBoatCanNotDriveEvent (false) on every write, even when the value
    // does not change, and only then stores it: handlers reading canDrive() still see the old value.
    void SetCanDrive(bool value);
    // Always true; a write logs "QM: Forcing HOLD propulsion" and stores true.
    bool holdPropulsion() const { return p_holdPropulsion; }
    void SetHoldPropulsion(bool value);
    // True while the tank is not full: UpgradeStation::oil < UpgradeStation::maxOil.
    bool CanSlurpOil() const;

    // --- oil ---
    // Adds oilValue * 0.25 to the tank; adds oilValue to the area's progress when oilID is an area index
    // (0 or more; an index past testOilCollected is warned about and credits no area); marks the boat as in
    // oil and schedules "ResetInOil" one second later (every call schedules its own); re-arms the full-tank
    // sound. The same as TakeOil followed by MarkInOil.
    void SlurpOil(int oilID, float oilValue);
    // The credit half of SlurpOil: the tank and the area's progress only.
    void TakeOil(int oilID, float oilValue);
    // The rest of SlurpOil: inOil, the "ResetInOil" one second later, the full-tank sound re-armed. The
    // cleaning pass takes many cells in one physics step and calls this once for all of them: every reset
    // it would otherwise schedule falls due at the same moment.
    void MarkInOil();
    // inOil = false.
    void ResetInOil();

    // --- timers ---
    // Brings the boat to rest over one second (DecreaseSpeedTimer(1)).
    void decreaseSpeed();
    // Lowers speed linearly from its value now to 0 over `duration` seconds of scaled game time, then sets 0.
    eng::Routine DecreaseSpeedTimer(float duration);
    // Fades the coins sound from startVolume to endVolume over `duration` seconds of scaled game time.
    eng::Routine FadeVolume(float startVolume, float endVolume, float duration);
    // Waits 2 s, then canDrive = true.
    eng::Routine CanDriveTimer();
    // testOilCollected[current area] = 100000, so the next delivery opens the current area's gate.
    void SkipCurrentLevel();

    // --- per physics step / per frame ---
    void Drive();
    void DriveOnMobile(float thrustValue, float rotateValue);
    void ApplyThrust(float thrustValue);
    void UpdateTankOil();
    void PlaySoundIfInOilAndTankFull();
    void FullTankBlink();
    void ManageCoinAudio();

    // --- contacts (BoatPickups.cpp) ---
    void OnTriggerEnter(eng::Collider& other) override;
    void OnTriggerExit(eng::Collider& other) override;
    // Records a collected waste object in the save game's collected list of the area whose waste array holds
    // it (the current area's first); an object found in no array is recorded as -1 under the current area.
    void AddToCollectedWasteArray(eng::GameObject* go);
    // Where a waste object sits in the save game's per-area waste arrays: the current area's array is
    // searched first, then the object's own area's (its oilID), then every other. Not found: {currentArea,
    // -1}.
    struct WastePosition {
        int area = 0;
        int index = -1;
    };
    static WastePosition LocateWaste(SaveProgress& saveManager, const eng::GameObject* go, int currentArea);

    // The area the boat is in (0-7), from the level manager; 0 without one.
    int CurrentArea() const;
    // The save store's "SkippedLevel" = 0 (achievements and the area jingle count again). Without a store
    // nothing happens; a failed write is logged.
    static void ClearSkippedLevel();

    void Start() override;
    void FixedUpdate() override;
    void Update() override;
    void Fields(eng::FieldVisitor& visitor) override;

    // Read-only views of private state for the state dump's readers and tests.
    float rotationSpeedLeft() const { return rotationSpeedA; }
    float rotationSpeedRight() const { return rotationSpeedD; }
    float touchRotationSpeed() const { return rotationSpeed; }
    bool isGoingBackwards() const { return goingBackwards; }
    int blinksLeft() const { return _blinksLeft; }
    const std::shared_ptr<eng::Material>& materialToBlink() const { return _materialToBlink; }

protected:
    std::function<void()> FindMethod(std::string_view name) override;

private:
    // The boat's first-frame work.
    void FetchTankMaterial();
    // Pickups by tag (BoatPickups.cpp).
    void PickUpOil(eng::Collider& other);
    void PickUpLandOil(eng::Collider& other);
    void OpenBarrel(eng::Collider& other);
    void HitPlastic();
    void EnterArea(int area);
    void CollectHint(eng::Collider& other, int hidePanel, int showPanel, bool cannonPrompt);
    // The boat has a trigger and a solid collider; both report the same pickup. Only the first contact of
    // a pickup counts, and leaving counts once the last contact ends.
    bool BeginContact(eng::Collider& other);
    bool EndContact(eng::Collider& other);
    void ForgetStaleContacts();

    eng::Ref<eng::Rigidbody> rigidbody;
    bool animalAchievementUnlocked = false;
    float acceleration = 7.5f;
    bool p_canDrive = true;
    int _blinksLeft = 0;
    float _blinkTimer = 0.0f;
    std::shared_ptr<eng::Material> _materialToBlink;
    bool canPlayFullTankSound = true;
    bool wasPlayingLastFrame = false;
    eng::RoutineHandle fadeCoroutine;
    float rotationSpeedA = 0.0f;
    float rotationSpeedD = 0.0f;
    bool goingBackwards = false;
    bool p_holdPropulsion = true;
    bool pressingA = false;
    bool pressingD = false;
    float maxRotationSpeed = 60.0f;
    float rotationSpeed = 0.0f;
    float rotationAccel = 120.0f;
    float rotationDecel = 120.0f;

    struct Contact {
        eng::Ref<eng::Collider> collider;
        int count = 0;
    };
    std::vector<Contact> contacts_;
};
