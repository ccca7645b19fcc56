#pragma once
// The speech bubbles over the player's boat: "zzz" while it sleeps in the opening story and the exclamation
// when something happens. The bubbles' object stands above the boat every frame; a bubble shows by being
// activated and its animator's "speed" set, and goes by playing its "pop-down" state.

#include "engine/audio/AudioSource.h"
#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/core/Reflection.h"
#include "engine/math/Vector3.h"

class ExpressionsManager : public eng::Behaviour {
    ENG_COMPONENT(ExpressionsManager)
public:
    ExpressionsManager() = default;
    ExpressionsManager(const ExpressionsManager& other) = default;

    eng::Ref<eng::GameObject> zzz;
    eng::Ref<eng::GameObject> exclamation;
    eng::Ref<eng::AudioSource> exclamationSound;
    eng::Ref<eng::GameObject> playerBoat;
    eng::Ref<eng::GameObject> simpleStory;

    // Where the bubbles stand, from the boat.
    static constexpr eng::Vector3 kOffset{-1.7f, 2.0f, 0.0f};

    // Activates the bubble and sets its animator float "speed" to idleMultiplier; the exclamation also
    // sounds, except while the opening story runs.
    void ShowExpression(eng::GameObject* expression, int idleMultiplier);
    // Plays the bubble's "pop-down" state (its animation hides it).
    void CloseExpression(eng::GameObject* expression);

    void Update() override;
    void Fields(eng::FieldVisitor& visitor) override;
};
