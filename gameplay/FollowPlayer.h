#pragma once
// Two simple followers of the player's boat: FollowPlayer stands where the boat is, ParticleRotateScript
// keeps facing it.

#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/core/Reflection.h"

class FollowPlayer : public eng::Behaviour {
    ENG_COMPONENT(FollowPlayer)
public:
    FollowPlayer() = default;
    FollowPlayer(const FollowPlayer& other) = default;

    eng::Ref<eng::GameObject> player;

    void Update() override;
    void Fields(eng::FieldVisitor& visitor) override;
};

class ParticleRotateScript : public eng::Behaviour {
    ENG_COMPONENT(ParticleRotateScript)
public:
    ParticleRotateScript() = default;
    ParticleRotateScript(const ParticleRotateScript& other) = default;

    eng::Ref<eng::GameObject> player;

    void Update() override;
    void Fields(eng::FieldVisitor& visitor) override;
};
