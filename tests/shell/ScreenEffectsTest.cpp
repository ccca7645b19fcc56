// The small screen effects: the inverse mask and the delayed spin.

#include "shell/DelayAnimation.h"
#include "shell/InverseMask.h"

#include "AmbienceTestSupport.h"

#include "engine/anim/Animator.h"
#include "engine/math/Random.h"

#include <set>

namespace {

using ambiencetest::AmbienceTest;
using eng::Vector3;

class ScreenEffectsTest : public AmbienceTest {};

TEST_F(ScreenEffectsTest, TheInverseMaskCountersItsParent) {
    auto* parent = eng::GameObject::Create("Panel");
    auto* child = eng::GameObject::Create("Mask", parent->transform());
    child->AddComponent<InverseMask>();
    parent->transform()->SetPosition({3.0f, -2.0f, 1.0f});
    Frames(1);
    EXPECT_EQ(child->transform()->position(), Vector3(-3.0f, 2.0f, -1.0f));
    // An unrotated parent gives an unrotated mask.
    const eng::Quaternion r = child->transform()->rotation();
    // For a unit quaternion, w near 1 forces x, y and z near 0, so this single check covers the
    // whole rotation.
    EXPECT_NEAR(r.w, 1.0f, 1e-6f);
    // A turned parent: the rotation is built from its negated components taken as radians.
    parent->transform()->SetRotation(eng::Quaternion::Euler(0.0f, 0.0f, 20.0f));
    // The mask follows its parent once per frame, so the new rotation shows only after another
    // one.
    Frames(1);
    const eng::Quaternion q = parent->transform()->rotation();
    // The result is not the inverse rotation. For 20 degrees about z, q.z is sin(10°), about
    // 0.1736, which read as radians makes the mask turn about -9.95 degrees rather than -20.
    const eng::Quaternion expected = eng::Quaternion::Euler(
        -q.x * eng::Mathf::Rad2Deg, -q.y * eng::Mathf::Rad2Deg, -q.z * eng::Mathf::Rad2Deg);
    EXPECT_LT(eng::Quaternion::Angle(child->transform()->rotation(), expected), 0.01f);
}

TEST_F(ScreenEffectsTest, DelayedSpinsStartWithinFourSecondsAndTurnAtSeventyDegreesASecond) {
    // A fixed seed makes the 40 delays repeatable, which the check that all five values turn up
    // relies on.
    eng::Random::InitState(3);
    std::set<int> startFrames;
    std::vector<DelayAnimation*> spins;
    for (int i = 0; i < 40; ++i) {
        auto* go = eng::GameObject::Create("Rotor" + std::to_string(i));
        auto* animator = go->AddComponent<eng::Animator>();
        spins.push_back(go->AddComponent<DelayAnimation>());
        ASSERT_FALSE(animator->enabled()) << "the animator is switched off at creation";
    }
    std::vector<int> started(spins.size(), -1);
    // 260 frames are 5.2 s, enough for the longest delay of 4 s to run out and leave some turning
    // to measure.
    for (int frame = 0; frame < 260; ++frame) {
        Frames(1);
        for (std::size_t i = 0; i < spins.size(); ++i) {
            if (started[i] < 0 && spins[i]->canRotate) started[i] = frame;
        }
    }
    std::set<int> delays;
    for (int f : started) {
        ASSERT_GE(f, 0) << "never started";
        // Rounding absorbs a frame or so of lag: a start seen at frame 101 is 2.02 s and counts as
        // 2.
        delays.insert(static_cast<int>(std::lround((f)*0.02f)));
    }
    EXPECT_EQ(delays, (std::set<int>{0, 1, 2, 3, 4})) << "whole seconds from 0 to 4";
    // A spin that started at frame s has turned 70 degrees per second since.
    for (std::size_t i = 0; i < spins.size(); ++i) {
        const float turned = spins[i]->transform()->localEulerAngles().z;
        // Each frame turns 1.4 degrees. A start at frame 50 leaves 209 frames, or 292.6 degrees.
        const float expected = std::fmod(70.0f * 0.02f * static_cast<float>(259 - started[i]), 360.0f);
        // Wraps the difference into -180 to 180, so 359.5 against 0.5 counts as -1 and not 359.
        // The 1.5 tolerance admits one frame's turn.
        EXPECT_NEAR(std::fmod(turned - expected + 540.0f, 360.0f) - 180.0f, 0.0f, 1.5f) << i;
    }
}

}  // namespace
