#pragma once
// The middle cut-scene: once per scene, on reaching area index 4, the enemy boat comes back, the area's gate
// opens to let it through, three new spills appear and the gate closes again; the camera looks at it
// meanwhile. The save game hides this object when it loads a game in area 4 or later, so it plays once per
// game.

#include "engine/audio/AudioSource.h"
#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/core/Reflection.h"
#include "engine/core/Routine.h"
#include "engine/math/Vector3.h"

#include <array>

class BoatScript;
class CameraController;
class ExpressionsManager;
class LevelManager;

class MiddleCutScene : public eng::Behaviour {
    ENG_COMPONENT(MiddleCutScene)
public:
    MiddleCutScene() = default;
    MiddleCutScene(const MiddleCutScene& other) = default;

    // The area whose arrival starts the cut-scene, and whose gate opens.
    static constexpr int kArea = 4;

    eng::Ref<ExpressionsManager> expressionsManager;
    eng::Ref<LevelManager> levelManager;
    eng::Ref<CameraController> cameraController;
    eng::Ref<BoatScript> boatScript;
    bool onlyOnce = true;
    float movementSpeed = 1.0f;  // seconds of each camera move
    eng::Vector3 endPosition;    // where the camera mount looks from
    eng::Ref<eng::GameObject> enemyBoat;
    std::array<eng::Ref<eng::GameObject>, 3> oil;
    eng::Ref<eng::AudioSource> motorBoatSound;
    float elapsedTime = 0.0f;

    // The story skip setting (SimpleStory::kSkipSetting) leaves this cut-scene out as well.
    void Start() override;
    void Update() override;
    void Fields(eng::FieldVisitor& visitor) override;

    eng::Routine ActivateMiddleCutScene();
    eng::Routine ShowMiddleCutscene(eng::Vector3 target);
    // A test control: shows the enemy boat and starts the cut-scene.
    void TestMiddleCutscene();

protected:
    std::function<eng::Routine()> FindRoutine(std::string_view name) override;
};
