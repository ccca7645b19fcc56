/*
 * Runs the boat in two loops. The physics step refreshes the tank's oil mesh, arms the full-tank
 * blink, sets the water and motor volumes and, while driving is allowed, turns input into rotation
 * and force. The frame loop then plays the blink and moves the slurp and coin volumes, working
 * from fields such as inOil, _blinksLeft and coinParticlesPlaying. speed is a thrust level that
 * both the drive code and DecreaseSpeedTimer write, so driving has to be off before that ramp
 * starts. Start supplies the rigid body and the material copy, and the loops cope when either is
 * absent.
 */
#include "gameplay/BoatScript.h"

#include "common/EasingFunction.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/gfx/Material.h"
#include "engine/gfx/Shader.h"
#include "engine/gfx/scene/Renderer.h"
#include "engine/math/Mathf.h"
#include "engine/math/Quaternion.h"
#include "engine/physics/Rigidbody.h"
#include "gameplay/LevelManager.h"
#include "gameplay/CoinParticles.h"
#include "gameplay/UpgradeStation.h"
#include "input/InputManager.h"
#include "input/QMInputManager.h"
#include "services/Achievements.h"

#include <fmt/format.h>

#include <cmath>

namespace {

// Every animal of the world freed.
constexpr std::size_t kAllAnimals = 16;

// An unset source is skipped, so callers can set volumes without checking which sounds the scene
// has wired up.
void SetVolume(const eng::Ref<eng::AudioSource>& source, float volume) {
    if (eng::AudioSource* s = source.get()) s->SetVolume(volume);
}

}  // namespace

int BoatScript::Emission() {
    // The name is looked up on the first call and the id kept, because FullTankBlink needs it
    // every frame.
    static const int id = eng::Shader::PropertyToID("_Emission");
    return id;
}

// ---- properties ----

void BoatScript::SetCanDrive(bool value) {
    // Announced before storing, so listeners still read the old value.
    if (value) {
        OnBoatCanDriveEvent.Raise();
    } else {
        OnBoatCanNotDriveEvent.Raise();
    }
    p_canDrive = value;
}

void BoatScript::SetHoldPropulsion(bool /*value*/) {
    eng::Log::Info("QM: Forcing HOLD propulsion", gameObject());
    p_holdPropulsion = true;
}

bool BoatScript::CanSlurpOil() const {
    return UpgradeStation::oil < UpgradeStation::maxOil;
}

// ---- oil ----

void BoatScript::SlurpOil(int oilID, float oilValue) {
    TakeOil(oilID, oilValue);
    MarkInOil();
}

// The tank gains a quarter of the value while the area is credited in full: 8 collected adds 2 to
// the tank and 8 to the area. Nothing here caps the tank, so its fill can pass maxOil;
// UpdateTankOil clamps the ratio it displays. A negative oilID fills the tank and credits no area.
void BoatScript::TakeOil(int oilID, float oilValue) {
    UpgradeStation::oil += oilValue * 0.25f;
    if (oilID >= 0) {
        // The sign was checked above, so the cast cannot turn a negative id into a huge index. The
        // list is sized by the scene and may be shorter than the ids in use.
        if (static_cast<std::size_t>(oilID) < testOilCollected.size()) {
            testOilCollected[static_cast<std::size_t>(oilID)] += oilValue;
        } else {
            eng::Log::Warning(
                fmt::format("Oil of area {} collected, but the boat tracks {} areas; no area credited.",
                            oilID + 1, testOilCollected.size()),
                gameObject());
        }
    }
}

void BoatScript::MarkInOil() {
    inOil = true;
    Invoke("ResetInOil", 1.0f, [this] { ResetInOil(); });
    // Re-armed by each pickup, so PlaySoundIfInOilAndTankFull can sound once more per call rather
    // than once per step.
    canPlayFullTankSound = true;
}

void BoatScript::ResetInOil() {
    inOil = false;
}

// Maps method names to calls for code that holds only a string. The strings must match exactly,
// and an unknown name goes on to the base class. The returned functions capture this, so they must
// not be called after the component is gone.
std::function<void()> BoatScript::FindMethod(std::string_view name) {
    if (name == "ResetInOil") return [this] { ResetInOil(); };
    if (name == "decreaseSpeed") return [this] { decreaseSpeed(); };
    if (name == "SkipCurrentLevel") return [this] { SkipCurrentLevel(); };
    return Behaviour::FindMethod(name);
}

