/*
 * Fires pooled water balls from the cannon while the Spray action is held, and plays the matching
 * sounds. Start fills the pool with switched-off balls, Update turns press and release into the
 * start and end of a repeating ShootWater call, and each shot borrows the first inactive ball.
 * Being inactive is the only mark of a free ball, so one can be fired again only after it has been
 * switched off.
 */
#include "gameplay/WaterCannonScript.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/Transform.h"
#include "engine/math/Random.h"
#include "engine/physics/Rigidbody.h"
#include "input/InputActions.h"
#include "input/InputManager.h"

void WaterCannonScript::Awake() {
    // The last cannon to wake takes this place, and ShootWater draws from its pool, whichever
    // cannon fires.
    SharedInstance = this;
}

void WaterCannonScript::Start() {
    // The pool: amountToPool copies of the ball, each switched off, in order.
    pooledObjects.clear();
    if (!objectToPool) {
        if (amountToPool > 0) eng::Log::Warning("The water cannon has no ball to pool", gameObject());
        // The pool stays empty, so later shots find no ball and do nothing.
        return;
    }
    // A negative amount would turn into a huge unsigned size; clamping makes it an empty pool.
    pooledObjects.reserve(static_cast<std::size_t>(std::max(amountToPool, 0)));
    for (int i = 0; i < amountToPool; ++i) {
        eng::GameObject* ball = eng::Object::Instantiate(objectToPool.get());
        ball->SetActive(false);
        pooledObjects.emplace_back(ball);
    }
}

void WaterCannonScript::Update() {
    if (!InputManager::inputActions) return;
    eng::InputAction& spray = InputManager::inputActions->Player().Spray();
    const bool pressed = spray.WasPressedThisFrame();
    const bool released = spray.WasReleasedThisFrame();

    // 1. The shots last from the press to the release.
    if (pressed) InvokeRepeating("ShootWater", 0.0f, kShotInterval);
    if (released) CancelInvoke();

    // 2. The spray sound: opening, held loop, closing (not while the credits roll).
    const bool credits = CreditsShowing();
    if (pressed && !credits) {
        if (eng::AudioSource* s = startSound.get(); s && !s->isPlaying()) s->Play();
        // Marks a spray that was opened with sound; the loop and the closing sound depend on it,
        // so a press made during the credits stays silent.
        isPlaying = true;
    }
    if (spray.ReadValue<float>() > 0.0f && isPlaying && !credits) {
        if (eng::AudioSource* s = middleSound.get(); s && !s->isPlaying()) s->Play();
    }
    if (released && isPlaying && !credits) {
        if (eng::AudioSource* s = middleSound.get()) s->Stop();
        if (eng::AudioSource* s = endSound.get()) s->Play();
        isPlaying = false;
    }
}

void WaterCannonScript::ShootWater() {
    // 1. A free ball, or no shot this time.
    WaterCannonScript* shared = SharedInstance.get();
    eng::GameObject* ball = shared ? shared->GetPooledObject() : nullptr;
    if (!ball) return;

    // 2. Out of the cannon at rest, at the fresh size.
    ball->SetActive(true);
    eng::Rigidbody* body = ball->GetComponent<eng::Rigidbody>();
    if (body) {
        // A reused ball may still carry the motion of its last flight, which would add to the new
        // push.
        body->velocity = eng::Vector3::zero();
        body->angularVelocity = eng::Vector3::zero();
    }
    if (eng::GameObject* origin = cannonOrigin.get()) {
        ball->transform()->SetPosition(origin->transform()->position());
        // Must precede the push: the force is relative to the ball, so this rotation decides where
        // it flies.
        ball->transform()->SetRotation(origin->transform()->rotation());
    }
    ball->transform()->SetLocalScale({kBallScale, kBallScale, kBallScale});

    // 3. The push, in the ball's own axes, drawn x, then y, then z.
    const float x = eng::Random::Range(-kForceSpread, kForceSpread);
    // The main push is along the ball's y axis, a quarter of launchVelocity on average: 400 would
    // give 100, plus or minus the spread. x and z only scatter around zero.
    const float mean = 0.25f * launchVelocity;
    const float y = eng::Random::Range(mean - kForceSpread, mean + kForceSpread);
    const float z = eng::Random::Range(-kForceSpread, kForceSpread);
    if (body) body->AddRelativeForce({x, y, z});
}

// Returns the ball still switched off, so the caller has to activate it before asking again or it
// gets the same one. Null means that all are in use.
eng::GameObject* WaterCannonScript::GetPooledObject() {
    const std::size_t n = std::min(pooledObjects.size(), static_cast<std::size_t>(std::max(amountToPool, 0)));
    for (std::size_t i = 0; i < n; ++i) {
        eng::GameObject* ball = pooledObjects[i].get();
        if (ball && !ball->activeInHierarchy()) return ball;
    }
    return nullptr;
}

std::function<void()> WaterCannonScript::FindMethod(std::string_view name) {
    // Must be spelled as in the InvokeRepeating call in Update.
    if (name == "ShootWater") return [this] { ShootWater(); };
    return Behaviour::FindMethod(name);
}

bool WaterCannonScript::CreditsShowing() {
    return eng::GameObject::Find("Credits") != nullptr;
}

void WaterCannonScript::Fields(eng::FieldVisitor& v) {
    v.Field("cannonOrigin", cannonOrigin);
    v.Field("launchVelocity", launchVelocity);
    v.Field("startSound", startSound);
    v.Field("middleSound", middleSound);
    v.Field("endSound", endSound);
    v.Field("isPlaying", isPlaying);
    v.Field("pooledObjects", pooledObjects);
    v.Field("objectToPool", objectToPool);
    v.Field("amountToPool", amountToPool);
}
