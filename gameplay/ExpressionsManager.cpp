/*
 * Keeps the bubbles beside the boat and shows or closes whichever one the caller passes in,
 * through its object and its animator.
 */
#include "gameplay/ExpressionsManager.h"

#include "engine/anim/Animator.h"
#include "engine/core/Transform.h"

void ExpressionsManager::ShowExpression(eng::GameObject* expression, int idleMultiplier) {
    if (!expression) return;
    expression->SetActive(true);
    if (auto* animator = expression->GetComponent<eng::Animator>())
        animator->SetFloat("speed", static_cast<float>(idleMultiplier));
    const eng::GameObject* story = simpleStory.get();
    // A story object that is unset, or switched off itself or through a parent, lets the sound
    // play.
    if (expression == exclamation.get() && !(story && story->activeInHierarchy())) {
        if (eng::AudioSource* sound = exclamationSound.get()) sound->Play();
    }
}

void ExpressionsManager::CloseExpression(eng::GameObject* expression) {
    if (!expression) return;
    if (auto* animator = expression->GetComponent<eng::Animator>()) animator->Play("pop-down");
}

void ExpressionsManager::Update() {
    // The offset is not turned with the boat: from (10, 0, 4) the bubbles stand at (8.3, 2, 4).
    if (const eng::GameObject* boat = playerBoat.get())
        transform()->SetPosition(boat->transform()->position() + kOffset);
}

void ExpressionsManager::Fields(eng::FieldVisitor& v) {
    v.Field("zzz", zzz);
    v.Field("exclamation", exclamation);
    v.Field("exclamationSound", exclamationSound);
    v.Field("playerBoat", playerBoat);
    v.Field("simpleStory", simpleStory);
}
