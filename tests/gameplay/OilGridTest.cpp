/*
 * Checks the dots an OilGrid spawns as children of its own object: their number, places, colour
 * and the final turn. The fixture builds a grid and its dot template, and one RunFrame then lets
 * the grid lay itself out, so a test sets its values before that frame. Bad sizes are seen through
 * the error lines the base fixture captures.
 */
#include "gameplay/OilGrid.h"

#include "OilGridTestSupport.h"
#include "engine/gfx/Material.h"
#include "engine/gfx/Shader.h"
#include "engine/gfx/scene/Renderer.h"

#include <cmath>

namespace {

class OilGridTest : public oiltest::WorldTest {
protected:
    // Sets every field after AddComponent, which works because the dots are made in the first
    // frame and not when the component is added. The caller must run that frame before looking at
    // the children.
    OilGrid* Grid(eng::Vector2 size, float spacing) {
        dot = eng::GameObject::CreateTemplate("Dot");
        // The template gets a material of its own, so the colour test can tell whether the dots
        // share it or received another one.
        dot->AddComponent<eng::MeshRenderer>()->SetSharedMaterial(std::make_shared<eng::Material>(nullptr));
        eng::GameObject* go = eng::GameObject::Create("Grid");
        // Off the origin on all axes, so a mix-up of local and world positions shows in the
        // results.
        go->transform()->SetPosition({2.0f, 5.0f, -3.0f});
        auto* grid = go->AddComponent<OilGrid>();
        grid->circlePrefab = dot;
        grid->SetSize(size);
        grid->spacing = spacing;
        grid->color = eng::Color{0.1f, 0.2f, 0.3f, 1.0f};
        return grid;
    }
    eng::GameObject* dot = nullptr;
};

TEST_F(OilGridTest, LaysOutASquareOfDotsThenTurnsItFortyFiveDegrees) {
    OilGrid* grid = Grid({3.0f, 2.0f}, 0.5f);
    eng::PlayerLoop::RunFrame();
    eng::Transform* t = grid->transform();
    ASSERT_EQ(t->childCount(), 6);
    EXPECT_NEAR(t->eulerAngles().y, 45.0f, 1e-3f);
    // Laid out before the turn: the local positions hold the grid (the turn is about the object's origin).
    int i = 0;
    for (int a = 0; a < 3; ++a) {
        // Children are numbered with z running fastest: child 3 is a = 1, c = 1, at local x 0.5
        // and z 0.5.
        for (int c = 0; c < 2; ++c, ++i) {
            const eng::Vector3 local = t->GetChild(i)->localPosition();
            EXPECT_NEAR(local.x, 0.5f * static_cast<float>(a), 1e-4f);
            // The dots lie at world height 0.2 whatever the height of the grid object, here 5,
            // which makes the local height -4.8.
            EXPECT_NEAR(local.y, 0.2f - 5.0f, 1e-4f);
            EXPECT_NEAR(local.z, 0.5f * static_cast<float>(c), 1e-4f);
        }
    }
    const auto* renderer = t->GetChild(0)->gameObject()->GetComponent<eng::MeshRenderer>();
    EXPECT_EQ(renderer->sharedMaterial()->GetColor(eng::Shader::PropertyToID("_Color")), grid->color);
    // Painting the template's own material would recolour everything else that uses it.
    EXPECT_NE(renderer->sharedMaterial(), dot->GetComponent<eng::MeshRenderer>()->sharedMaterial());
}

// Steps 0, 1 and 2 all lie below 2.5, so the third row is still made.
TEST_F(OilGridTest, AFractionalSizeGivesTheNextWholeCount) {
    OilGrid* grid = Grid({2.5f, 1.0f}, 1.0f);
    eng::PlayerLoop::RunFrame();
    EXPECT_EQ(grid->transform()->childCount(), 3);
}

TEST_F(OilGridTest, ABadSizeMakesNoDotsAndSaysSo) {
    // NaN fails every ordered comparison, so a loop bounded by it would end quietly; the test
    // demands an error line as well as no dots.
    OilGrid* grid = Grid({NAN, 2.0f}, 1.0f);
    eng::PlayerLoop::RunFrame();
    EXPECT_EQ(grid->transform()->childCount(), 0);
    EXPECT_TRUE(Contains(errors, "OilGrid"));
}

}  // namespace
