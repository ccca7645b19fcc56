/*
 * Paints oil into a small authored grid, lets the manager make its working copy in the first
 * frame, then puts collectors over chosen cells and runs cleaning passes. A pass clears the cells'
 * red channel, fills the static tank on UpgradeStation, credits the boat's progress by area,
 * records the cells for saving and queues a clean check. Other tests cover what the manager hands
 * to the shaders and how the drawn picture follows the data. Most call the pass or the physics
 * step directly, so the counts depend on no frame timing; the working grid exists only after the
 * first frame.
 */
#include "gameplay/OilGridManager.h"

#include "OilGridTestSupport.h"
#include "engine/core/Time.h"
#include "engine/gfx/Graphics.h"
#include "engine/gfx/GraphicsDevice.h"
#include "engine/platform/Display.h"
#include "gameplay/BoatScript.h"
#include "gameplay/FullCleanChecker.h"
#include "gameplay/OilGridSlurper.h"
#include "shell/SaveManager.h"

#include <gtest/gtest.h>

namespace {

using eng::Vector2;
using eng::Vector2Int;
using eng::Vector3;

// The area code stored in a cell's green channel. The manager decodes it to area 2, which is why
// the tests look at index 2 of the boat's progress and of the checker.
constexpr std::uint8_t kArea2 = 28;

// Holds raw pointers into the scene, which are valid once Build has run. Tests usually call Build,
// then StartPlay, then Collector: a collector registers itself on creation, so it can be added
// after the first frame and used at once.
class OilGridManagerTest : public oiltest::WorldTest {
protected:
    // The manager first (its creation empties the collector list), then the rest of the cleaning scene.
    void Build(std::shared_ptr<WorldGridData> authored, const Vector3& managerPosition = {0, 0, 0}) {
        eng::GameObject* managerObject = eng::GameObject::Create("OilGridManager");
        managerObject->transform()->SetPosition(managerPosition);
        manager = managerObject->AddComponent<OilGridManager>();
        checker = eng::GameObject::Create("FullCleanChecker")->AddComponent<FullCleanChecker>();
        source = eng::GameObject::Create("Oil Grid")->AddComponent<WorldGrid>();
        // Tests pass in a copy of their shared pointer and keep their own, so they can still
        // inspect the authored texels after play has changed the working ones.
        source->data = std::move(authored);
        saveManager = eng::GameObject::Create("SaveManager")->AddComponent<SaveManager>();
        boatObject = eng::GameObject::Create("Boat");
        boat = boatObject->AddComponent<BoatScript>();
        // One progress slot for each index from 0 to 7; area 2 counts in slot 2.
        boat->testOilCollected.assign(8, 0.0f);
        boat->saveManagerScript = saveManager;
        manager->boat = boat;
        manager->sourceGrid = source;
        // The capacity is static, so it is set for each scene. At 0.25 per cell, 20 leaves plenty
        // of room for the tests that do not care about a full tank.
        UpgradeStation::maxOil = 20.0f;
    }
    // Runs the first frame: every Start (the working grid is made) and one physics step.
    void StartPlay() { eng::PlayerLoop::RunFrame(); }

    // A collector on the boat covering the cells whose minimum corner is `cell`, `w` x `h` cells (cell size
    // 1).
    OilGridSlurper* Collector(const char* name, Vector2Int cell, int w, int h) {
        eng::GameObject* go = eng::GameObject::Create(name, boatObject->transform());
        go->transform()->SetPosition({cell.x + w * 0.5f, 0.0f, cell.y + h * 0.5f});
        auto* slurper = go->AddComponent<OilGridSlurper>();
        // The 0.2 taken off keeps the edges away from the cell borders. For cell 2 and a width of
        // 2 the centre is 3 and the span 2.1 to 3.9, which touches cells 2 and 3 and no neighbour.
        slurper->size = {w - 0.2f, h - 0.2f};
        return slurper;
    }

