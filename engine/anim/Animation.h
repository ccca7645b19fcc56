#pragma once
// The animation module's entry point: tweens and animators advance after every LateUpdate, particle systems
// simulate between Update and LateUpdate.

#include "engine/anim/Animator.h"
#include "engine/anim/ParticleSystem.h"
#include "engine/anim/Tween.h"

namespace eng {

// Registers the module's player-loop callbacks; calling it again replaces the earlier registration.
inline void InstallAnimation() {
    Tweens::Install();
    Animator::Install();
    ParticleSystem::Install();
}

}  // namespace eng
