/*
 * Checks a fader that draws a renderer with dithering copies of its materials while that renderer
 * stands between the camera and its target. Build lays out the scene, and the fader makes its
 * copies when it is enabled and drops them when disabled. IsOccluding needs both a fresh
 * visibility mark and a hit on the ray, so the tests mark the blocker before running a frame.
 * Running frames moves _fadeValue up or down, the Dither property follows it, and a value back at
 * 0 returns the original materials.
 */
#include "shell/OcclusionFader.h"

#include "AmbienceTestSupport.h"

#include "render/pipeline/ShaderIDs.h"
#include "render/pipeline/VantrelAdditionalCameraData.h"

namespace {

using ambiencetest::AmbienceTest;
using eng::Vector3;

class OcclusionFaderTest : public AmbienceTest {
protected:
    // The camera 10 up and 10 back from the boat, its volume trigger the boat; the fader watches `blocker`.
    void Build(const Vector3& blockerAt) {
        // The camera data keeps its camera at a set depth under a mount, as in the game's camera rig.
        auto* mount = eng::GameObject::Create("CameraMount");
        mount->transform()->SetPosition({0.0f, 10.0f, -10.0f});
        camera = MainCamera({0.0f, 10.0f, -10.0f});
        camera->transform()->SetParent(mount->transform(), true);
        boat = eng::GameObject::Create("Boat");
        camera->gameObject()->AddComponent<vantrel::VantrelAdditionalCameraData>()->volumeTrigger =
            boat->transform();
        // A zero depth offset and a zero local position put the camera exactly on the mount, so
        // the ray starts at (0, 10, -10).
        camera->gameObject()->GetComponent<vantrel::VantrelAdditionalCameraData>()->orthoZOffset = 0.0f;
        camera->transform()->SetLocalPosition(eng::Vector3::zero());
        blocker = Block("Bridge", blockerAt, {4.0f, 1.0f, 1.0f});
        original = blocker->sharedMaterial();
        auto* go = eng::GameObject::Create("Fader");
        // The object stays inactive until the list is filled, because the copies are built on
        // enable; on an active object the fader would be enabled with no renderers to copy.
        go->SetActive(false);
        fader = go->AddComponent<OcclusionFader>();
        fader->renderersToFade = {blocker};
        go->SetActive(true);
    }
    // The clock moves on first so that the mark carries the new frame's number rather than the
    // previous one.
    void Seen() {
        eng::RenderFrameClock::Advance();
        blocker->MarkVisible(eng::RenderFrameClock::current());
    }
    // Frames with the blocker seen by the camera each frame.
    void SeenFrames(int n) {
        for (int i = 0; i < n; ++i) {
            Seen();
            Frames(1);
        }
    }
    // Needs an enabled fader: disabling empties the list, and index 0 would then be out of range.
    float Dither() const {
        return fader->_fadeMaterials[0][0]->GetFloat(vantrel::ShaderIDs::Get().lit.Dither);
    }

