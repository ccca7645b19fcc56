/*
 * Checks scene loading, asynchronous loading, unload hooks and scene templates. Loads are
 * requests: they are queued and applied at the start of a later frame, so tests look at the active
 * scene before and after RunFrames. The fixture registers two scenes with one Recorder each, whose
 * callbacks show in Calls() when the old scene goes and the new one comes.
 */
#include "engine/core/Scene.h"

#include "CoreTestSupport.h"

#include <gmock/gmock.h>

using coretest::Calls;
using coretest::CoreTest;
using coretest::Recorder;
using ::testing::ElementsAre;

namespace {

class SceneTest : public CoreTest {
protected:
    void SetUp() override {
        // The base fixture is set up first, so the scenes are registered on top of its state.
        CoreTest::SetUp();
        eng::SceneManager::RegisterScene(
            "First", [](eng::Scene& s) { s.CreateGameObject("One")->AddComponent<Recorder>("1"); });
        eng::SceneManager::RegisterScene(
            "Second", [](eng::Scene& s) { s.CreateGameObject("Two")->AddComponent<Recorder>("2"); });
    }
};

TEST_F(SceneTest, LoadSceneIsAppliedAtTheStartOfTheNextFrame) {
    std::vector<std::string> loaded;
    eng::SceneManager::sceneLoaded += [&](eng::Scene& s) {
        loaded.push_back(s.name());
        Calls().push_back("sceneLoaded");
    };
    eng::SceneManager::LoadScene("First");
    EXPECT_EQ(eng::SceneManager::GetActiveScene().name(), "Untitled");
    RunFrames(1);
    EXPECT_EQ(eng::SceneManager::GetActiveScene().name(), "First");
    Calls().clear();
    eng::SceneManager::LoadScene("Second");
    RunFrames(1);
    EXPECT_THAT(loaded, ElementsAre("First", "Second"));
    // The old scene is fully destroyed before the new one wakes. sceneLoaded comes after Awake and
    // OnEnable but before Start, so a handler sees awake objects that have not started.
    EXPECT_THAT(Calls(), ElementsAre("1.OnDisable", "1.OnDestroy", "2.Awake", "2.OnEnable", "sceneLoaded",
                                     "2.Start", "2.FixedUpdate", "2.Update", "2.LateUpdate"));
    EXPECT_EQ(eng::GameObject::Find("One"), nullptr);
}

TEST_F(SceneTest, AnUnregisteredSceneLogsAnErrorAndChangesNothing) {
    eng::SceneManager::LoadScene("First");
    RunFrames(1);
    eng::SceneManager::LoadScene("Nowhere");
    auto op = eng::SceneManager::LoadSceneAsync("Nowhere");
    RunFrames(1);
    EXPECT_EQ(eng::SceneManager::GetActiveScene().name(), "First");
    // The failed request still returns an operation, already done, so code waiting on it does not
    // wait forever.
    EXPECT_TRUE(op->isDone());
    EXPECT_EQ(errors.size(), 2u);
}

TEST_F(SceneTest, AsyncLoadHoldsAtPointNineUntilActivationIsAllowed) {
    eng::SceneManager::LoadScene("First");
    RunFrames(1);
    auto op = eng::SceneManager::LoadSceneAsync("Second");
    // Set before the first frame runs, because the load could otherwise activate the scene. It
    // then stays at 0.9 however many frames pass.
    op->allowSceneActivation = false;
    EXPECT_FLOAT_EQ(op->progress(), 0.0f);
    RunFrames(3);
    EXPECT_FLOAT_EQ(op->progress(), 0.9f);
    EXPECT_FALSE(op->isDone());
    EXPECT_EQ(eng::SceneManager::GetActiveScene().name(), "First");
    bool completed = false;
    // Subscribed while the load is still held back, so the completion cannot be missed.
    op->completed += [&](eng::AsyncOperation&) { completed = true; };
    op->allowSceneActivation = true;
    RunFrames(1);
    EXPECT_TRUE(op->isDone());
    EXPECT_TRUE(completed);
    EXPECT_FLOAT_EQ(op->progress(), 1.0f);
    EXPECT_EQ(eng::SceneManager::GetActiveScene().name(), "Second");
}

TEST_F(SceneTest, UnloadUnusedAssetsRunsTheHooksAndCompletesNextFrame) {
    int freed = 0;
    const int token = eng::SceneManager::AddUnloadUnusedAssetsHook([&] { ++freed; });
    auto op = eng::SceneManager::UnloadUnusedAssets();
    EXPECT_FALSE(op->isDone());
    RunFrames(1);
    EXPECT_TRUE(op->isDone());
    EXPECT_EQ(freed, 1);
    eng::SceneManager::RemoveUnloadUnusedAssetsHook(token);
    // With the hook removed, another unload leaves the count at 1.
    eng::SceneManager::UnloadUnusedAssets();
    RunFrames(1);
    EXPECT_EQ(freed, 1);
}

TEST_F(SceneTest, TemplatesOfAScenAreInertAndGoWithIt) {
    eng::SceneManager::RegisterScene(
        "WithTemplate", [](eng::Scene& s) { s.CreateTemplate("Shot")->AddComponent<Recorder>("T"); });
    eng::SceneManager::LoadScene("WithTemplate");
    RunFrames(2);
    EXPECT_TRUE(Calls().empty());
    EXPECT_TRUE(eng::SceneManager::GetActiveScene().GetRootGameObjects().empty());
    // Even with true passed the search finds nothing, as the template is not one of the scene's
    // objects.
    EXPECT_TRUE(eng::Object::FindObjectsOfType<Recorder>(true).empty());
}

}  // namespace
