/*
 * Switching the component on sets up picture, camera, output and tooltips, and starts a timed
 * routine whose handle is kept in `timer_`. From then on Update moves the picture and the scenery
 * each frame. Two paths lead to StartWayBack: the timer running out, or a skip press, which first
 * stops the timer so that it cannot start the way back as well. The way back itself is the end
 * boss's routine. resetCamera undoes the camera and tooltip setup, while OnDisable deals only with
 * the touch controls.
 */
#include "shell/Credits.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/gfx/Material.h"
#include "engine/gfx/Shader.h"
#include "engine/text/TextMesh3D.h"
#include "engine/ui/Graphic.h"
#include "gameplay/CameraController.h"
#include "gameplay/EndBoss.h"
#include "input/InputActions.h"
#include "input/InputManager.h"
#include "input/QMInputManager.h"
#include "render/pipeline/VantrelAdditionalCameraData.h"
#include "render/pipeline/VantrelUICameraOutput.h"
#include "shell/GlobalManager.h"
#include "shell/UIManager.h"

namespace {

const int kShadePatternOffset = eng::Shader::PropertyToID("_ShadePatternOffset");

bool Shown(const eng::Ref<eng::GameObject>& go) {
    return go && go->activeSelf();
}

// Moves a piece of the strip on by `distance` along z; past the wrap line it jumps back at once.
void Slide(eng::GameObject* piece, float distance) {
    if (!piece) return;
    eng::Vector3 p = piece->transform()->position();
    p.z += distance;
    // The landing point is fixed, whatever the overshoot: a piece at 249.99 moved by 0.03 reaches
    // 250.02 and is put at 200. Exactly 250 does not wrap yet.
    if (p.z > Credits::kWrapAbove) p.z = Credits::kWrapTo;
    piece->transform()->SetPosition(p);
}

}  // namespace

// ---- lifecycle ----

void Credits::OnEnable() {
    // 1. No on-screen controls over the roll.
    if (TouchControlsActive())
        if (auto* overlay = Quillmarch::Input::OverlayControlManager::Current()) overlay->DisableAndHide();

    // 2. The picture starts below the view again.
    if (eng::GameObject* picture = creditsPNG.get()) {
        eng::Vector3 local = picture->transform()->localPosition();
        local.y = kPictureStartY;
        picture->transform()->SetLocalPosition(local);
        eng::Log::Info("uhh creditsPNG position reset??", gameObject());
    }

    // 3. The camera looks straight down on the strip.
    if (eng::GameObject* mount = cameraMount.get()) {
        mount->transform()->SetEulerAngles({90.0f, 0.0f, 0.0f});
        mount->transform()->SetPosition({-633.0f, 17.0f, 220.0f});
    }

    // 4. The camera's picture through the UI output.
    if (vantrel::VantrelUICameraOutput* output = cameraOutput.get()) {
        output->gameObject()->SetActive(true);
        output->setRenderZoomToSyncPixelRatio = true;
    }

    // 5. Larger pixels.
    if (vantrel::VantrelAdditionalCameraData* data = vantrelCamera.get()) {
        data->imageZoom = 2.0f;
        data->pixelsPerUnit = creditsPixelsPerUnit;
    }

    // 6. The rig stops following the boat.
    if (eng::GameObject* mount = cameraMount.get()) {
        eng::Transform* t = mount->transform();
        if (t->childCount() > 1)
            if (auto* rig = t->GetChild(1)->gameObject()->GetComponent<CameraController>())
                rig->isMoving = true;
    }

    // 7. No tooltips; the roll's clock starts.
    if (UIManager* ui = uIManager.get()) ui->disableAllTooltips();
    // The handle is kept so that a skip in Update can stop this very routine.
    timer_ = StartRoutine(Timer());
}

// The touch state is asked for again here rather than remembered from OnEnable, and the overlay is
// reached through the global manager. When either manager or the overlay is null, nothing is
// shown.
void Credits::OnDisable() {
    const auto* qm = Quillmarch::Input::QMInputManager::Instance();
    const Quillmarch::GlobalManager* coordinator = Quillmarch::GlobalManager::Instance();
    if (qm && qm->HasMobileTouchControlsActive() && coordinator && coordinator->OverlayControlManager())
        coordinator->OverlayControlManager()->EnableAndShow();
}

