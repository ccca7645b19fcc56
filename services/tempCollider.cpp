/*
 * Reacts to the player's collider entering a trigger, and separately flashes a text object through
 * a timed routine; the two paths share no state.
 */
#include "services/tempCollider.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Reflection.h"
#include "engine/core/Scene.h"
#include "engine/physics/Collider.h"
#include "gameplay/BoatScript.h"

void tempCollider::Start() {
    if (eng::GameObject* b = boat.get()) boatScript = b->GetComponent<BoatScript>();
}

void tempCollider::OnTriggerEnter(eng::Collider& other) {
    if (!other.CompareTag("Player")) return;
    eng::Log::Info("NEXT AREA");
    // The log line above is written on each player entry, even while `canEnd` keeps the scene from
    // changing.
    if (canEnd) eng::SceneManager::LoadScene("EndScreen");
}

void tempCollider::EnterCooldown() {
    StartRoutine(Cooldown());
}

eng::Routine tempCollider::Cooldown() {
    if (eng::GameObject* text = buttonText.get()) text->SetActive(true);
    co_await eng::Seconds{2.0f};
    // Resolved again because the object may have gone during the wait.
    if (eng::GameObject* text = buttonText.get()) text->SetActive(false);
}

void tempCollider::Fields(eng::FieldVisitor& v) {
    v.Field("buttonText", buttonText);
    v.Field("canEnd", canEnd);
    v.Field("boat", boat);
    v.Field("boatScript", boatScript);
}
