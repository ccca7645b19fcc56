#pragma once
// The boat's magnet. The Magnet action swings the arm down (the animator's "Magnet" state) with a chain
// rattle; a piece of metal the magnet touches is lifted off the water and hangs on it until the delivery
// point buys it. It carries one piece at a time.

#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/core/Reflection.h"
#include "gameplay/SaveProgress.h"

namespace eng {
class Animator;
class AudioSource;
class Collider;
}  // namespace eng

class MagnetManager : public eng::Behaviour {
    ENG_COMPONENT(MagnetManager)
public:
    // The animator state that swings the arm.
    static constexpr const char* kMagnetState = "Magnet";
    // The local scale the carried metal shows at.
    static constexpr eng::Vector3 kMetalOnMagnetScale = {132.97937f, 230.31f, 141.2351f};

    MagnetManager() = default;
    MagnetManager(const MagnetManager& other) = default;

    // ---- fields, in declared order ----
    eng::Ref<eng::Animator> anim;
    // Shown while metal hangs on the magnet.
    eng::Ref<eng::GameObject> metalOnMagnet;
    // One piece of metal is carried; the sale at the delivery point clears it.
    bool hasMetal = false;
    eng::Ref<eng::AudioSource> bonk;
    eng::Ref<eng::AudioSource> chain;
    eng::Ref<SaveProgress> saveManagerScript;

    void Start() override;
    void Update() override;
    void OnTriggerEnter(eng::Collider& other) override;
    void Fields(eng::FieldVisitor& visitor) override;

    // Lifts `metal` when the magnet is free: it leaves the water, is recorded as collected and hangs on the
    // magnet. A second piece while one is carried stays where it is.
    void PickUp(eng::GameObject& metal);
    // The delivery point bought the metal: it shrinks away over `shrinkSeconds` and the magnet is free.
    void ReleaseMetal(float shrinkSeconds);
};
