// Volume framework: parameter kinds, profiles, stacks, and blending of global and local volumes.

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/PlayerLoop.h"
#include "engine/core/Transform.h"
#include "engine/gfx/volume/Volume.h"
#include "engine/gfx/volume/VolumeManager.h"
#include "engine/gfx/volume/VolumeProfile.h"
#include "engine/gfx/volume/VolumeStack.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

namespace {

// Gives the enum parameter two values to switch between; an enum can't be interpolated.
enum class Shape { Round, Square };

// Override with one parameter of each kind under test. The blending tests take the initial values
// as their starting point, above all amount = 1, so changing one alters the expected results.
class TestOverride : public eng::VolumeComponentT<TestOverride> {
public:
    TestOverride() {
        // Hands the base class the addresses of this object's own parameters, through which shared
        // code can reach fields it doesn't know by name. The members are already constructed when
        // this body runs.
        RegisterParameters({&amount, &limit, &floor, &count, &index, &tint, &shape, &flag, &offset});
    }
    std::string_view MenuPath() const override { return "Test/Override"; }

    eng::FloatParameter amount{1.0f};
    eng::ClampedFloatParameter limit{0.5f, 0.0f, 1.0f};
    eng::MinFloatParameter floor{2.0f, 1.0f};
    eng::ClampedIntParameter count{10, 0, 100};
    eng::NoInterpClampedIntParameter index{0, 0, 255};
    eng::ColorParameter tint{eng::Color(0.0f, 0.0f, 0.0f, 1.0f)};
    eng::EnumParameter<Shape> shape{Shape::Round};
    eng::BoolParameter flag{false};
    eng::Vector3Parameter offset{eng::Vector3(0.0f, 0.0f, 0.0f)};
};

// A second type that is never added to a profile, so that a lookup by type has something to miss.
class OtherOverride : public eng::VolumeComponentT<OtherOverride> {
public:
    OtherOverride() { RegisterParameters({&value}); }
    std::string_view MenuPath() const override { return "Test/Other"; }
    eng::FloatParameter value{0.0f};
};

// Volumes register with a manager shared by all tests, so the player loop is reset before and
// after each one. A volume left over would change the blended values and the registry count.
class VolumeTest : public ::testing::Test {
protected:
    void SetUp() override { eng::PlayerLoop::ResetForTests(); }
    void TearDown() override { eng::PlayerLoop::ResetForTests(); }

    // A volume on a new object with a profile that overrides `amount` with `value`.
    eng::Volume* MakeVolume(float value, bool global = true, float priority = 0.0f, int layer = 0) {
        auto* go = eng::GameObject::Create("Volume");
        go->SetLayer(layer);
        auto* volume = go->AddComponent<eng::Volume>();
        volume->isGlobal = global;
        volume->priority = priority;
        volume->sharedProfile = std::make_shared<eng::VolumeProfile>();
        // Override sets the value and marks it as overridden; SetValue alone would leave the
        // volume without effect.
        volume->sharedProfile->Add<TestOverride>().amount.Override(value);
        return volume;
    }

    // Returns a reference into the fixture's stack, so a result has to be read before the next
    // call changes it. The default mask 1 selects layer 0, where MakeVolume puts its objects by
    // default.
    const TestOverride& Evaluate(const eng::Vector3& at, uint32_t mask = 1u) {
        eng::VolumeManager::instance().Update(stack, at, mask);
        return stack.GetComponent<TestOverride>();
    }

