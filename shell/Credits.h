#pragma once
// The credits roll: an inactive scene object that the end boss's credits entry switches on behind a black
// fade. While it is on, the credits picture scrolls, a strip of land and water pieces slides by in an endless
// loop seen from straight above, and the game camera draws with larger pixels through the UI camera output.
// After 180 s of game time, or when the player presses Upgrade once the skip prompt shows, it starts the end
// boss's way back to free driving, which also puts the camera back (resetCamera).

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/core/Reflection.h"
#include "engine/core/Routine.h"
#include "gameplay/CreditsRoll.h"

#include <array>
#include <memory>
#include <vector>

namespace eng {
class Material;
}
namespace vantrel {
class VantrelAdditionalCameraData;
class VantrelUICameraOutput;
}  // namespace vantrel
class EndBoss;
class UIManager;

class Credits : public eng::Behaviour, public CreditsRoll {
    ENG_COMPONENT(Credits)
public:
    static constexpr float kRollSeconds = 180.0f;  // game time
    static constexpr float kPictureStartY = -259.7f;
    static constexpr float kWrapAbove = 250.0f;  // a piece past this z ...
    static constexpr float kWrapTo = 200.0f;     // ... jumps back to this z

    Credits() = default;
    Credits(const Credits& other) = default;

    // ---- fields, in declared order ----
    // The camera mount; its second child carries the rig's CameraController.
    eng::Ref<eng::GameObject> cameraMount;
    std::vector<eng::Ref<eng::GameObject>> lands;
    std::array<eng::Ref<eng::GameObject>, 3> waters;
    eng::Ref<vantrel::VantrelAdditionalCameraData> vantrelCamera;
    eng::Ref<eng::GameObject> creditsPNG;
    float worldSpeed = 2.0f;     // units per second
    float creditsSpeed = 20.0f;  // units per second
    eng::Ref<UIManager> uIManager;
    eng::Ref<EndBoss> endBossScript;
    std::shared_ptr<eng::Material> terrainGrassCredits;
    std::shared_ptr<eng::Material> terrainSandCredits;
    eng::Ref<vantrel::VantrelUICameraOutput> cameraOutput;
    float materialPatternSpeed = 1.0f;
    // The game camera's pixels per unit under the roll and in play (resetCamera puts the second back). A
    // world whose camera is authored at another pixel size sets both to match it.
    int creditsPixelsPerUnit = 16;
    int playPixelsPerUnit = 24;

    void OnEnable() override;
    void OnDisable() override;
    void Update() override;
    void Fields(eng::FieldVisitor& visitor) override;

    // The 180 s roll, then the way back.
    eng::Routine Timer();
    // Times this roll has started the way back (read by tests and the state dump).
    int wayBackStarts() const { return wayBackStarts_; }

    // ---- CreditsRoll ----
    void resetCamera() override;
    eng::Color CreditsPictureColor() const override;
    void SetCreditsPictureColor(const eng::Color& color) override;

protected:
    std::function<eng::Routine()> FindRoutine(std::string_view name) override;

private:
    void StartWayBack();
    static bool TouchControlsActive();

    eng::RoutineHandle timer_;
    int wayBackStarts_ = 0;
};
