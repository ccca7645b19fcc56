/*
 * Checks how collectors enter and leave the manager's `slurpers` list, and where the corners of a
 * collector's rectangle lie in the world. The component's own enable and disable steps do the
 * listing, so the tests drive it by adding, switching and destroying components and then read the
 * list directly. No frame is run: each change must show as soon as the call returns.
 */
#include "gameplay/OilGridSlurper.h"

#include "OilGridTestSupport.h"
#include "gameplay/OilGridManager.h"

#include <gtest/gtest.h>

namespace {

using eng::Vector3;

class OilGridSlurperTest : public oiltest::WorldTest {};

TEST_F(OilGridSlurperTest, RegistersOnceAtTheEndWhileEnabled) {
    // The manager has to exist first, since a collector lists itself at the moment it is enabled
    // and AddComponent already enables it.
    auto* manager = eng::GameObject::Create("OilGridManager")->AddComponent<OilGridManager>();
    eng::GameObject* boat = eng::GameObject::Create("Boat");
    auto* a = eng::GameObject::Create("A", boat->transform())->AddComponent<OilGridSlurper>();
    auto* b = eng::GameObject::Create("B", boat->transform())->AddComponent<OilGridSlurper>();
    ASSERT_EQ(manager->slurpers.size(), 2u);
    a->OnEnable();  // a second enable never lists it twice
    ASSERT_EQ(manager->slurpers.size(), 2u);
    // The order tells more than the size: a list that appends holds a, b at first, and only moving
    // a to the end on its second enable gives b, a. Ignoring the repeated call would leave a in
    // front.
    EXPECT_EQ(manager->slurpers[0].get(), b);
    EXPECT_EQ(manager->slurpers[1].get(), a);
    eng::Object::DestroyImmediate(b);
    ASSERT_EQ(manager->slurpers.size(), 1u);
    EXPECT_EQ(manager->slurpers[0].get(), a);
}

TEST_F(OilGridSlurperTest, ACollectorEnabledBeforeTheManagerStaysUnregistered) {
    eng::GameObject* boat = eng::GameObject::Create("Boat");
    auto* early = eng::GameObject::Create("Early", boat->transform())->AddComponent<OilGridSlurper>();
    // The new manager does not search for collectors that are already enabled, so the list stays
    // empty until the collector goes through another enable.
    auto* manager = eng::GameObject::Create("OilGridManager")->AddComponent<OilGridManager>();
    EXPECT_TRUE(manager->slurpers.empty());
    early->SetEnabled(false);
    early->SetEnabled(true);
    ASSERT_EQ(manager->slurpers.size(), 1u);
    EXPECT_EQ(manager->slurpers[0].get(), early);
    // Switching off the whole object must unlist the collector just as disabling the component
    // does.
    early->gameObject()->SetActive(false);
    EXPECT_TRUE(manager->slurpers.empty());
}

TEST_F(OilGridSlurperTest, TheCollectorRectangleFollowsTheFullTransform) {
    eng::GameObject* boat = eng::GameObject::Create("Boat");
    boat->transform()->SetPosition({10, 1, 20});
    boat->transform()->SetEulerAngles({0, 90, 0});
    eng::GameObject* go = eng::GameObject::Create("Collector", boat->transform());
    // The stretch is on x alone, so a forgotten scale shows: the z values below would be 21 and 19
    // instead of 22 and 18.
    go->transform()->SetLocalScale({2, 1, 1});
    auto* slurper = go->AddComponent<OilGridSlurper>();
    slurper->size = {2, 4};
    const std::array<Vector3, 4> p = slurper->GetRectanglePoints();
    // Local (-1, 0, -2) scaled to (-2, 0, -2), turned 90 degrees about Y to (-2, 0, 2), moved by the boat.
    const Vector3 expected[4] = {{8, 1, 22}, {8, 1, 18}, {12, 1, 18}, {12, 1, 22}};
    // The corner order counts too. In local x and z it runs (-1, -2), (1, -2), (1, 2), (-1, 2),
    // once round the edge without crossing the rectangle.
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(p[static_cast<std::size_t>(i)].x, expected[i].x, 1e-4f) << i;
        EXPECT_NEAR(p[static_cast<std::size_t>(i)].y, expected[i].y, 1e-4f) << i;
        EXPECT_NEAR(p[static_cast<std::size_t>(i)].z, expected[i].z, 1e-4f) << i;
    }
}

}  // namespace