// ---- timers ----

void BoatScript::decreaseSpeed() {
    StartRoutine(DecreaseSpeedTimer(1.0f));
}

// A linear ramp: from a speed of 10 over 1 s, the value written after 0.25 s is 7.5. It overwrites
// speed on each wake-up, so a Drive still running would have its thrust changes discarded. A
// duration of zero or less skips the loop and stops the boat at once.
eng::Routine BoatScript::DecreaseSpeedTimer(float duration) {
    const float startSpeed = speed;
    // Elapsed game time is measured, not counted per wait: a wait of 0.01 s lasts at least a whole frame, so
    // counting would stretch the ramp with the frame time and keep overwriting the speed after control
    // returns.
    const double began = eng::Time::timeAsDouble();
    float elapsed = 0.0f;
    while (elapsed < duration) {
        speed = startSpeed * (1.0f - eng::Mathf::Clamp01(elapsed / duration));
        co_await eng::Seconds(0.01f);
        elapsed = static_cast<float>(eng::Time::timeAsDouble() - began);
    }
    // The loop ends on the first wake-up past the duration without writing again, so the last ramp
    // value can still be above zero.
    speed = 0.0f;
}

// Time is added before the volume is computed, so the first pass already moves away from
// startVolume. From 0 to 0.2 over 1 s, the volume is 0.1 at the halfway point. With a duration of
// zero or less the loop is skipped and endVolume is set directly.
eng::Routine BoatScript::FadeVolume(float startVolume, float endVolume, float duration) {
    float elapsed = 0.0f;
    while (elapsed < duration) {
        elapsed += eng::Time::deltaTime();
        const float t = duration > 0.0f ? eng::Mathf::Clamp01(elapsed / duration) : 1.0f;
        SetVolume(coins, startVolume + t * (endVolume - startVolume));
        co_await eng::NextFrame{};
    }
    SetVolume(coins, endVolume);
}

eng::Routine BoatScript::CanDriveTimer() {
    co_await eng::Seconds(2.0f);
    // Goes through the setter, not the field, so that listeners hear that driving is allowed
    // again.
    SetCanDrive(true);
}

void BoatScript::SkipCurrentLevel() {
    const int area = CurrentArea();
    // The area comes from the level manager and the list from the scene, so the index is checked
    // against both ends before the write.
    if (area < 0 || static_cast<std::size_t>(area) >= testOilCollected.size()) {
        eng::Log::Warning(
            fmt::format("Cannot skip area {}: the boat tracks {} areas.", area + 1, testOilCollected.size()),
            gameObject());
        return;
    }
    // Replaces the collected amount instead of adding to it, so skipping twice leaves the same
    // value.
    testOilCollected[static_cast<std::size_t>(area)] = 100000.0f;
}

int BoatScript::CurrentArea() const {
    return LevelManager::CurrentAreaOf(levelManagerScript.get());
}

void BoatScript::ClearSkippedLevel() {
    SavedValues* store = eng::Object::FindObjectOfType<SavedValues>();
    if (!store) return;
    // ManageCoinAudio calls this before it starts its fade and updates its flags. A store error
    // that escaped would cut that short, so runtime errors end here as a log entry; other
    // exception types still pass through.
    try {
        store->SetInt("SkippedLevel", 0);
    } catch (const std::runtime_error& error) {
        eng::Log::Error(fmt::format("The save store could not record the area change: {}", error.what()));
    }
}

// ---- first frame ----

void BoatScript::Start() {
    UpgradeStation::RebaseAtBoatStart();
    FetchTankMaterial();
    // Kept for the physics step. It may be null, which is why each use tests it and steering falls
    // back to the transform.
    rigidbody = GetComponent<eng::Rigidbody>();
    currentNeeded = 165.0f;
    // The time scale is engine-wide, so a slowed or stopped value set earlier would otherwise
    // carry over and stall the timers that run on scaled time.
    eng::Time::SetTimeScale(1.0f);
}

