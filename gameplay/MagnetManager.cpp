/*
 * Turns the Magnet action into an arm swing and lets the magnet hold one piece of metal. Input and
 * contact run separately: Update drives the animation and the chain sound, while OnTriggerEnter
 * passes touched metal to PickUp without asking whether the arm is swinging. hasMetal links PickUp
 * and ReleaseMetal: the first sets it and then refuses more metal until the second clears it.
 */
#include "gameplay/MagnetManager.h"

#include "engine/anim/Animator.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collider.h"
#include "gameplay/Shrink.h"
#include "gameplay/SpecialWaste.h"
#include "input/InputActions.h"
#include "input/InputManager.h"

void MagnetManager::Start() {
    if (eng::Animator* a = anim.get()) a->SetEnabled(false);
}

void MagnetManager::Update() {
    if (!InputManager::inputActions) return;
    const bool pressed = InputManager::inputActions->Player().Magnet().WasPressedThisFrame();

    // 1. A press swings the arm with the chain rattling (not while the credits roll).
    if (pressed && eng::GameObject::Find("Credits") == nullptr) {
        if (eng::AudioSource* c = chain.get(); c && !c->isPlaying()) c->Play();
        if (eng::Animator* a = anim.get()) {
            a->SetEnabled(true);
            a->Play(kMagnetState);
        }
    }
    // 2. Once the swing is over the chain falls quiet.
    const eng::Animator* a = anim.get();
    // On the frame of a press the animator may still report its former state, so the test below
    // also requires that nothing was pressed; otherwise it could stop the chain just started.
    const bool swinging = a && a->GetCurrentAnimatorStateInfo(0).IsName(kMagnetState);
    if (!swinging && !pressed) {
        if (eng::AudioSource* c = chain.get()) c->Stop();
    }
}

void MagnetManager::OnTriggerEnter(eng::Collider& other) {
    eng::GameObject& go = *other.gameObject();
    if (go.CompareTag("Metal")) PickUp(go);
}

void MagnetManager::PickUp(eng::GameObject& metal) {
    if (hasMetal) return;
    if (eng::AudioSource* b = bonk.get()) b->Play();
    metal.SetActive(false);
    SpecialWaste::RecordCollected(saveManagerScript, metal);
    if (eng::GameObject* shown = metalOnMagnet.get()) {
        // ReleaseMetal shrinks this same object, so its scale is set again before each showing.
        shown->transform()->SetLocalScale(kMetalOnMagnetScale);
        shown->SetActive(true);
    }
    hasMetal = true;
}

void MagnetManager::ReleaseMetal(float shrinkSeconds) {
    if (eng::GameObject* shown = metalOnMagnet.get()) Shrink::Away(*shown, shrinkSeconds);
    hasMetal = false;
}

void MagnetManager::Fields(eng::FieldVisitor& v) {
    v.Field("anim", anim);
    v.Field("metalOnMagnet", metalOnMagnet);
    v.Field("hasMetal", hasMetal);
    v.Field("bonk", bonk);
    v.Field("chain", chain);
    v.Field("saveManagerScript", saveManagerScript);
}