    // Needs the working grid, so call it only after StartPlay and only when an authored grid was
    // given.
    WorldGridData& Working() { return *manager->grid->data; }

    OilGridManager* manager = nullptr;
    FullCleanChecker* checker = nullptr;
    WorldGrid* source = nullptr;
    SaveManager* saveManager = nullptr;
    eng::GameObject* boatObject = nullptr;
    BoatScript* boat = nullptr;
};

TEST_F(OilGridManagerTest, PlayWorksOnACopyInTheManagersOwnGrid) {
    auto authored = oiltest::MakeGrid(10, 10, kArea2);
    oiltest::PaintCell(*authored, {2, 2}, kArea2);
    Build(authored);
    EXPECT_EQ(OilGridManager::instance.get(), manager);
    StartPlay();
    ASSERT_TRUE(manager->grid);
    EXPECT_NE(manager->grid.get(), source);
    EXPECT_EQ(manager->grid->gameObject(), manager->gameObject());
    // Comparing the pointers shows that the data itself was copied; two grids sharing one data
    // object would let play wipe the authored oil.
    EXPECT_NE(manager->grid->data, source->data);
    EXPECT_EQ(manager->grid->data->name, "Test World Grid Data (Copy)");
    EXPECT_EQ(manager->grid->newRect, authored->originalRect);
    Collector("Collector", {2, 2}, 1, 1);
    manager->UpdateDataTexture();
    EXPECT_EQ(oiltest::CellTexel(Working(), {2, 2}).r, 0);
    EXPECT_EQ(oiltest::CellTexel(*authored, {2, 2}).r, 255);  // the authored texels survive
    // Instantiating again brings the authored oil back.
    manager->InstantiateOilGrid();
    EXPECT_EQ(oiltest::CellTexel(Working(), {2, 2}).r, 255);
}

// Here the source grid sits on the manager's own object, where a plain component lookup would find
// it. The manager must still make a second grid, or cleaning would write into the authored data.
TEST_F(OilGridManagerTest, AnAuthoredGridOnTheManagersObjectIsNotUsedAsTheWorkingGrid) {
    auto authored = oiltest::MakeGrid(4, 4);
    eng::GameObject* managerObject = eng::GameObject::Create("OilGridManager");
    manager = managerObject->AddComponent<OilGridManager>();
    source = managerObject->AddComponent<WorldGrid>();
    source->data = authored;
    manager->sourceGrid = source;
    StartPlay();
    ASSERT_TRUE(manager->grid);
    EXPECT_NE(manager->grid.get(), source);
    EXPECT_EQ(source->data, authored);
}

TEST_F(OilGridManagerTest, FourOilyCellsOfArea2) {
    auto authored = oiltest::MakeGrid(10, 10);
    for (Vector2Int c : {Vector2Int{2, 2}, Vector2Int{3, 2}, Vector2Int{2, 3}, Vector2Int{3, 3}}) {
        oiltest::PaintCell(*authored, c, kArea2);
    }
    Build(authored);
    StartPlay();
    Collector("Collector", {2, 2}, 2, 2);
    // Taken before the pass, because creating the working texture may already have uploaded it;
    // only the difference counts.
    const auto uploads = Working().texture->applyCount();
    manager->UpdateDataTexture();
    // Each cell is worth 0.25 in the tank but a whole 1 in the area's progress, so four cells give
    // 1.0 here and 4.0 on the next line.
    EXPECT_FLOAT_EQ(UpgradeStation::oil, 1.0f);
    EXPECT_FLOAT_EQ(boat->testOilCollected[2], 4.0f);
    // Cells are recorded row by row, x running fastest: both cells of y = 2 come before those of y
    // = 3.
    EXPECT_EQ(saveManager->collectedOilGridCells, (std::vector<Vector2Int>{{2, 2}, {3, 2}, {2, 3}, {3, 3}}));
    for (Vector2Int c : saveManager->collectedOilGridCells) {
        // Only red, the oil amount, goes to 0. The area code in green and the other two channels
        // have to survive, since the cell still belongs to its area once clean.
        EXPECT_EQ(oiltest::CellTexel(Working(), c), eng::Color32(0, kArea2, 5, 250));
    }
    EXPECT_TRUE(boat->inGridOil);
    EXPECT_TRUE(boat->inOil);
    EXPECT_EQ(boat->PendingInvokeCount("ResetInOil"), 1);  // one reset for the four cells of the pass
    EXPECT_TRUE(checker->area(2).checkQueued);
    EXPECT_FALSE(checker->area(1).checkQueued);
    // The check is put off by half a second from the current time instead of running within the
    // pass.
    EXPECT_FLOAT_EQ(checker->checkTime(), eng::Time::time() + 0.5f);
    EXPECT_EQ(Working().texture->applyCount(), uploads + 1);  // one upload per pass

    // Nothing left: no credit, no upload, no further reset, and the boat is no longer in grid oil.
    manager->UpdateDataTexture();
    EXPECT_FLOAT_EQ(UpgradeStation::oil, 1.0f);
    EXPECT_EQ(boat->PendingInvokeCount("ResetInOil"), 1);
    EXPECT_FALSE(boat->inGridOil);
    EXPECT_EQ(Working().texture->applyCount(), uploads + 1);
}

TEST_F(OilGridManagerTest, TheCellThatFillsTheTankIsTakenWhole) {
    auto authored = oiltest::MakeGrid(10, 10);
    oiltest::PaintCell(*authored, {4, 4}, kArea2);
    oiltest::PaintCell(*authored, {5, 4}, kArea2);
    Build(authored);
    StartPlay();
    Collector("Collector", {4, 4}, 2, 1);
    UpgradeStation::oil = UpgradeStation::maxOil - 0.1f;
    manager->UpdateDataTexture();
    EXPECT_NEAR(UpgradeStation::oil, UpgradeStation::maxOil + 0.15f, 1e-5f);
    EXPECT_EQ(oiltest::CellTexel(Working(), {4, 4}).r, 0);
    EXPECT_EQ(oiltest::CellTexel(Working(), {5, 4}).r, 255);
    EXPECT_EQ(saveManager->collectedOilGridCells.size(), 1u);
    EXPECT_TRUE(boat->inGridOil);
    // A full tank still detects oil.
    manager->UpdateDataTexture();
    EXPECT_TRUE(boat->inGridOil);
    EXPECT_EQ(saveManager->collectedOilGridCells.size(), 1u);
}

// A covers columns 2 and 3, B columns 3 and 4, so column 3 is shared. Eight covered cells hold
// only six different ones, which gives 6 x 0.25 = 1.5 in the tank.
TEST_F(OilGridManagerTest, OverlappingCollectorsTakeACellOnceAndRunInRegistrationOrder) {
    auto authored = oiltest::MakeGrid(10, 10);
    for (int x = 2; x <= 4; ++x) {
        for (int y = 2; y <= 3; ++y) oiltest::PaintCell(*authored, {x, y}, kArea2);
    }
    Build(authored);
    StartPlay();
    OilGridSlurper* a = Collector("A", {2, 2}, 2, 2);
    OilGridSlurper* b = Collector("B", {3, 2}, 2, 2);
    ASSERT_EQ(manager->slurpers.size(), 2u);
    // Disabled and enabled again, A moves to the end and is processed last.
    a->SetEnabled(false);
    EXPECT_EQ(manager->slurpers.size(), 1u);
    a->SetEnabled(true);
    ASSERT_EQ(manager->slurpers.size(), 2u);
    EXPECT_EQ(manager->slurpers[0].get(), b);
    EXPECT_EQ(manager->slurpers[1].get(), a);
    manager->UpdateDataTexture();
    EXPECT_FLOAT_EQ(UpgradeStation::oil, 1.5f);
    EXPECT_FLOAT_EQ(boat->testOilCollected[2], 6.0f);
    // B runs first and takes its four cells including the shared column; A is left with the two
    // cells of column 2.
    EXPECT_EQ(saveManager->collectedOilGridCells,
              (std::vector<Vector2Int>{{3, 2}, {4, 2}, {3, 3}, {4, 3}, {2, 2}, {2, 3}}));
}

// Area codes that lead to no valid progress slot must not index past the boat's eight entries. The
// cells are still cleaned, recorded and put in the tank, three times 0.25.
TEST_F(OilGridManagerTest, OilWithoutAnAreaOrPastTheLastAreaCreditsOnlyTheTank) {
    auto authored = oiltest::MakeGrid(10, 10);
    oiltest::PaintCell(*authored, {1, 1}, 0);   // no area
    oiltest::PaintCell(*authored, {2, 1}, 60);  // decodes past area 7
    oiltest::PaintCell(*authored, {3, 1}, 60);
    Build(authored);
    StartPlay();
    Collector("Collector", {1, 1}, 3, 1);
    manager->UpdateDataTexture();
    EXPECT_FLOAT_EQ(UpgradeStation::oil, 0.75f);
    for (float progress : boat->testOilCollected) EXPECT_FLOAT_EQ(progress, 0.0f);
    EXPECT_EQ(saveManager->collectedOilGridCells, (std::vector<Vector2Int>{{1, 1}, {2, 1}, {3, 1}}));
    EXPECT_EQ(oiltest::CellTexel(Working(), {2, 1}), eng::Color32(0, 60, 5, 250));
    for (int area = 0; area < 8; ++area) EXPECT_FALSE(checker->area(area).checkQueued);
    // The largest float stands for no check being scheduled, so oil without a valid area leaves
    // the checker idle.
    EXPECT_EQ(checker->checkTime(), std::numeric_limits<float>::max());
    // Two cells carry the out-of-range code, yet the pass logs a single warning.
    EXPECT_EQ(std::count(warnings.begin(), warnings.end(), "Grid oil in area 9+ found."), 1);
}

// The low collector spans cells -2 to 0 and the high one 3 to 5 on a 4 x 4 grid, so each has
// exactly one real cell, (0, 0) and (3, 3). The others must be dropped before a texel is read.
TEST_F(OilGridManagerTest, CellsOffTheTextureAreSkipped) {
    auto authored = oiltest::MakeGrid(4, 4);
    oiltest::PaintCell(*authored, {0, 0}, kArea2);
    oiltest::PaintCell(*authored, {3, 3}, kArea2);
    Build(authored);
    StartPlay();
    Collector("Low", {-2, -2}, 3, 3);
    Collector("High", {3, 3}, 3, 3);
    manager->UpdateDataTexture();
    EXPECT_EQ(saveManager->collectedOilGridCells, (std::vector<Vector2Int>{{0, 0}, {3, 3}}));
    EXPECT_TRUE(errors.empty());
}

TEST_F(OilGridManagerTest, WithSlurpingOffNothingChangesButTheFadeRuns) {
    auto authored = oiltest::MakeGrid(4, 4);
    oiltest::PaintCell(*authored, {1, 1}, kArea2);
    Build(authored);
    StartPlay();
    Collector("Collector", {1, 1}, 1, 1);
    manager->enableOilSlurping = false;
    // Set by hand so that a manager which cleared the flag while slurping is off would be caught.
    boat->inGridOil = true;
    // An impossible value is planted first; finding 0.02 afterwards proves that the step wrote it,
    // even though no cleaning ran.
    manager->blitMaterial()->SetFloat(OilGridManager::SlurpTimeShaderID, -7.0f);
    manager->FixedUpdate();
    EXPECT_EQ(oiltest::CellTexel(Working(), {1, 1}).r, 255);
    EXPECT_TRUE(boat->inGridOil);  // keeps its last value
    EXPECT_FLOAT_EQ(UpgradeStation::oil, 0.0f);
    EXPECT_FLOAT_EQ(manager->blitMaterial()->GetFloat(OilGridManager::SlurpTimeShaderID), 0.02f);
}

TEST_F(OilGridManagerTest, TheFadeStepIsTheFixedStepOverTheFadeTime) {
    Build(oiltest::MakeGrid(4, 4));
    StartPlay();
    struct Case {
        float fadeTime;
        float slurpTime;
    };
    // With a fixed step of 0.02 s, a fade time of 1 gives 0.02 per step and 0.5 gives 0.04. Zero
    // and negative times give 1, the whole fade in one step, which also avoids dividing by zero.
    for (const Case c : {Case{1.0f, 0.02f}, Case{0.5f, 0.04f}, Case{0.0f, 1.0f}, Case{-1.0f, 1.0f}}) {
        manager->slurpFadeTime = c.fadeTime;
        manager->FixedUpdate();
        EXPECT_FLOAT_EQ(manager->blitMaterial()->GetFloat(OilGridManager::SlurpTimeShaderID), c.slurpTime)
            << c.fadeTime;
    }
}

TEST_F(OilGridManagerTest, PublishesTheGridGlobals) {
    // The rectangle is 10 by 4 units with cells of 0.5, hence a texture of 20 by 8 texels. Width
    // and height differ so that swapping them would show.
    Build(WorldGridData::Create("G", eng::Rect(-5, 2, 10, 4), 0.5f), {3, 0, 4});
    StartPlay();
    using eng::Shader;
    EXPECT_EQ(Shader::GetGlobalTexture(OilGridManager::RenderTextureShaderID), manager->renderTexture());
    ASSERT_NE(manager->renderTexture(), nullptr);
    EXPECT_EQ(manager->renderTexture()->width(), 20);
    EXPECT_EQ(manager->renderTexture()->height(), 8);
    EXPECT_EQ(manager->renderTexture()->graphicsFormat(), eng::GraphicsFormat::R8G8B8A8_SRGB);
    EXPECT_EQ(manager->renderTexture()->depthBufferBits(), 0);
    // Laid out as 1/width, 1/height, width, height.
    EXPECT_EQ(Shader::GetGlobalVector(OilGridManager::RenderTextureTexelSizeShaderID),
              eng::Vector4(1.0f / 20, 1.0f / 8, 20, 8));
    // The rectangle is published in world space: x is -5 + 3 = -2 and its second coordinate is 2 +
    // 4 = 6, taken from the object's z. The size stays as authored.
    EXPECT_EQ(Shader::GetGlobalVector(OilGridManager::RectShaderID), eng::Vector4(-2, 6, 10, 4));
    EXPECT_EQ(manager->blitMaterial()->GetTexture(OilGridManager::DataTextureShaderID), Working().texture);
    EXPECT_EQ(manager->blitMaterial()->shader()->name(), OilGridManager::BlitShaderName);
    // The rectangle follows the grid's object every frame.
    manager->gameObject()->transform()->SetPosition({0, 0, 0});
    eng::PlayerLoop::RunFrame();
    EXPECT_EQ(Shader::GetGlobalVector(OilGridManager::RectShaderID), eng::Vector4(-5, 2, 10, 4));
}

// The shader array has a fixed 16 slots whatever the length of the list: missing entries are
// filled with (0, 0, 1, 0) and surplus ones are cut off.
TEST_F(OilGridManagerTest, SixteenAreaWaterVectorsAndTheOilSwitch) {
    Build(oiltest::MakeGrid(4, 4));
    manager->areaWaterSettings = {{0.5f, 0.25f, 0.75f}, {1, 0, 0}, {0.1f, 0.2f, 0.3f}};
    StartPlay();
    using eng::Shader;
    std::vector<eng::Vector4> vectors = Shader::GetGlobalVectorArray(OilGridManager::AreaWaterSettingsID);
    ASSERT_EQ(vectors.size(), 16u);
    EXPECT_EQ(vectors[0], eng::Vector4(0.5f, 0.25f, 0.75f, 0));
    EXPECT_EQ(vectors[1], eng::Vector4(1, 0, 0, 0));
    EXPECT_EQ(vectors[2], eng::Vector4(0.1f, 0.2f, 0.3f, 0));
    for (std::size_t i = 3; i < 16; ++i) EXPECT_EQ(vectors[i], eng::Vector4(0, 0, 1, 0)) << i;
    EXPECT_EQ(Shader::GetGlobalInt(OilGridManager::RenderOilShaderID), 1);

    // 17 entries are one more than fits. Only a normal frame follows, so this also shows that the
    // settings and the switch are published again during play.
    manager->areaWaterSettings.assign(17, AreaWaterSettings{0.9f, 0.9f, 0.9f});
    manager->enableOilRendering = false;
    eng::PlayerLoop::RunFrame();
    vectors = Shader::GetGlobalVectorArray(OilGridManager::AreaWaterSettingsID);
    EXPECT_EQ(vectors.size(), 16u);
    EXPECT_EQ(vectors[15], eng::Vector4(0.9f, 0.9f, 0.9f, 0));
    EXPECT_EQ(Shader::GetGlobalInt(OilGridManager::RenderOilShaderID), 0);
}

// A scene whose grid has no data logs an error and publishes zero vectors, so no size is ever
// inverted. A collector and a pass must still be harmless with nothing to work on.
TEST_F(OilGridManagerTest, WithoutAnAuthoredGridThereIsNoOilAndNoTexelSize) {
    Build(nullptr);
    StartPlay();
    EXPECT_EQ(manager->renderTexture(), nullptr);
    EXPECT_EQ(eng::Shader::GetGlobalVector(OilGridManager::RenderTextureTexelSizeShaderID),
              eng::Vector4::zero());
    EXPECT_EQ(eng::Shader::GetGlobalVector(OilGridManager::RectShaderID), eng::Vector4::zero());
    EXPECT_TRUE(Contains(errors, "no authored grid"));
    Collector("Collector", {0, 0}, 1, 1);
    manager->UpdateDataTexture();  // nothing to clean, nothing thrown
}

TEST_F(OilGridManagerTest, ThePassRunsInThePhysicsStepAndInOilEndsASecondLater) {
    auto authored = oiltest::MakeGrid(6, 6);
    oiltest::PaintCell(*authored, {2, 2}, kArea2);
    Build(authored);
    StartPlay();
    Collector("Collector", {2, 2}, 1, 1);
    eng::PlayerLoop::RunFrame();
    EXPECT_EQ(saveManager->collectedOilGridCells, (std::vector<Vector2Int>{{2, 2}}));
    EXPECT_TRUE(boat->inOil);
    // The frame above cleaned the cell and started the reset. 40 more frames of 0.02 s are 0.8 s,
    // still inside the second; the next 20 bring it to 1.2 s, past it.
    for (int frame = 0; frame < 40; ++frame) eng::PlayerLoop::RunFrame();
    EXPECT_TRUE(boat->inOil);
    for (int frame = 0; frame < 20; ++frame) eng::PlayerLoop::RunFrame();
    EXPECT_FALSE(boat->inOil);
}

// With a device, the drawn oil follows the data over slurpFadeTime and the area code survives.
TEST_F(OilGridManagerTest, TheDrawnOilFadesOverTheFadeTime) {
    // The test creates and destroys a display of its own, so it steps aside when another one is
    // already current.
    if (eng::Display::Current() != nullptr) GTEST_SKIP() << "a display is alive";
    std::string error;
    auto display = eng::Display::Create({eng::DisplayMode::Headless, 16, 16}, &error);
    ASSERT_TRUE(display) << "no headless GL device: " << error;
    auto authored = oiltest::MakeGrid(8, 4, 0);
    oiltest::PaintCell(*authored, {1, 1}, kArea2);
    oiltest::PaintCell(*authored, {6, 2}, 50);
    Build(authored);
    StartPlay();
    manager->slurpFadeTime = 0.1f;  // five steps of 0.02 s
    std::vector<eng::Color32> drawn;
    const Vector2Int texel = OilGridTexel::CellToTexel({1, 1}, Working().cellDimensions);
    // Looks into `drawn` by reference, so it shows the picture of the latest ReadPixels. The 8 is
    // the width of this grid in texels.
    const auto at = [&](Vector2Int t) { return drawn[OilGridTexel::TexelIndex(t.x, t.y, 8)]; };
    ASSERT_TRUE(manager->renderTexture()->ReadPixels(drawn));
    EXPECT_EQ(at(texel), eng::Color32(255, kArea2, 5, 250));

    Collector("Collector", {1, 1}, 1, 1);
    int previous = 255;
    int steps = 0;
    // The limit of 10 keeps a fade that never arrives from looping forever; the count would then
    // be 10 and fail the upper bound below.
    while (steps < 10) {
        // The first of these steps both cleans the cell and begins its fade; later ones find no
        // oil and only carry the fade on.
        manager->FixedUpdate();
        ++steps;
        ASSERT_TRUE(manager->renderTexture()->ReadPixels(drawn));
        const eng::Color32 c = at(texel);
        EXPECT_EQ(c.g, kArea2);
        EXPECT_EQ(c.b, 5);
        EXPECT_EQ(c.a, 250);
        if (c.r == 0) break;
        EXPECT_LT(c.r, previous);
        previous = c.r;
    }
    // 0.1 s at 0.02 s a step is five steps of about 51 red levels each. A sixth is allowed for
    // rounding in the 8-bit picture.
    EXPECT_GE(steps, 5);
    EXPECT_LE(steps, 6);
    // The untouched cell is drawn as it is.
    EXPECT_EQ(at(OilGridTexel::CellToTexel({6, 2}, Working().cellDimensions)), eng::Color32(255, 50, 5, 250));

    // Once the fade has surely arrived, the steps draw nothing and the picture stays as it is.
    for (int i = 0; i < 10; ++i) manager->FixedUpdate();
    // The baseline is taken after ten further steps, so that trailing draws of the first fade are
    // not counted as idle ones.
    const std::uint64_t draws = eng::Graphics::DrawCount();
    for (int i = 0; i < 20; ++i) manager->FixedUpdate();
    EXPECT_EQ(eng::Graphics::DrawCount(), draws);
    ASSERT_TRUE(manager->renderTexture()->ReadPixels(drawn));
    EXPECT_EQ(at(texel), eng::Color32(0, kArea2, 5, 250));
    // New oil cleaned (the data changes) starts the fade again.
    Collector("Second", {6, 2}, 1, 1);
    manager->FixedUpdate();
    EXPECT_GT(eng::Graphics::DrawCount(), draws);
    ASSERT_TRUE(manager->renderTexture()->ReadPixels(drawn));
    // After one step of the new fade the red has only begun to fall, so the check asks for less
    // than 255 and not for 0.
    EXPECT_LT(at(OilGridTexel::CellToTexel({6, 2}, Working().cellDimensions)).r, 255);
    // Objects holding GPU resources go before the display.
    eng::PlayerLoop::ResetForTests();
    // Shader globals can still refer to the render texture, and pooled textures outlive the scene,
    // so both are emptied while `display` is in scope. It is destroyed when the test returns,
    // after `authored`, which was declared later.
    eng::Shader::ResetGlobals();
    eng::RenderTexture::ClearTemporaryPool();
}

}  // namespace