// Each early return leaves _materialToBlink null, and FullTankBlink then keeps counting blinks
// without drawing them.
void BoatScript::FetchTankMaterial() {
    eng::GameObject* tank = tankOil.get();
    if (!tank) return;
    auto* renderer = tank->GetComponent<eng::Renderer>();
    if (!renderer || !renderer->sharedMaterial()) return;
    // The blink writes into a material of this renderer alone, so other users of the shared one stay dark.
    _materialToBlink = std::make_shared<eng::Material>(*renderer->sharedMaterial());
    _materialToBlink->name = renderer->sharedMaterial()->name + " (Instance)";
    // The renderer and this component now share the copy, so a colour written through
    // _materialToBlink shows on the tank.
    renderer->sharedMaterials[0] = _materialToBlink;
}

// ---- physics step ----

void BoatScript::FixedUpdate() {
    ForgetStaleContacts();
    UpdateTankOil();
    PlaySoundIfInOilAndTankFull();
    // Measured from the body, so the water is heard while the boat drifts without thrust. At a
    // velocity of 17 the volume is 17 / 85 + 0.001 = 0.201.
    const float velocity = rigidbody ? rigidbody->velocity.magnitude() : 0.0f;
    SetVolume(water, velocity / 85.0f + 0.001f);
    // The motor follows the thrust level, not the real movement: 0.01 at rest and 1 / 20 + 0.001 =
    // 0.051 at maxSpeed, the same in reverse because of fabs.
    SetVolume(electricMotor,
              speed == 0.0f ? 0.01f : std::fabs(speed) / UpgradeStation::maxSpeed / 20.0f + 0.001f);
    // Only steering and thrust depend on the switch. While it is off no force is added, and speed
    // keeps its value unless something else, such as DecreaseSpeedTimer, changes it.
    if (canDrive()) Drive();
}

// Moves and stretches the mesh together with the fill. Half full gives a height of 0.5 * 0.86 +
// 0.8 = 1.23 and a y scale of 0.5 * 1.4 + 0.1 = 0.8. The offsets keep a thin layer visible in an
// empty tank that has capacity.
void BoatScript::UpdateTankOil() {
    eng::GameObject* tank = tankOil.get();
    if (!tank) return;
    eng::Transform* t = tank->transform();
    const float ratio = UpgradeStation::oil / UpgradeStation::maxOil;
    eng::Vector3 position = t->localPosition();
    eng::Vector3 scale = t->localScale();
    // Zero oil over zero capacity gives NaN, which would otherwise reach the transform. Oil over
    // zero capacity gives infinity instead, which the clamp below turns into a full tank.
    if (std::isnan(ratio)) {
        // An empty tank without capacity lies flat instead of failing.
        position.y = 0.0f;
        scale.y = 0.0f;
    } else {
        const float f = eng::Mathf::Clamp01(ratio);
        position.y = f * 0.86f + 0.8f;
        scale.y = f * 1.4f + 0.1f;
    }
    t->SetLocalPosition(position);
    t->SetLocalScale(scale);
}

// Needs oil contact of either kind, a full tank and no coins in flight. The blink count is
// refilled while this holds, so blinking goes on and then runs out after the boat leaves the oil.
void BoatScript::PlaySoundIfInOilAndTankFull() {
    if (!(inOil || inGridOil) || UpgradeStation::oil < UpgradeStation::maxOil || coinParticlesPlaying) return;
    // Restarted every step while the boat stays in oil with a full tank.
    _blinksLeft = blinkCount;
    if (canPlayFullTankSound) {
        eng::Log::Info("PLAY TANK FULL SOUND ONCE?", gameObject());
        if (eng::AudioSource* s = fullTank.get()) s->Play();
        canPlayFullTankSound = false;
    }
}