void Credits::Update() {
    const float dt = eng::Time::deltaTime();

    // 1. Skip, once a prompt shows. The roll's clock stops with it: the way back runs once.
    EndBoss* boss = endBossScript.get();
    // The press counts only in the frame it happens and only while one of the boss's two prompts
    // is active, so Upgrade does nothing here before that. A null boss or missing input actions
    // also rules the skip out.
    if (InputManager::inputActions && InputManager::inputActions->Player().Upgrade().WasPressedThisFrame() &&
        boss && (Shown(boss->skipCreditsText) || Shown(boss->skipCreditsForTouch))) {
        StopRoutine(timer_);
        StartWayBack();
        if (eng::GameObject* text = boss->skipCreditsText.get()) text->SetActive(false);
        if (eng::GameObject* touch = boss->skipCreditsForTouch.get()) touch->SetActive(false);
    }

    // 2. The picture scrolls.
    if (eng::GameObject* picture = creditsPNG.get()) {
        eng::Vector3 p = picture->transform()->position();
        p.z += creditsSpeed * dt;
        picture->transform()->SetPosition(p);
    }

    // 3. The land, then the water, slide and wrap.
    for (const eng::Ref<eng::GameObject>& land : lands) Slide(land.get(), worldSpeed * dt);
    for (const eng::Ref<eng::GameObject>& water : waters) Slide(water.get(), worldSpeed * dt);

    // 4. The terrain's shade pattern drifts with game time.
    const eng::Vector4 offset{0.0f, 0.0f, -materialPatternSpeed * eng::Time::time(), 0.0f};
    // The offset is worked out from total time, not added up per frame, so it needs no stored
    // state: at speed 1 and time 30 its z is -30.
    if (terrainGrassCredits) terrainGrassCredits->SetVector(kShadePatternOffset, offset);
    if (terrainSandCredits) terrainSandCredits->SetVector(kShadePatternOffset, offset);
}

eng::Routine Credits::Timer() {
    co_await eng::Seconds(kRollSeconds);
    eng::Log::Info("GoToMainMenuTimer() from Timer()", gameObject());
    StartWayBack();
}

// Both the timer and the skip end here. The routine belongs to the boss but is started through
// this component, and the counter rises only when there is a boss to run it.
void Credits::StartWayBack() {
    EndBoss* boss = endBossScript.get();
    if (!boss) {
        eng::Log::Warning("-- Credits: no end boss to run the way back", gameObject());
        return;
    }
    ++wayBackStarts_;
    StartRoutine(boss->GoToMainMenuTimer());
}

// Gives back a factory, so each call of it makes a new Timer routine. It captures `this` and must
// not be called once the component is gone. Other names go to the base class.
std::function<eng::Routine()> Credits::FindRoutine(std::string_view name) {
    if (name == "Timer") return [this] { return Timer(); };
    return Behaviour::FindRoutine(name);
}

// ---- CreditsRoll ----

void Credits::resetCamera() {
    // Undoes OnEnable's output, zoom, pixel size and tooltip changes and tilts the mount from 90
    // to 30 degrees. The mount's position is not set here.
    if (vantrel::VantrelUICameraOutput* output = cameraOutput.get()) {
        output->gameObject()->SetActive(false);
        output->setRenderZoomToSyncPixelRatio = false;
    }
    if (vantrel::VantrelAdditionalCameraData* data = vantrelCamera.get()) {
        data->imageZoom = 1.0f;
        data->pixelsPerUnit = playPixelsPerUnit;
    }
    if (eng::GameObject* mount = cameraMount.get()) mount->transform()->SetEulerAngles({30.0f, 0.0f, 0.0f});
    if (UIManager* ui = uIManager.get()) ui->enableAllTooltips();
}

// Reads the Graphic when there is one, otherwise the first label. White stands in when the picture
// is missing or has neither, so the caller still gets a colour.
eng::Color Credits::CreditsPictureColor() const {
    const eng::GameObject* picture = creditsPNG.get();
    if (!picture) return eng::Color::white();
    if (const auto* image = picture->GetComponent<eng::Graphic>()) return image->color;
    // A picture made of world text: its labels share one colour.
    const std::vector<eng::TextMesh3D*> labels = picture->GetComponentsInChildren<eng::TextMesh3D>(true);
    return labels.empty() ? eng::Color::white() : labels.front()->color;
}

void Credits::SetCreditsPictureColor(const eng::Color& color) {
    eng::GameObject* picture = creditsPNG.get();
    if (!picture) return;
    // Graphic and labels are both written, so CreditsPictureColor reads the new colour back
    // whichever of them it finds.
    if (auto* image = picture->GetComponent<eng::Graphic>()) image->color = color;
    for (eng::TextMesh3D* label : picture->GetComponentsInChildren<eng::TextMesh3D>(true))
        label->color = color;
}

// ---- helpers ----

bool Credits::TouchControlsActive() {
    const auto* qm = Quillmarch::Input::QMInputManager::Instance();
    return qm && qm->HasMobileTouchControlsActive();
}

void Credits::Fields(eng::FieldVisitor& v) {
    v.Field("cameraMount", cameraMount);
    v.Field("lands", lands);
    v.Field("waters", waters);
    v.Field("vantrelCamera", vantrelCamera);
    v.Field("creditsPNG", creditsPNG);
    v.Field("worldSpeed", worldSpeed);
    v.Field("creditsSpeed", creditsSpeed);
    v.Field("uIManager", uIManager);
    v.Field("endBossScript", endBossScript);
    v.Field("cameraOutput", cameraOutput);
    v.Field("materialPatternSpeed", materialPatternSpeed);
    v.Field("creditsPixelsPerUnit", creditsPixelsPerUnit);
    v.Field("playPixelsPerUnit", playPixelsPerUnit);
    v.Field("wayBackStarts", wayBackStarts_);
}
