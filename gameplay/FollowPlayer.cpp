/*
 * Copies the player's position to one object and turns another towards it every frame; without a
 * player, both stay as they are.
 */
#include "gameplay/FollowPlayer.h"

#include "engine/core/Transform.h"

void FollowPlayer::Update() {
    if (const eng::GameObject* p = player.get()) transform()->SetPosition(p->transform()->position());
}

void FollowPlayer::Fields(eng::FieldVisitor& v) {
    v.Field("player", player);
}

void ParticleRotateScript::Update() {
    if (const eng::GameObject* p = player.get()) transform()->LookAt(*p->transform());
}

void ParticleRotateScript::Fields(eng::FieldVisitor& v) {
    v.Field("player", player);
}