// Steering for keyboard and gamepad, with a separate turn rate for each side, so one can still
// decay while the other builds up. With touch controls active the step is handed to DriveOnMobile,
// and the two models never run in the same step.
void BoatScript::Drive() {
    float thrust = 0.0f;
    float rotate = 0.0f;
    // Without input actions both values stay zero, so the boat coasts and its turn rates decay.
    if (InputActions* actions = InputManager::inputActions) {
        thrust = actions->Player().Thrust().ReadValue<float>();
        rotate = actions->Player().Rotate().ReadValue<float>();
    }
    const auto* qm = Quillmarch::Input::QMInputManager::Instance();
    if (qm && qm->HasMobileTouchControlsActive()) {
        DriveOnMobile(thrust, rotate);
        return;
    }
    pressingA = rotate < 0.0f;
    pressingD = rotate > 0.0f;
    // The turn rates grow per step, not per second, and decay by 4 % per step once released.
    if (rotate < 0.0f) {
        // A full press adds 0.55 per step until the rate is no longer below 60: 109 steps reach
        // 59.95 and the 110th ends at 60.5. A half press stops the growth at about 30.
        if (rotationSpeedA < -rotate * 60.0f) rotationSpeedA += 0.55f;
    } else {
        rotationSpeedA *= 0.96f;
    }
    // Multiplying by 0.96 never reaches zero by itself, so the tail is cut off here. From 60 that
    // takes 157 steps.
    if (rotationSpeedA <= 0.1f) rotationSpeedA = 0.0f;
    if (rotate > 0.0f) {
        if (rotationSpeedD < rotate * 60.0f) rotationSpeedD += 0.55f;
    } else {
        rotationSpeedD *= 0.96f;
    }
    if (rotationSpeedD <= 0.1f) rotationSpeedD = 0.0f;

    float left = -rotationSpeedA;
    float right = rotationSpeedD;
    // goingBackwards still holds the previous step's thrust direction here, because ApplyThrust
    // updates it further down.
    if (goingBackwards && reverseBackwards) {
        left = rotationSpeedA;
        right = -rotationSpeedD;
    }
    const float dt = eng::Time::fixedDeltaTime();
    for (float turn : {left, right}) {
        if (turn == 0.0f) continue;
        if (eng::Rigidbody* body = rigidbody.get()) {
            // The step's turn is multiplied on the right, so it is about the boat's own vertical
            // axis even when the hull is tilted. A rate of 60 in a 0.02 s step turns it by 1.2
            // degrees.
            body->MoveRotation(body->rotation() * eng::Quaternion::Euler(0.0f, turn * dt, 0.0f));
        } else {
            transform()->SetRotation(transform()->rotation() * eng::Quaternion::Euler(0.0f, turn * dt, 0.0f));
        }
    }
    // Must precede the propeller and the force, which both use the speed it updates.
    ApplyThrust(thrust);
    if (eng::GameObject* prop = propellor.get())
        prop->transform()->Rotate(0.0f, 0.0f, speed, eng::Space::Self);
    if (eng::Rigidbody* body = rigidbody.get()) body->AddForce(transform()->forward() * speed);
}

// Touch steering uses one signed rate that moves towards a target, not two that build up and
// decay. With maxRotationSpeed 60 a half deflection aims at 30, and at 120 per second that takes
// 0.25 s from rest. Mirroring uses this step's thrust, so it takes effect at once.
void BoatScript::DriveOnMobile(float thrustValue, float rotateValue) {
    goingBackwards = thrustValue < 0.0f;
    float target = maxRotationSpeed * rotateValue;
    if (thrustValue < 0.0f && reverseBackwards) target = -target;
    // Chosen by the target, not the current rate: swinging from full left to full right uses
    // rotationAccel throughout, and rotationDecel applies once the stick is near its centre.
    const float rate = std::fabs(target) > 0.01f ? rotationAccel : rotationDecel;
    const float dt = eng::Time::fixedDeltaTime();
    rotationSpeed = eng::Mathf::MoveTowards(rotationSpeed, target, rate * dt);
    if (std::fabs(rotationSpeed) < 0.1f) rotationSpeed = 0.0f;
    if (rotationSpeed != 0.0f) {
        const eng::Quaternion turn = eng::Quaternion::Euler(0.0f, rotationSpeed * dt, 0.0f);
        if (eng::Rigidbody* body = rigidbody.get()) {
            body->MoveRotation(body->rotation() * turn);
        } else {
            transform()->SetRotation(transform()->rotation() * turn);
        }
    }
    ApplyThrust(thrustValue);
    if (eng::GameObject* prop = propellor.get())
        prop->transform()->Rotate(0.0f, 0.0f, speed, eng::Space::Self);
    if (eng::Rigidbody* body = rigidbody.get()) body->AddForce(transform()->forward() * speed);
}

