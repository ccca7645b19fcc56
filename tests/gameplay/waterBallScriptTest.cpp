/*
 * Checks what a water ball does when it drops below the water line or hits something. Balls are
 * cloned from the template of the shared fixture. One group calls Hit directly on a target placed
 * far away, so that each tag's effect is seen without physics; the others let balls fall and rely
 * on real trigger contacts. Effects such as shrinking or a dying fire take time, so the tests
 * count frames of 0.02 s before they look.
 */
#include "gameplay/waterBallScript.h"

#include "ToolsTestSupport.h"
#include "engine/core/Object.h"
#include "engine/core/Transform.h"
#include "engine/gfx/scene/Renderer.h"
#include "engine/physics/BoxCollider.h"
#include "gameplay/landOilSlideScript.h"
#include "gameplay/snowManager.h"

#include <functional>
#include <string>

namespace {

class waterBallScriptTest : public toolstest::ToolsTest {
protected:
    // A live ball from the template, switched on at `position`.
    eng::GameObject* Ball(const eng::Vector3& position) {
        eng::GameObject* ball = eng::Object::Instantiate(BallTemplate());
        ball->transform()->SetPosition(position);
        // The tests compare against this 0.4 to see whether a ball has begun to shrink.
        ball->transform()->SetLocalScale({0.4f, 0.4f, 0.4f});
        return ball;
    }
};

TEST_F(waterBallScriptTest, ABallBelowTheWaterLineShrinksAwayInAQuarterSecondAndOneAboveFlies) {
    eng::GameObject* low = Ball({0.0f, 0.5f, 0.0f});
    // Without gravity the low ball stays at its height, so only the water line can make it shrink.
    low->GetComponent<eng::Rigidbody>()->useGravity = false;
    eng::GameObject* high = Ball({10.0f, 40.0f, 0.0f});
    Frames(10);  // 0.2 s
    EXPECT_TRUE(low->activeSelf());
    EXPECT_LT(low->transform()->localScale().x, 0.4f);
    // 14 frames in all, 0.28 s, just past the quarter second. The high ball is still far above the
    // water by then.
    Frames(4);
    EXPECT_FALSE(low->activeSelf());
    EXPECT_TRUE(high->activeSelf());
    EXPECT_FLOAT_EQ(high->transform()->localScale().x, 0.4f);
}

// What a hit does, by the tag of what the ball flies into.
struct HitCase {
    const char* name;
    const char* tag;
    // Builds the target (below `root`) and returns the collider the ball meets.
    std::function<eng::Collider*(eng::GameObject* root)> build;
    bool ballShrinks;
    // Checks the target after the hit and 1.2 s of frames.
    std::function<void(eng::GameObject* root)> check;
};

// Makes the object a trigger, so a ball passes into it instead of bouncing off.
eng::Collider* Trigger(eng::GameObject* go) {
    auto* box = go->AddComponent<eng::BoxCollider>();
    box->isTrigger = true;
    return box;
}

const HitCase kHitCases[] = {
    {"LandOilSlidesIntoTheSea", "landOil",
     [](eng::GameObject* root) {
         // Left enabled, so the frame that runs before the hit starts it and the oil can be
         // washed.
         root->AddComponent<landOilSlideScript>();
         return Trigger(root);
     },
     true, [](eng::GameObject* root) { EXPECT_TRUE(root->GetComponent<landOilSlideScript>()->hit); }},
    {"LandOilAlreadyWashedIsLeftAlone", "landOil",
     [](eng::GameObject* root) {
         root->AddComponent<landOilSlideScript>()->SetEnabled(false);  // never starts: canWash stays false
         return Trigger(root);
     },
     false, [](eng::GameObject* root) { EXPECT_FALSE(root->GetComponent<landOilSlideScript>()->hit); }},
    {"AFireGoesOutOverASecond", "fire", [](eng::GameObject* root) { return Trigger(root); }, true,
     [](eng::GameObject* root) { EXPECT_FALSE(root->activeSelf()); }},
    {"ASnowPatchShowsItsSnowAndCountsForItsField", "snow",
     [](eng::GameObject* root) {
         // The count belongs to the manager on the patch's parent, so the patch needs a field
         // above it.
         eng::GameObject* field = eng::GameObject::Create("Field");
         field->AddComponent<snowManager>();
         root->transform()->SetParent(field->transform());
         // The renderer starts off because painting a patch means switching it on.
         root->AddComponent<eng::MeshRenderer>()->SetEnabled(false);
         auto* sphere = root->AddComponent<eng::SphereCollider>();
         sphere->isTrigger = true;
         return sphere;
     },
     true,
     [](eng::GameObject* root) {
         // A disabled collider cannot be hit again, which keeps a patch from being counted twice.
         EXPECT_FALSE(root->GetComponent<eng::SphereCollider>()->enabled());
         EXPECT_TRUE(root->GetComponent<eng::MeshRenderer>()->enabled());
         EXPECT_EQ(root->transform()->parent()->gameObject()->GetComponent<snowManager>()->snowActivatedCount,
                   1);
     }},
    {"TheEndBossTakesTheHit", "EndBossCollider",
     [](eng::GameObject* root) {
         // The boss has no script here. The row shows that the hit uses up the ball, logs no error
         // and leaves the collider object active.
         eng::GameObject* boss = eng::GameObject::Create("EndBoss");
         eng::GameObject* hull = eng::GameObject::Create("Hull", boss->transform());
         root->transform()->SetParent(hull->transform());
         return Trigger(root);
     },
     true, [](eng::GameObject* root) { EXPECT_TRUE(root->activeSelf()); }},
    {"AnythingElseIsIgnored", "Untagged", [](eng::GameObject* root) { return Trigger(root); }, false,
     [](eng::GameObject* root) { EXPECT_TRUE(root->activeSelf()); }},
};

class waterBallHitTest : public waterBallScriptTest, public ::testing::WithParamInterface<HitCase> {};

TEST_P(waterBallHitTest, AHitActsOnItsTarget) {
    const HitCase& c = GetParam();
    eng::GameObject* target = eng::GameObject::Create("Target");
    target->tag = c.tag;
    target->transform()->SetPosition({50.0f, 0.0f, 0.0f});  // far from the ball: only the direct hit counts
    eng::Collider* collider = c.build(target);
    Frames(1);  // the targets start
    eng::GameObject* ball = Ball({0.0f, 30.0f, 0.0f});
    ball->GetComponent<eng::Rigidbody>()->useGravity = false;
    // Called directly, since ball and target are 50 units apart and would never touch.
    ball->GetComponent<waterBallScript>()->Hit(*collider);
    Frames(6);  // 0.12 s: a hit's 0.1 s shrink is over
    EXPECT_EQ(ball->activeSelf(), !c.ballShrinks) << c.name;
    // Together with the six frames above this is 1.12 s since the hit, enough for a fire that
    // takes one second to go out.
    Frames(50);
    c.check(target);
    EXPECT_TRUE(errors.empty()) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Targets, waterBallHitTest, ::testing::ValuesIn(kHitCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(waterBallScriptTest, AFlyingBallPaintsEachSnowPatchOnce) {
    eng::GameObject* field = eng::GameObject::Create("Field");
    auto* manager = field->AddComponent<snowManager>();
    eng::GameObject* patch = eng::GameObject::Create("Patch", field->transform());
    patch->tag = "snow";
    patch->transform()->SetPosition({0.0f, 10.0f, 0.0f});
    patch->AddComponent<eng::MeshRenderer>()->SetEnabled(false);
    auto* sphere = patch->AddComponent<eng::SphereCollider>();
    sphere->isTrigger = true;
    // The patch reaches up to y = 11, so a ball released at 13 starts clear of it and must fall
    // into it.
    sphere->radius = 1.0f;
    // Two balls fall through the patch one after the other.
    Ball({0.0f, 13.0f, 0.0f});
    Frames(30);
    EXPECT_EQ(manager->snowActivatedCount, 1);
    // The first ball switched the patch's collider off, so this one finds nothing to hit and the
    // count stays at 1.
    Ball({0.0f, 13.0f, 0.0f});
    Frames(30);
    EXPECT_EQ(manager->snowActivatedCount, 1);
    EXPECT_TRUE(patch->GetComponent<eng::MeshRenderer>()->enabled());
}

TEST_F(waterBallScriptTest, AFlyingBallPutsOutAFire) {
    eng::GameObject* fire = eng::GameObject::Create("Fire");
    fire->tag = "fire";
    fire->transform()->SetPosition({0.0f, 5.0f, 0.0f});
    Trigger(fire);
    Ball({0.0f, 8.0f, 0.0f});
    Frames(40);  // the ball reaches the fire after about 0.7 s
    // Only about 0.1 s has passed since the contact at this point, so the fire is still shrinking.
    EXPECT_TRUE(fire->activeSelf());
    Frames(60);  // and the fire is out a second later
    EXPECT_FALSE(fire->activeSelf());
    EXPECT_EQ(fire->transform()->localScale(), eng::Vector3::zero());
}

}  // namespace