    eng::VolumeStack stack;
};

TEST(VolumeParameterTest, KindsKeepValuesInRange) {
    eng::ClampedFloatParameter clamped{5.0f, 0.0f, 1.0f};
    EXPECT_FLOAT_EQ(clamped.value(), 1.0f);  // the construction value is bounded too
    clamped.SetValue(-3.0f);
    EXPECT_FLOAT_EQ(clamped.value(), 0.0f);
    eng::MinFloatParameter minimum{0.5f, 1.0f};
    // This kind has a lower bound only: 0.5 is raised to 1, while 7 below passes unchanged.
    EXPECT_FLOAT_EQ(minimum.value(), 1.0f);
    minimum.SetValue(7.0f);
    EXPECT_FLOAT_EQ(minimum.value(), 7.0f);
    eng::ClampedIntParameter count{300, 0, 256};
    EXPECT_EQ(count.value(), 256);
    eng::NoInterpClampedIntParameter index{-4, 0, 255};
    EXPECT_EQ(index.value(), 0);
    // Construction sets a value but doesn't mark it as overridden, even when the value had to be
    // clamped.
    EXPECT_FALSE(index.overrideState);
    index.Override(12);
    EXPECT_TRUE(index.overrideState);
    EXPECT_EQ(index.value(), 12);
}

TEST(VolumeParameterTest, BlendInterpolatesOnlyTheInterpolatingKinds) {
    TestOverride stackSide;
    TestOverride volumeSide;
    // Needed because the SetValue calls below don't mark anything as overridden, and BlendFrom
    // skips such parameters.
    volumeSide.SetAllOverridesTo(true);
    volumeSide.amount.SetValue(3.0f);
    volumeSide.limit.SetValue(1.0f);
    volumeSide.count.SetValue(20);
    volumeSide.index.SetValue(200);
    volumeSide.tint.SetValue(eng::Color(1.0f, 0.5f, 0.0f, 1.0f));
    volumeSide.shape.SetValue(Shape::Square);
    volumeSide.flag.SetValue(true);
    volumeSide.offset.SetValue({2.0f, 0.0f, -2.0f});
    // Interpolating kinds move a quarter of the way from the stack's value to the volume's: amount
    // goes from 1 to 1 + (3 - 1) * 0.25 = 1.5, limit from 0.5 to 0.625. The index, enum and bool
    // take the new value at any such weight.
    stackSide.BlendFrom(volumeSide, 0.25f);
    EXPECT_FLOAT_EQ(stackSide.amount.value(), 1.5f);
    EXPECT_FLOAT_EQ(stackSide.limit.value(), 0.625f);
    EXPECT_EQ(stackSide.count.value(), 12);   // 10 + 10 × 0.25, cut to an int
    EXPECT_EQ(stackSide.index.value(), 200);  // taken whole
    EXPECT_EQ(stackSide.shape.value(), Shape::Square);
    EXPECT_TRUE(stackSide.flag.value());
    EXPECT_FLOAT_EQ(stackSide.tint.value().r, 0.25f);
    EXPECT_FLOAT_EQ(stackSide.tint.value().g, 0.125f);
    EXPECT_FLOAT_EQ(stackSide.offset.value().x, 0.5f);
    EXPECT_TRUE(stackSide.AnyPropertiesIsOverridden());
    // Blending also carries the override mark over to the stack's side.
    EXPECT_TRUE(stackSide.index.overrideState);
}

TEST(VolumeParameterTest, ParametersThatAreNotOverriddenContributeNothing) {
    TestOverride stackSide;
    TestOverride volumeSide;
    volumeSide.amount.SetValue(9.0f);  // value set, but not overridden
    volumeSide.count.Override(50);
    // At full weight a blended amount would become 9, so its staying at 1 is due to the missing
    // override mark alone.
    stackSide.BlendFrom(volumeSide, 1.0f);
    EXPECT_FLOAT_EQ(stackSide.amount.value(), 1.0f);
    EXPECT_FALSE(stackSide.amount.overrideState);
    EXPECT_EQ(stackSide.count.value(), 50);
    EXPECT_TRUE(stackSide.count.overrideState);
}

TEST(VolumeProfileTest, HoldsOneOverridePerType) {
    eng::VolumeProfile profile("Profile");
    // Passing true marks the parameters of the new override as overridden from the start.
    TestOverride& added = profile.Add<TestOverride>(true);
    EXPECT_TRUE(added.amount.overrideState);
    EXPECT_TRUE(profile.Has<TestOverride>());
    EXPECT_FALSE(profile.Has<OtherOverride>());
    EXPECT_EQ(profile.Get<TestOverride>(), &added);
    // A second override of the same type is an error, not a replacement, so callers should ask Has
    // or Get first.
    EXPECT_THROW(profile.Add<TestOverride>(), std::logic_error);
    profile.Remove<TestOverride>();
    EXPECT_EQ(profile.Get<TestOverride>(), nullptr);
}

TEST_F(VolumeTest, StackWithoutVolumesHoldsTheDefaults) {
    const TestOverride& result = Evaluate({0, 0, 0});
    EXPECT_FLOAT_EQ(result.amount.value(), 1.0f);
    EXPECT_FALSE(result.AnyPropertiesIsOverridden());
}

TEST_F(VolumeTest, StackIsResetBeforeEveryEvaluation) {
    eng::Volume* volume = MakeVolume(4.0f);
    EXPECT_FLOAT_EQ(Evaluate({0, 0, 0}).amount.value(), 4.0f);
    // A disabled volume is left out. Were the stack not reset, the 4 from the first evaluation
    // would still be there.
    volume->SetEnabled(false);
    const TestOverride& after = Evaluate({0, 0, 0});
    EXPECT_FLOAT_EQ(after.amount.value(), 1.0f);
    EXPECT_FALSE(after.amount.overrideState);
}

TEST_F(VolumeTest, HigherPriorityIsBlendedLastAndWins) {
    // Created before the lower priority on purpose: blending in order of creation would end with
    // 3.
    MakeVolume(5.0f, true, 10.0f);
    MakeVolume(3.0f, true, 1.0f);
    EXPECT_FLOAT_EQ(Evaluate({0, 0, 0}).amount.value(), 5.0f);
}

TEST_F(VolumeTest, GlobalWeightBlendsFromWhatIsBelow) {
    MakeVolume(3.0f, true, 0.0f);
    eng::Volume* top = MakeVolume(5.0f, true, 1.0f);
    top->weight = 0.5f;
    // The lower volume first replaces the default 1 with 3, then the upper one goes half the way
    // from there: 3 + (5 - 3) * 0.5 = 4.
    EXPECT_FLOAT_EQ(Evaluate({0, 0, 0}).amount.value(), 4.0f);
    top->weight = 0.0f;
    EXPECT_FLOAT_EQ(Evaluate({0, 0, 0}).amount.value(), 3.0f);
}

TEST_F(VolumeTest, RuntimeWritesToTheProfileShowAtTheNextEvaluation) {
    eng::Volume* volume = MakeVolume(2.0f);
    EXPECT_FLOAT_EQ(Evaluate({0, 0, 0}).amount.value(), 2.0f);
    volume->sharedProfile->Get<TestOverride>()->amount.SetValue(6.0f);
    EXPECT_FLOAT_EQ(Evaluate({0, 0, 0}).amount.value(), 6.0f);
    // An inactive override is skipped although its volume is still enabled, so the default comes
    // back.
    volume->sharedProfile->Get<TestOverride>()->active = false;
    EXPECT_FLOAT_EQ(Evaluate({0, 0, 0}).amount.value(), 1.0f);
}

TEST_F(VolumeTest, LayerMaskSelectsVolumes) {
    MakeVolume(7.0f, true, 0.0f, 3);
    EXPECT_FLOAT_EQ(Evaluate({0, 0, 0}, 1u).amount.value(), 1.0f);
    // The mask has one bit per layer, so layer 3 needs 1 << 3 = 8.
    EXPECT_FLOAT_EQ(Evaluate({0, 0, 0}, 1u << 3).amount.value(), 7.0f);
}

TEST_F(VolumeTest, LocalVolumeFadesOverItsBlendDistance) {
    eng::Volume* local = MakeVolume(3.0f, false);
    local->transform()->SetPosition({10.0f, 0.0f, 0.0f});
    // The size is the full edge length, so the box reaches 1 unit to each side of its centre,
    // which follows the object's position.
    local->AddBox(eng::Vector3::zero(), {2.0f, 2.0f, 2.0f});  // x from 9 to 11
    local->blendDistance = 4.0f;
    struct Case {
        float x;
        float expected;
    };
    // The factor falls linearly with the distance to the surface, 1 - distance / blendDistance,
    // and blends from the default 1 towards 3. At x = 12 that is 1 - 1 / 4 = 0.75 and 1 + 2 * 0.75
    // = 2.5.
    const Case cases[] = {
        {10.0f, 3.0f},  // inside
        {11.0f, 3.0f},  // on the face
        {12.0f, 2.5f},  // 1 of 4 units out: factor 0.75
        {13.0f, 2.0f},  // halfway
        {15.0f, 1.0f},  // at the blend distance: factor 0
        {20.0f, 1.0f},  // beyond
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(Evaluate({c.x, 0.0f, 0.0f}).amount.value(), c.expected, 1e-5f) << "x = " << c.x;
    }
}

TEST_F(VolumeTest, LocalVolumeWithoutBlendDistanceAppliesOnlyInside) {
    eng::Volume* local = MakeVolume(3.0f, false);
    local->AddSphere(eng::Vector3::zero(), 1.0f);
    // The scale is set after the sphere was added and still counts, so the shape is measured with
    // the transform at evaluation time.
    local->transform()->SetLocalScale({2.0f, 2.0f, 2.0f});  // radius 2 in the world
    EXPECT_FLOAT_EQ(Evaluate({1.9f, 0.0f, 0.0f}).amount.value(), 3.0f);
    EXPECT_FLOAT_EQ(Evaluate({2.1f, 0.0f, 0.0f}).amount.value(), 1.0f);
}

TEST_F(VolumeTest, RotatedBoxIsMeasuredInItsOwnSpace) {
    eng::Volume* local = MakeVolume(3.0f, false);
    local->AddBox(eng::Vector3::zero(), {10.0f, 1.0f, 1.0f});
    local->transform()->SetRotation(eng::Quaternion::Euler(0.0f, 90.0f, 0.0f));  // long axis along z now
    // Half the long axis is 5, so 4 along z is inside, while along x the box now ends at 0.5.
    // Ignoring the rotation would swap the two results.
    EXPECT_FLOAT_EQ(Evaluate({0.0f, 0.0f, 4.0f}).amount.value(), 3.0f);
    EXPECT_FLOAT_EQ(Evaluate({4.0f, 0.0f, 0.0f}).amount.value(), 1.0f);
}

TEST_F(VolumeTest, WithoutATriggerOnlyGlobalVolumesApply) {
    // Higher priority and a box around the origin: if a missing trigger were treated as a position
    // at the origin, this volume would win with 3.
    eng::Volume* local = MakeVolume(3.0f, false, 5.0f);
    local->AddBox(eng::Vector3::zero(), {100.0f, 100.0f, 100.0f});
    MakeVolume(2.0f, true, 0.0f);
    // The cast picks the overload that takes a transform as trigger; a null one means there is no
    // position to measure from.
    eng::VolumeManager::instance().Update(stack, static_cast<const eng::Transform*>(nullptr), 1u);
    EXPECT_FLOAT_EQ(stack.GetComponent<TestOverride>().amount.value(), 2.0f);
}

TEST_F(VolumeTest, NoInterpolationTakesTheValueOfAPartialVolume) {
    eng::Volume* volume = MakeVolume(1.0f);
    volume->sharedProfile->Get<TestOverride>()->index.Override(42);
    volume->weight = 0.1f;
    // Interpolation would give 42 * 0.1 = 4.2, cut to 4; this kind takes 42 at any weight above
    // zero.
    EXPECT_EQ(Evaluate({0, 0, 0}).index.value(), 42);
}

TEST_F(VolumeTest, DestroyedVolumeLeavesTheRegistry) {
    eng::Volume* volume = MakeVolume(8.0f);
    EXPECT_EQ(eng::VolumeManager::instance().GetVolumes(1u).size(), 1u);
    eng::Object::DestroyImmediate(volume->gameObject());
    // The volume is gone as soon as the call returns, without a frame having to run in between.
    EXPECT_TRUE(eng::VolumeManager::instance().GetVolumes(1u).empty());
    EXPECT_FLOAT_EQ(Evaluate({0, 0, 0}).amount.value(), 1.0f);
}

}  // namespace