    eng::Camera* camera = nullptr;
    eng::GameObject* boat = nullptr;
    eng::MeshRenderer* blocker = nullptr;
    std::shared_ptr<eng::Material> original;
    OcclusionFader* fader = nullptr;
};

TEST_F(OcclusionFaderTest, TheRayFromTheCameraToTheTargetDecides) {
    struct Case {
        const char* name;
        Vector3 at;
        bool visible;
        bool occluding;
    };
    // The ray ends at the origin, so (0, 5, -5) is its midpoint. (0, -5, 5) and (0, 15, -15) lie
    // on the same line but outside that segment, which tells a bounded ray from an endless one.
    const Case cases[] = {
        {"half way along the ray", {0.0f, 5.0f, -5.0f}, true, true},
        {"the same, but seen by no camera", {0.0f, 5.0f, -5.0f}, false, false},
        {"beside the ray", {6.0f, 5.0f, -5.0f}, true, false},
        {"beyond the target", {0.0f, -5.0f, 5.0f}, true, false},
        {"behind the camera", {0.0f, 15.0f, -15.0f}, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Rebuilding the fixture by hand gives each row a fresh scene; the calls stay paired with
        // the framework's own SetUp and TearDown.
        TearDown();
        SetUp();
        Build(c.at);
        if (c.visible) Seen();
        EXPECT_EQ(fader->IsOccluding(), c.occluding);
    }
    // Without a camera nothing occludes.
    eng::Object::DestroyImmediate(camera->gameObject());
    fader->gameObject()->SetActive(false);
    fader->gameObject()->SetActive(true);
    Seen();
    EXPECT_FALSE(fader->IsOccluding());
}

TEST_F(OcclusionFaderTest, ABlockerFadesOutInHalfASecondAndBackAfterItMoves) {
    Build({0.0f, 5.0f, -5.0f});
    ASSERT_EQ(fader->_fadeMaterials.size(), 1u);
    const auto fade = fader->_fadeMaterials[0][0];
    EXPECT_TRUE(fade->IsKeywordEnabled("_ALPHA_CLIP"));
    EXPECT_EQ(fade->GetInt(eng::Shader::PropertyToID("_RenderQueue")), 2450);
    // Enabling only prepares the copies; the renderer keeps its own material until a fade starts.
    EXPECT_EQ(blocker->sharedMaterial(), original);

    SeenFrames(1);
    EXPECT_TRUE(fader->_isFading);
    EXPECT_EQ(blocker->sharedMaterial(), fade) << "the fade copy is drawn while fading";
    // One frame adds 1/25, so 13 frames give 0.52 and 25 give 1.
    EXPECT_NEAR(fader->_fadeValue, 0.04f, 1e-5f);
    SeenFrames(12);
    EXPECT_NEAR(Dither(), 0.52f, 1e-4f);
    SeenFrames(12);
    EXPECT_FLOAT_EQ(fader->_fadeValue, 1.0f);
    SeenFrames(5);
    EXPECT_FLOAT_EQ(fader->_fadeValue, 1.0f) << "no overshoot";

    // Out of the way, it comes back over half a second and then draws its own materials again.
    blocker->transform()->SetPosition({20.0f, 5.0f, -5.0f});
    // 12 frames back from 1 leave 1 - 0.48 = 0.52; the 13 after them reach 0, which ends the fade.
    SeenFrames(12);
    EXPECT_TRUE(fader->_isFading);
    EXPECT_NEAR(Dither(), 0.52f, 1e-4f);
    SeenFrames(13);
    EXPECT_FALSE(fader->_isFading);
    EXPECT_EQ(blocker->sharedMaterial(), original);
}

TEST_F(OcclusionFaderTest, DisablingRestoresTheMaterialsAndNoCopiesPileUp) {
    Build({0.0f, 5.0f, -5.0f});
    SeenFrames(10);
    ASSERT_TRUE(fader->_isFading);
    std::vector<std::weak_ptr<eng::Material>> made;
    for (int cycle = 0; cycle < 1000; ++cycle) {
        // Taken before the disable and held weakly, so the list watches each copy without keeping
        // it alive. The copy made by the last enable is never added, hence the expected count of
        // 0.
        made.push_back(fader->_fadeMaterials[0][0]);
        fader->SetEnabled(false);
        ASSERT_EQ(blocker->sharedMaterial(), original);
        ASSERT_TRUE(fader->_fadeMaterials.empty());
        fader->SetEnabled(true);
    }
    // Only the copy of the current enable is alive.
    int alive = 0;
    for (const auto& w : made) alive += w.expired() ? 0 : 1;
    EXPECT_EQ(alive, 0);
    EXPECT_EQ(fader->_fadeMaterials.size(), 1u);
    EXPECT_EQ(original.use_count(), 3) << "the test, the renderer and the fader's record";
    EXPECT_FALSE(fader->_isFading);
    EXPECT_EQ(fader->_fadeValue, 0.0f);
}

TEST_F(OcclusionFaderTest, BeginFadingPutsTheFadeMaterialsInPlaceAtOnce) {
    // Beside the ray, so the explicit call is what starts this fade.
    Build({6.0f, 5.0f, -5.0f});
    fader->BeginFading();
    EXPECT_EQ(blocker->sharedMaterial(), fader->_fadeMaterials[0][0]);
    // Nothing occludes, so the value stays at 0 and the next frame ends the fade.
    SeenFrames(1);
    EXPECT_EQ(blocker->sharedMaterial(), original);
}

}  // namespace
