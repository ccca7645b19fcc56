#include "gameplay/waterBallScript.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/gfx/scene/Renderer.h"
#include "engine/physics/Collider.h"
#include "engine/physics/SphereCollider.h"
#include "gameplay/GameHooks.h"
#include "gameplay/Shrink.h"
#include "gameplay/landOilSlideScript.h"
#include "gameplay/snowManager.h"

void waterBallScript::Update() {
    // Every frame under the water line starts another shrink; the first to end puts the ball away.
    if (transform()->position().y < kSinkHeight) ShrinkBall(kSinkShrinkSeconds);
}

void waterBallScript::OnTriggerEnter(eng::Collider& other) {
    Hit(other);
}

void waterBallScript::Hit(eng::Collider& other) {
    eng::GameObject& target = *other.gameObject();

    // 1. Land oil still on the shore slides into the sea.
    if (target.CompareTag("landOil")) {
        landOilSlideScript* slide = target.GetComponent<landOilSlideScript>();
        if (slide && slide->canWash) {
            ShrinkBall(kHitShrinkSeconds);
            slide->hit = true;
        }
    }
    // 2. A fire goes out.
    if (target.CompareTag("fire")) {
        Shrink::Away(target, kFireShrinkSeconds);
        ShrinkBall(kHitShrinkSeconds);
    }
    // 3. A snow patch shows its snow and counts once for its field.
    if (target.CompareTag("snow")) {
        if (auto* sphere = target.GetComponent<eng::SphereCollider>()) sphere->SetEnabled(false);
        if (auto* renderer = target.GetComponent<eng::MeshRenderer>()) renderer->SetEnabled(true);
        eng::Transform* parent = target.transform()->parent();
        snowManager* field = parent ? parent->gameObject()->GetComponent<snowManager>() : nullptr;
        if (field) {
            field->snowActivatedCount += 1;
        } else {
            eng::Log::Warning("A snow patch outside a snow field was painted", &target);
        }
        ShrinkBall(kHitShrinkSeconds);
    }
    // 4. The end boss: the collider sits two levels below the boss's own object.
    if (target.CompareTag("EndBossCollider")) {
        eng::Transform* parent = target.transform()->parent();
        eng::Transform* bossObject = parent ? parent->parent() : nullptr;
        ShrinkBall(kHitShrinkSeconds);
        GameHooks::FillUpEndBossWaterAndSink(bossObject ? bossObject->gameObject() : nullptr);
    }
}

void waterBallScript::ShrinkBall(float seconds) {
    Shrink::Away(*gameObject(), seconds);
}

void waterBallScript::Fields(eng::FieldVisitor& /*visitor*/) {}
