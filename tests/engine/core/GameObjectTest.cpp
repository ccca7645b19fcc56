/*
 * Checks the life cycle of game objects and their behaviours: when callbacks run, in what order,
 * and how active and enabled flags, lookups and exceptions affect them. Recorder behaviours append
 * "<label>.<Callback>" to the static Calls() list, which the fixture empties before a test, and
 * the tests compare that list with the expected sequence. Waking and enabling can happen directly
 * inside a call such as AddComponent or SetActive, while Start and the update callbacks need
 * RunFrames.
 */
#include "engine/core/GameObject.h"

#include "CoreTestSupport.h"
#include "engine/core/Scene.h"

#include <gmock/gmock.h>

using coretest::Calls;
using coretest::CoreTest;
using coretest::LateRecorder;
using coretest::Only;
using coretest::Recorder;
using ::testing::ElementsAre;

namespace {

class GameObjectTest : public CoreTest {};

TEST_F(GameObjectTest, SceneLoadWakesEveryoneBeforeAnyStart) {
    eng::SceneManager::RegisterScene("LifecycleScene", [](eng::Scene& scene) {
        scene.CreateGameObject("A")->AddComponent<Recorder>("A");
        eng::GameObject* b = scene.CreateGameObject("B");
        b->AddComponent<Recorder>("B");
        // C is made through GameObject::Create rather than through the scene, yet it must wait and
        // wake together with the others.
        eng::GameObject::Create("C", b->transform())->AddComponent<Recorder>("C");
        // Nothing wakes while the builder runs.
        EXPECT_TRUE(Calls().empty());
    });
    eng::SceneManager::LoadScene("LifecycleScene");
    RunFrames(1);
    // Callbacks run phase by phase, not object by object, so a Start can rely on every Awake and
    // OnEnable of the scene having run.
    EXPECT_THAT(Calls(), ElementsAre("A.Awake", "B.Awake", "C.Awake", "A.OnEnable", "B.OnEnable",
                                     "C.OnEnable", "A.Start", "B.Start", "C.Start", "A.FixedUpdate",
                                     "B.FixedUpdate", "C.FixedUpdate", "A.Update", "B.Update", "C.Update",
                                     "A.LateUpdate", "B.LateUpdate", "C.LateUpdate"));
}

TEST_F(GameObjectTest, ExecutionOrderAppliesToEveryCallback) {
    // The table goes by type name, so LateRecorder gets its own place although it derives from
    // Recorder.
    eng::ExecutionOrder::Set("LateRecorder", -10);  // lower runs first
    eng::SceneManager::RegisterScene("OrderScene", [](eng::Scene& scene) {
        scene.CreateGameObject("A")->AddComponent<Recorder>("A");
        scene.CreateGameObject("B")->AddComponent<LateRecorder>("B");
        scene.CreateGameObject("C")->AddComponent<Recorder>("C");
    });
    eng::SceneManager::LoadScene("OrderScene");
    RunFrames(1);
    for (const char* callback : {"Awake", "OnEnable", "Start", "FixedUpdate", "Update", "LateUpdate"}) {
        SCOPED_TRACE(callback);
        const std::string c = callback;
        // B was created second but runs first; A and C have equal order and keep their creation
        // order. Only() matches the name after the dot, so "Update" does not pick up FixedUpdate
        // or LateUpdate.
        EXPECT_THAT(Only(c), ElementsAre("B." + c, "A." + c, "C." + c));
    }
}

TEST_F(GameObjectTest, ObjectCreatedLaterWakesInsideAddComponentAndStartsNextFrame) {
    RunFrames(1);
    eng::GameObject* go = eng::GameObject::Create("Late");
    go->AddComponent<Recorder>("L");
    // No frame has run since the object was created, so both callbacks came from within
    // AddComponent. Start waits for the next frame.
    EXPECT_THAT(Calls(), ElementsAre("L.Awake", "L.OnEnable"));
    RunFrames(1);
    EXPECT_THAT(Calls(),
                ElementsAre("L.Awake", "L.OnEnable", "L.Start", "L.FixedUpdate", "L.Update", "L.LateUpdate"));
}

TEST_F(GameObjectTest, InactiveObjectWakesOnFirstActivationAndReenablesAfterwards) {
    eng::GameObject* go = eng::GameObject::Create("Sleeper");
    // Must come before AddComponent, which would wake the recorder at once on an active object.
    go->SetActive(false);
    go->AddComponent<Recorder>("S");
    RunFrames(2);
    EXPECT_TRUE(Calls().empty());
    go->SetActive(true);
    EXPECT_THAT(Calls(), ElementsAre("S.Awake", "S.OnEnable"));
    // Leaves just the callbacks of the second switch in the list, which shows that Awake does not
    // repeat.
    Calls().clear();
    go->SetActive(false);
    go->SetActive(true);
    EXPECT_THAT(Calls(), ElementsAre("S.OnDisable", "S.OnEnable"));
}

TEST_F(GameObjectTest, ParentDeactivationReachesChildrenButKeepsTheirOwnFlag) {
    eng::GameObject* parent = eng::GameObject::Create("P");
    eng::GameObject* child = eng::GameObject::Create("C", parent->transform());
    child->AddComponent<Recorder>("C");
    parent->SetActive(false);
    // activeSelf is the child's own flag, while activeInHierarchy also depends on its parents.
    EXPECT_TRUE(child->activeSelf());
    EXPECT_FALSE(child->activeInHierarchy());
    EXPECT_THAT(Calls(), ElementsAre("C.Awake", "C.OnEnable", "C.OnDisable"));
    RunFrames(1);
    EXPECT_EQ(Only("Update").size(), 0u);
}

TEST_F(GameObjectTest, DisabledBehaviourAwakesButGetsNoEnableStartOrUpdate) {
    eng::GameObject* go = eng::GameObject::Create("G");
    go->SetActive(false);
    auto* r = go->AddComponent<Recorder>("R");
    // Awake depends on the object being active, while OnEnable, Start and the updates also need
    // the behaviour enabled. Disabling it before the object first becomes active separates the
    // two.
    r->SetEnabled(false);
    go->SetActive(true);
    RunFrames(1);
    EXPECT_THAT(Calls(), ElementsAre("R.Awake"));
    r->SetEnabled(true);
    RunFrames(1);
    EXPECT_THAT(Calls(),
                ElementsAre("R.Awake", "R.OnEnable", "R.Start", "R.FixedUpdate", "R.Update", "R.LateUpdate"));
}

TEST_F(GameObjectTest, StartRunsOnceEvenAfterReenabling) {
    auto* r = eng::GameObject::Create("G")->AddComponent<Recorder>("R");
    RunFrames(1);
    r->SetEnabled(false);
    r->SetEnabled(true);
    RunFrames(1);
    EXPECT_EQ(Only("Start").size(), 1u);
}

TEST_F(GameObjectTest, FindLooksAtActiveObjectsByNamePathAndTag) {
    eng::GameObject* boat = eng::GameObject::Create("Boat");
    boat->tag = "Player";
    eng::GameObject* collector = eng::GameObject::Create("Collector", boat->transform());
    eng::GameObject* hidden = eng::GameObject::Create("Hidden");
    // The inactive object and the template below carry the same tag as the boat, so the tag
    // lookups have to leave both out.
    hidden->tag = "Player";
    hidden->SetActive(false);
    eng::GameObject::CreateTemplate("Template")->tag = "Player";

    struct Case {
        const char* query;
        eng::GameObject* expected;
    };
    // A bare name matches at any depth, and a slash separates parent from child. A leading slash
    // starts at the root, so "/Collector" finds nothing because Collector is a child of Boat. An
    // empty query finds nothing either.
    const Case cases[] = {{"Boat", boat},
                          {"Collector", collector},
                          {"Boat/Collector", collector},
                          {"/Boat/Collector", collector},
                          {"/Collector", nullptr},
                          {"Hidden", nullptr},
                          {"Template", nullptr},
                          {"Nope", nullptr},
                          {"", nullptr}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.query);
        EXPECT_EQ(eng::GameObject::Find(c.query), c.expected);
    }
    EXPECT_EQ(eng::GameObject::FindWithTag("Player"), boat);
    EXPECT_THAT(eng::GameObject::FindGameObjectsWithTag("Player"), ElementsAre(boat));
}

