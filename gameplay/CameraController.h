#pragma once
// The game scene's camera rig. It owns one moving transform, the mount, which carries the game camera: every
// frame the mount glides after the boat; on demand the rig flies to a gate that is opening (the area-unlock
// shot) or makes the long end-screen flight. Scripted moves elsewhere take the mount by setting isMoving;
// placing the boat at once sets isTeleporting so the next follow step jumps.

#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/core/Reflection.h"
#include "engine/core/Routine.h"
#include "engine/math/Vector3.h"

#include <memory>
#include <string_view>

namespace eng {
class AudioMixer;
class AudioSource;
class Transform;
}  // namespace eng
namespace vantrel {
class VantrelAdditionalCameraData;
}
class SaveProgress;

class CameraController : public eng::Behaviour {
    ENG_COMPONENT(CameraController)
public:
    // Where the end-screen flight ends, and how the unlock shot is timed (seconds).
    static constexpr eng::Vector3 kEndScreenTarget{-449.6f, 10.3f, 188.3f};
    static constexpr float kApproachSeconds = 3.0f;
    static constexpr float kHoldSeconds = 2.0f;
    static constexpr float kGateOpenDelay = 0.25f;
    static constexpr float kArriveDistance = 0.01f;

    CameraController() = default;
    CameraController(const CameraController& other) = default;

    // ---- fields, in declared order ----
    eng::Ref<SaveProgress> saveManager;
    // The boat that the mount follows.
    eng::Ref<eng::Transform> boat;
    // The rig's moving transform, carrying the game camera.
    eng::Ref<eng::Transform> mount;
    // Holds the LevelManager.
    eng::Ref<eng::GameObject> levelManager;
    // Holds the way-point arrow's ArrowRotation.
    eng::Ref<eng::GameObject> arrowManager;
    eng::Ref<eng::GameObject> uiKeys;
    eng::Ref<eng::GameObject> upgradeHints;
    eng::Ref<eng::GameObject> tutorialHints;
    eng::Ref<eng::AudioSource> levelUnlockSound;
    // Read for "MusicVolume" (dB).
    std::shared_ptr<eng::AudioMixer> mainMixer;
    // The game camera's pixel-art data; found at start on the first child of this object's parent.
    eng::Ref<vantrel::VantrelAdditionalCameraData> vantrelAdditionalCameraData;
    // The menu object "MenuUIGroup", found at start.
    eng::Ref<eng::GameObject> uiManager;
    // A scripted move owns the mount; the follow does nothing.
    bool isMoving = false;
    // Duration of the unlock shot's current phase, seconds.
    float movementSpeed = 1.0f;
    // Follow smoothing time, seconds.
    float smoothTime = 0.5f;
    eng::Vector3 mountPositionVelocity = eng::Vector3::zero();
    // Mount rotation at the start and the end of the end-screen flight, degrees.
    eng::Vector3 eulerStartRotation;
    eng::Vector3 eulerEndRotation;
    // Duration of the end-screen flight, seconds.
    float movementSpeedEndScreenTrans = 15.5f;
    // The next follow step places the mount at once.
    bool isTeleporting = true;
    // Follow from (+0.4, 10, -16.5) off the boat; otherwise at the boat, height 0.
    bool targetOffset = true;
    // Where the end-screen flight ends. The scene sets it to a far view over its own world; the default is
    // the classic far point.
    eng::Vector3 endScreenTarget = kEndScreenTarget;

    void Start() override;
    void Update() override;
    void Fields(eng::FieldVisitor& visitor) override;

    // The area-unlock shot towards endPosition (startPosition is not used). The caller starts it on the rig.
    eng::Routine ShowUnlockTimer(eng::Vector3 startPosition, eng::Vector3 endPosition);
    // Starts ShowUnlockTimer on the rig itself.
    void ShowUnlock(eng::Vector3 startPosition, eng::Vector3 endPosition);
    // Starts the end-screen flight on the rig.
    void EndScreenTransition();
    eng::Routine EndScreenTransitionTimer();

    // One follow step (what Update does): the point the mount heads for, then the jump or the glide.
    eng::Vector3 FollowTarget() const;
    void Follow(float deltaTime);

protected:
    std::function<void()> FindMethod(std::string_view name) override;
    std::function<eng::Routine()> FindRoutine(std::string_view name) override;

private:
    void SetBoatCanDrive(bool value);
    static void SetScale(eng::GameObject* go, const eng::Vector3& scale);
};