// The stick sets a ceiling as well as a direction: with maxSpeed 20 and half thrust, speed climbs
// by acceleration * dt per step until it reaches 10, overshooting by less than one step. Opposite
// thrust takes speed down through zero at the same rate. A speed already beyond the ceiling is
// left as it is.
void BoatScript::ApplyThrust(float thrustValue) {
    const float dt = eng::Time::fixedDeltaTime();
    const float a = acceleration;
    const float maxSpeed = UpgradeStation::maxSpeed;
    goingBackwards = thrustValue < 0.0f;
    if (thrustValue > 0.0f && speed < maxSpeed * thrustValue) speed += a * dt;
    if (thrustValue < 0.0f && speed > maxSpeed * thrustValue) speed -= a * dt;
    if (eng::Mathf::Approximately(thrustValue, 0.0f)) {
        // Coasting: each step brings the speed 5.5 per second nearer to rest. A step that would carry it
        // past zero stops at zero; otherwise a speed just under one step's change would swing across zero
        // and back every step and the boat would never come to rest.
        const float coast = (a - 2.0f) * dt;
        // acceleration has to stay above 2. At 2 coasting takes nothing off, and below 2 coast is
        // negative and the released boat would gain speed.
        if (speed > 0.0f) speed = eng::Mathf::Max(speed - coast, 0.0f);
        if (speed < 0.0f) speed = eng::Mathf::Min(speed + coast, 0.0f);
        if (speed > 0.0f && speed < 0.05f) speed = 0.0f;
    }
}

// ---- every frame ----

void BoatScript::Update() {
    FullTankBlink();

    // The slurping loop fades out away from oil and in while taking oil with room in the tank.
    if (eng::AudioSource* slurp = middleSlurp.get()) {
        const float dt = eng::Time::deltaTime();
        // Fading out at 0.15 per second takes a second from the 0.15 ceiling, while fading in at
        // 0.3 takes half a second. A full tank stops the rise but does not lower the volume while
        // the boat is in oil.
        if (!inOil && slurp->volume() > 0.0f) slurp->SetVolume(slurp->volume() - 0.15f * dt);
        if (inOil && slurp->volume() < 0.15f && CanSlurpOil()) slurp->SetVolume(slurp->volume() + 0.3f * dt);
    }

    ManageCoinAudio();

    // The flag latches after the unlock, so neither the count nor the achievement call is repeated
    // each frame.
    if (!animalAchievementUnlocked) {
        if (SaveProgress* save = saveManagerScript.get()) {
            if (save->AnimalsRecorded() == kAllAnimals) {
                Achievements::UnlockAchievement("CollectedAllAnimals");
                animalAchievementUnlocked = true;
            }
        }
    }
}

// Plays one blink per unit of _blinkTimer. The phase is a triangle, 0 to 1 to 0, which the easing
// then sharpens: t = 0.25 and t = 0.75 both give 0.5. At blinkRate 2 three blinks last 1.5 s. With
// none left, black emission is written every frame, which also clears the last blink's remaining
// glow.
void BoatScript::FullTankBlink() {
    if (_blinksLeft <= 0) {
        if (_materialToBlink) _materialToBlink->SetColor(Emission(), eng::Color(0.0f, 0.0f, 0.0f, 1.0f));
        return;
    }
    float t = _blinkTimer;
    // One blink rises and falls over its length.
    const float phase = t < 0.5f ? 2.0f * t : 1.0f - 2.0f * (t - 0.5f);
    const float k = eng::Mathf::Clamp01(EasingFunction::EaseInOutQuint(0.0f, 1.0f, phase));
    t += eng::Time::deltaTime() * blinkRate;
    // Whole units are finished blinks and the fraction carries over, so a long frame loses no
    // time: t = 2.3 uses up two blinks and continues at 0.3.
    const float whole = std::floor(t);
    _blinksLeft -= static_cast<int>(whole);
    _blinkTimer = _blinksLeft <= 0 ? 0.0f : t - whole;
    if (_materialToBlink) {
        _materialToBlink->SetColor(Emission(),
                                   eng::Color(blinkColor.r * k, blinkColor.g * k, blinkColor.b * k,
                                              1.0f + (blinkColor.a - 1.0f) * k));
    }
}