TEST_F(GameObjectTest, ComponentLookupsInChildrenAndParents) {
    eng::GameObject* root = eng::GameObject::Create("Root");
    eng::GameObject* a = eng::GameObject::Create("A", root->transform());
    eng::GameObject* b = eng::GameObject::Create("B", a->transform());
    auto* ra = a->AddComponent<Recorder>("a");
    auto* rb = b->AddComponent<LateRecorder>("b");
    EXPECT_EQ(root->GetComponentInChildren<Recorder>(), ra);
    EXPECT_EQ(root->GetComponentInChildren<LateRecorder>(), rb);
    // A LateRecorder is also a Recorder, so a search for the base type returns both, the parent's
    // first.
    EXPECT_THAT(root->GetComponentsInChildren<Recorder>(), ElementsAre(ra, rb));
    // The search upwards begins with the object itself, so it returns the component on b and not
    // the one on its parent.
    EXPECT_EQ(b->GetComponentInParent<Recorder>(), rb);
    EXPECT_EQ(rb->GetComponentInParent<LateRecorder>(), rb);
    // Switching off a takes b with it, so the default lookups find nothing; passing true includes
    // inactive objects.
    a->SetActive(false);
    EXPECT_EQ(root->GetComponentInChildren<Recorder>(), nullptr);
    EXPECT_EQ(root->GetComponentInChildren<Recorder>(true), ra);
    EXPECT_EQ(eng::Object::FindObjectOfType<Recorder>(), nullptr);
    EXPECT_THAT(eng::Object::FindObjectsOfType<Recorder>(true), ElementsAre(ra, rb));
}

TEST_F(GameObjectTest, LayersOutsideTheRangeAreRejected) {
    eng::GameObject* go = eng::GameObject::Create("G");
    go->SetLayer(31);
    EXPECT_EQ(go->layer(), 31);
    // Layers run from 0 to 31. A rejected value throws and leaves the earlier layer in place, as
    // the last check shows.
    EXPECT_THROW(go->SetLayer(32), std::out_of_range);
    EXPECT_THROW(go->SetLayer(-1), std::out_of_range);
    EXPECT_EQ(go->layer(), 31);
}

class Thrower : public eng::Behaviour {
    ENG_COMPONENT(Thrower)
    void Update() override { throw std::runtime_error("boom in Update"); }
};

TEST_F(GameObjectTest, AnExceptionInOneUpdateDoesNotStopTheOthers) {
    eng::GameObject::Create("A")->AddComponent<Recorder>("A");
    // Created between the two recorders, so B.Update in the result shows that the loop carried on
    // after the throw.
    eng::GameObject::Create("T")->AddComponent<Thrower>();
    eng::GameObject::Create("B")->AddComponent<Recorder>("B");
    // Two frames show that the throwing behaviour stays in the loop: it is called again and logs
    // one error per frame.
    RunFrames(2);
    EXPECT_THAT(Only("Update"), ElementsAre("A.Update", "B.Update", "A.Update", "B.Update"));
    EXPECT_THAT(errors, ElementsAre("boom in Update", "boom in Update"));
}

}  // namespace
