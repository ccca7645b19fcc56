#pragma once
// The boat's water cannon. While the Spray action is held it fires a water ball every 0.01 s of game time
// from a pool made at start, with its opening, held and closing sounds. Every shot takes its ball from the
// shared cannon's pool, so there is one cannon in the game scene.

#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/core/Reflection.h"

#include <string_view>
#include <vector>

namespace eng {
class AudioSource;
}

class WaterCannonScript : public eng::Behaviour {
    ENG_COMPONENT(WaterCannonScript)
public:
    // Seconds of game time between two shots while Spray is held.
    static constexpr float kShotInterval = 0.01f;
    // A fresh ball's uniform scale.
    static constexpr float kBallScale = 0.39159f;
    // Sideways and along-the-shot spread of a shot's force.
    static constexpr float kForceSpread = 50.0f;

    WaterCannonScript() = default;
    WaterCannonScript(const WaterCannonScript& other) = default;

    // ---- fields, in declared order ----
    // Where balls start; its rotation orients each shot.
    eng::Ref<eng::GameObject> cannonOrigin;
    // Scale of a shot's force along the origin's up axis (a quarter of it is the mean force).
    float launchVelocity = 1000.0f;
    eng::Ref<eng::AudioSource> startSound;
    eng::Ref<eng::AudioSource> middleSound;
    eng::Ref<eng::AudioSource> endSound;
    // The spray sound has started and not yet ended.
    bool isPlaying = false;
    // The cannon whose pool every shot takes from; set when a cannon wakes.
    static inline eng::Ref<WaterCannonScript> SharedInstance;
    // The ball pool, filled at start (copies of objectToPool, inactive until fired).
    std::vector<eng::Ref<eng::GameObject>> pooledObjects;
    eng::Ref<eng::GameObject> objectToPool;
    int amountToPool = 0;

    void Awake() override;
    void Start() override;
    void Update() override;
    void Fields(eng::FieldVisitor& visitor) override;

    // Launches one ball from the shared pool; skipped when every ball is in flight.
    void ShootWater();
    // The first of the first amountToPool pool entries that is not active in the scene; null when all are.
    eng::GameObject* GetPooledObject();

protected:
    std::function<void()> FindMethod(std::string_view name) override;

private:
    // An active object named "Credits" exists (the credits roll, and the cannon keeps quiet).
    static bool CreditsShowing();
};