// Turns a per-frame request into start and stop edges by comparing it with the previous frame. The
// request is cleared at the end, so whoever wants the sound must raise it again before each
// Update; one frame without it starts the fade-out. coinParticlesPlaying changes on the same edges
// and holds back the full-tank blink and sound.
void BoatScript::ManageCoinAudio() {
    const bool requested = CoinParticles::coinAudioRequested;
    if (requested && !wasPlayingLastFrame) {
        if (CurrentArea() == 0) ClearSkippedLevel();
        // Starting from the present volume avoids a jump when coins return before the previous
        // fade-out has brought the sound to zero.
        const float from = coins ? coins->volume() : 0.0f;
        fadeCoroutine = StartRoutine(FadeVolume(from, 0.2f, 1.0f));
        coinParticlesPlaying = true;
    } else if (!requested && wasPlayingLastFrame) {
        const float from = coins ? coins->volume() : 0.0f;
        fadeCoroutine = StartRoutine(FadeVolume(from, 0.0f, 1.0f));
        coinParticlesPlaying = false;
    }
    wasPlayingLastFrame = requested;
    CoinParticles::coinAudioRequested = false;
}

// ---- fields ----

void BoatScript::Fields(eng::FieldVisitor& v) {
    // Each string is the name the visitor sees, so renaming one changes the key even if the member
    // stays the same. The fade handle and the contact list are runtime state and are not visited.
    v.Field("rigidbody", rigidbody);
    v.Field("animalAchievementUnlocked", animalAchievementUnlocked);
    v.Field("animalUnlock", animalUnlock);
    v.Field("startSlurp", startSlurp);
    v.Field("middleSlurp", middleSlurp);
    v.Field("endSlurp", endSlurp);
    v.Field("coins", coins);
    v.Field("water", water);
    v.Field("bottle", bottle);
    v.Field("fullTank", fullTank);
    v.Field("upgradeEnough", upgradeEnough);
    v.Field("upgradeNotEnough", upgradeNotEnough);
    v.Field("electricMotor", electricMotor);
    v.Field("oilMeter", oilMeter);
    v.Field("progressBar", progressBar);
    v.Field("mainMixer", mainMixer);
    v.Field("hintsManager", hintsManager);
    v.Field("particleManager", particleManager);
    v.Field("levelManagerScript", levelManagerScript);
    v.Field("saveManagerScript", saveManagerScript);
    v.Field("tankOil", tankOil);
    v.Field("upgradeStation", upgradeStation);
    v.Field("cameraController", cameraController);
    v.Field("propellor", propellor);
    v.Field("barrels", barrels);
    v.Field("acceleration", acceleration);
    v.Field("speed", speed);
    v.Field("p_canDrive", p_canDrive);
    v.Field("inDelivery", inDelivery);
    v.Field("currentNeeded", currentNeeded);
    v.Field("testOilCollected", testOilCollected);
    v.Field("blinkRate", blinkRate);
    v.Field("blinkCount", blinkCount);
    v.Field("blinkColor", blinkColor);
    v.Field("_blinksLeft", _blinksLeft);
    v.Field("_blinkTimer", _blinkTimer);
    v.Field("_materialToBlink", _materialToBlink);
    v.Field("inOil", inOil);
    v.Field("inGridOil", inGridOil);
    v.Field("canPlayFullTankSound", canPlayFullTankSound);
    v.Field("wasPlayingLastFrame", wasPlayingLastFrame);
    v.Field("storyObject", storyObject);
    v.Field("coinParticlesPlaying", coinParticlesPlaying);
    v.Field("fadeDuration", fadeDuration);
    v.Field("rotationSpeedA", rotationSpeedA);
    v.Field("rotationSpeedD", rotationSpeedD);
    v.Field("reverseBackwards", reverseBackwards);
    v.Field("goingBackwards", goingBackwards);
    v.Field("p_holdPropulsion", p_holdPropulsion);
    v.Field("pressingA", pressingA);
    v.Field("pressingD", pressingD);
    v.Field("maxRotationSpeed", maxRotationSpeed);
    v.Field("rotationSpeed", rotationSpeed);
    v.Field("rotationAccel", rotationAccel);
    v.Field("rotationDecel", rotationDecel);
}
