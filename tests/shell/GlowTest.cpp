/*
 * Checks the colour swing of a Glow and the lifetime of the material it draws with. While enabled,
 * the component puts its own copy on the renderer and writes the emission colour there; disabling
 * restores the original and drops the copy. Without a renderer it logs an error and makes no
 * material.
 */
#include "shell/Glow.h"

#include "AmbienceTestSupport.h"

#include "engine/core/Time.h"

namespace {

using ambiencetest::AmbienceTest;

class GlowTest : public AmbienceTest {};

TEST_F(GlowTest, TheEmissionColourSwingsBetweenTheTwoColours) {
    auto* renderer = Block("Lamp", {0, 0, 0});
    auto* glow = renderer->gameObject()->AddComponent<Glow>();
    struct Case {
        float time, f;
    };
    // lerpDuration 2: from start at 0 s to end at 2 s and back at 4 s.
    for (const Case c : {Case{0, 0}, Case{1, 0.5f}, Case{2, 1}, Case{3, 0.5f}, Case{4, 0}, Case{5, 0.5f}}) {
        // A plain blend from red to blue: at 1 s f is 0.5, giving red 0.5 and blue 0.5.
        const eng::Color expected =
            eng::Color(1, 0, 0, 1) + (eng::Color(0, 0, 1, 1) - eng::Color(1, 0, 0, 1)) * c.f;
        const eng::Color got = glow->ColorAt(c.time);
        EXPECT_NEAR(got.r, expected.r, 1e-5f) << c.time;
        EXPECT_NEAR(got.b, expected.b, 1e-5f) << c.time;
    }
    Frames(1);
    ASSERT_NE(glow->material, nullptr);
    EXPECT_TRUE(glow->material->IsKeywordEnabled("_EMISSION"));
    EXPECT_EQ(renderer->sharedMaterial(), glow->material) << "its own copy";
    const eng::Color c = glow->material->GetColor(eng::Shader::PropertyToID("_EmissionColor"));
    EXPECT_NEAR(c.b, glow->ColorAt(eng::Time::time()).b, 1e-5f);
}

TEST_F(GlowTest, WithoutARendererItLogsOnceAndStaysIdle) {
    auto* go = eng::GameObject::Create("NoRenderer");
    auto* glow = go->AddComponent<Glow>();
    Frames(3);
    // Enabling again must not repeat the error, so the list below has to hold exactly one entry.
    glow->SetEnabled(false);
    glow->SetEnabled(true);
    Frames(1);
    EXPECT_EQ(errors, (std::vector<std::string>{"Renderer component not found!"}));
    EXPECT_EQ(glow->material, nullptr);
}

TEST_F(GlowTest, ItsCopyIsReleasedOnDisableOverAThousandCycles) {
    auto* renderer = Block("Lamp", {0, 0, 0});
    const auto original = renderer->sharedMaterial();
    auto* glow = renderer->gameObject()->AddComponent<Glow>();
    Frames(1);
    std::vector<std::weak_ptr<eng::Material>> made;
    for (int cycle = 0; cycle < 1000; ++cycle) {
        // Weak pointers watch the copies without keeping them alive, so a copy that survives was
        // held elsewhere.
        made.push_back(glow->material);
        glow->SetEnabled(false);
        ASSERT_EQ(renderer->sharedMaterial(), original);
        ASSERT_EQ(glow->material, nullptr);
        glow->SetEnabled(true);
    }
    // The copy made by the last enable isn't in the list, so zero is the right count even with the
    // glow running.
    int alive = 0;
    for (const auto& w : made) alive += w.expired() ? 0 : 1;
    EXPECT_EQ(alive, 0);
    EXPECT_NE(glow->material, nullptr);
    EXPECT_EQ(original.use_count(), 2) << "the test and the glow's record; the renderer draws the copy";
}

}  // namespace
