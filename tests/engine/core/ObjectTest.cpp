/*
 * Exercises destruction, null-reading references, cloning and component searches against a running
 * frame loop. Recorder components append entries such as "D.Update" to the shared Calls() list, so
 * tests clear it after setup and compare the exact order of what follows. Destroy and LoadScene
 * only queue work that RunFrames carries out, which is why expectations stand on both sides of it,
 * while DestroyImmediate and Instantiate take effect before they return. Linker and
 * GreetingComponent supply the reference cases: links inside a cloned tree, links out of it, and
 * access through an interface.
 */
#include "engine/core/Object.h"

#include "CoreTestSupport.h"
#include "engine/core/Scene.h"

#include <gmock/gmock.h>

#include <string>
#include <vector>

using coretest::Calls;
using coretest::CoreTest;
using coretest::Recorder;
using ::testing::ElementsAre;

namespace {

class ObjectTest : public CoreTest {};

// Holds references inside and outside its own tree.
class Linker : public eng::Behaviour {
    ENG_COMPONENT(Linker)
    void Fields(eng::FieldVisitor& v) override {
        v.Field("speed", speed);
        v.Field("self", self);
        v.Field("child", child);
        v.Field("outside", outside);
        v.Field("list", list);
    }
    float speed = 0;
    eng::Ref<Linker> self;
    eng::Ref<eng::GameObject> child;
    eng::Ref<eng::GameObject> outside;
    // Mixes targets from inside and outside the tree, so a clone has to decide element by element
    // which references to redirect.
    std::vector<eng::Ref<eng::Transform>> list;
};

TEST_F(ObjectTest, DestroyIsDeferredToTheEndOfTheFrameAndRefsThenReadNull) {
    eng::GameObject* go = eng::GameObject::Create("Doomed");
    auto* r = go->AddComponent<Recorder>("D");
    eng::Ref<eng::GameObject> ref = go;
    eng::Ref<Recorder> component = r;
    // Gets Start out of the way; Awake and OnEnable already ran in AddComponent. After the clear,
    // the list holds just the callbacks of the frame that destroys the object.
    RunFrames(1);
    Calls().clear();
    eng::Object::Destroy(go);
    EXPECT_TRUE(ref);  // still there for the rest of the frame
    EXPECT_TRUE(ref->IsTemplate() == false);
    RunFrames(1);
    EXPECT_FALSE(ref);
    // Destroying the object takes its components along, so a Ref to one of them reads null as
    // well.
    EXPECT_FALSE(component);
    EXPECT_TRUE(ref == nullptr);
    EXPECT_THROW(component->label, eng::MissingReferenceError);
    // The frame of the Destroy still ran its callbacks; destruction came last.
    EXPECT_THAT(Calls(),
                ElementsAre("D.FixedUpdate", "D.Update", "D.LateUpdate", "D.OnDisable", "D.OnDestroy"));
    EXPECT_EQ(eng::GameObject::Find("Doomed"), nullptr);
}

TEST_F(ObjectTest, DestroyImmediateRunsCallbacksAtOnceAndTakesTheChildren) {
    eng::GameObject* parent = eng::GameObject::Create("P");
    eng::GameObject* child = eng::GameObject::Create("C", parent->transform());
    parent->AddComponent<Recorder>("P");
    child->AddComponent<Recorder>("C");
    eng::Ref<eng::GameObject> childRef = child;
    Calls().clear();
    eng::Object::DestroyImmediate(parent);
    // The tree is walked twice: every OnDisable comes before the first OnDestroy, parent ahead of
    // child in both passes. No frame has run yet, so these callbacks come even to components that
    // never had Start.
    EXPECT_THAT(Calls(), ElementsAre("P.OnDisable", "C.OnDisable", "P.OnDestroy", "C.OnDestroy"));
    EXPECT_FALSE(childRef);
    // Nothing is expected of this frame except that the loop gets through it with both objects
    // already gone.
    RunFrames(1);
}

TEST_F(ObjectTest, DestroyingAComponentLeavesTheObject) {
    eng::GameObject* go = eng::GameObject::Create("G");
    auto* r = go->AddComponent<Recorder>("R");
    eng::Object::Destroy(r);
    RunFrames(1);
    // go can still be used as a plain pointer here, because destroying the component leaves its
    // owner alive.
    EXPECT_EQ(go->GetComponent<Recorder>(), nullptr);
    EXPECT_EQ(eng::GameObject::Find("G"), go);
}

TEST_F(ObjectTest, DelayedDestroyWaitsForGameTime) {
    eng::GameObject* go = eng::GameObject::Create("G");
    eng::Ref<eng::GameObject> ref = go;
    // The delay is over in the frame whose summed time reaches it, not one later: four frames of
    // 0.02 s give 0.08 and keep the object, the fifth gives 0.10 and removes it.
    eng::Object::Destroy(go, 0.1f);
    RunFrames(4);  // 0.08 s
    EXPECT_TRUE(ref);
    RunFrames(1);  // 0.10 s
    EXPECT_FALSE(ref);
}

// An interface that is no Object, implemented by a component (listed second, so its address differs from the
// component's).
class Greeter {
public:
    virtual ~Greeter() = default;
    virtual int Greet() const = 0;
};
class GreetingComponent : public eng::Behaviour, public Greeter {
    ENG_COMPONENT(GreetingComponent)
    int Greet() const override { return 7; }
};

TEST_F(ObjectTest, ARefToAnInterfaceFindsItsComponentAndReadsNullOnceItIsDestroyed) {
    eng::GameObject* go = eng::GameObject::Create("Greets");
    auto* component = go->AddComponent<GreetingComponent>();
    eng::Ref<Greeter> ref = component;
    // The cast moves the pointer from the component to its Greeter part, so the Ref has to hand
    // out the adjusted address. A Ref that merely reinterpreted the component's address would fail
    // here.
    ASSERT_EQ(ref.get(), static_cast<Greeter*>(component));
    EXPECT_EQ(ref->Greet(), 7);
    // object() goes the other way, from the interface back to the Object that owns the lifetime.
    EXPECT_EQ(ref.object(), static_cast<eng::Object*>(component));
    eng::Ref<Greeter> assigned;
    // Only a bare Greeter* is passed in, so the Object behind it must be found from the pointer at
    // run time, yet the result has to equal the Ref made from the component.
    assigned = static_cast<Greeter*>(component);
    EXPECT_TRUE(assigned == ref);
    EXPECT_EQ(eng::Object::FindObjectOfType<Greeter>(), static_cast<Greeter*>(component));

    // An interface pointer that no Object stands behind gives a null Ref, not a wrong one.
    struct Loose : Greeter {
        int Greet() const override { return 1; }
    } loose;
    EXPECT_FALSE(eng::Ref<Greeter>(&loose));

    eng::Object::Destroy(go);
    RunFrames(1);
    EXPECT_FALSE(ref);
    EXPECT_EQ(ref.get(), nullptr);
    EXPECT_THROW(ref->Greet(), eng::MissingReferenceError);
}

TEST_F(ObjectTest, InstantiateClonesFieldsAndRemapsInnerReferences) {
    eng::GameObject* outsider = eng::GameObject::Create("Outsider");
    // A template lives outside the scene: Find does not see it, and its components get no
    // callbacks until a clone is made.
    eng::GameObject* original = eng::GameObject::CreateTemplate("Boat");
    original->tag = "Player";
    original->SetLayer(4);
    eng::GameObject* collector = eng::GameObject::Create("Collector", original->transform());
    collector->transform()->SetLocalPosition({1, 2, 3});
    auto* linker = original->AddComponent<Linker>();
    linker->speed = 3.35f;
    // self, child and the first list entry point into the tree being cloned; outside and the
    // second list entry do not.
    linker->self = linker;
    linker->child = collector;
    linker->outside = outsider;
    linker->list = {collector->transform(), outsider->transform()};

    // The given position applies to the root. The child keeps its local (1, 2, 3), and with no
    // rotation its world position becomes (10 + 1, 2, 3) = (11, 2, 3).
    eng::GameObject* clone =
        eng::Object::Instantiate(original, eng::Vector3{10, 0, 0}, eng::Quaternion::identity());
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(clone->name, "Boat(Clone)");
    EXPECT_EQ(clone->tag, "Player");
    EXPECT_EQ(clone->layer(), 4);
    EXPECT_TRUE(clone->activeInHierarchy());
    auto* copy = clone->GetComponent<Linker>();
    ASSERT_NE(copy, nullptr);
    ASSERT_EQ(clone->transform()->childCount(), 1);
    eng::GameObject* clonedCollector = clone->transform()->GetChild(0)->gameObject();
    // Only the root gets the "(Clone)" suffix; children keep their names.
    EXPECT_EQ(clonedCollector->name, "Collector");
    EXPECT_EQ(clonedCollector->transform()->position(), (eng::Vector3{11, 2, 3}));
    EXPECT_EQ(copy->speed, 3.35f);
    // References into the original tree now lead to the matching objects of the copy, while those
    // to the outsider still lead to the one shared object. Without the redirection a clone would
    // act on its template.
    EXPECT_EQ(copy->self.get(), copy);
    EXPECT_EQ(copy->child.get(), clonedCollector);
    EXPECT_EQ(copy->outside.get(), outsider);
    ASSERT_EQ(copy->list.size(), 2u);
    EXPECT_EQ(copy->list[0].get(), clonedCollector->transform());
    EXPECT_EQ(copy->list[1].get(), outsider->transform());
    // The template is untouched and stays out of the scene.
    EXPECT_EQ(linker->self.get(), linker);
    // The clone cannot satisfy this search by accident, since its name is "Boat(Clone)".
    EXPECT_EQ(eng::GameObject::Find("Boat"), nullptr);
}

TEST_F(ObjectTest, InstantiateWakesTheCloneBeforeReturningUnlessItIsInactive) {
    eng::GameObject* original = eng::GameObject::CreateTemplate("T");
    original->AddComponent<Recorder>("T");
    eng::Object::Instantiate(original);
    // The list was not cleared after the Recorder was added to the template, so this also shows
    // that the template itself recorded nothing.
    EXPECT_THAT(Calls(), ElementsAre("T.Awake", "T.OnEnable"));
    Calls().clear();
    // The clone takes over the inactive state, which puts off Awake as well as OnEnable until it
    // is first activated.
    original->SetActive(false);
    eng::GameObject* sleeping = eng::Object::Instantiate(original);
    EXPECT_TRUE(Calls().empty());
    sleeping->SetActive(true);
    EXPECT_THAT(Calls(), ElementsAre("T.Awake", "T.OnEnable"));
}

TEST_F(ObjectTest, InstantiateOfAComponentReturnsTheClonesComponent) {
    eng::GameObject* original = eng::GameObject::Create("Live");
    auto* r = original->AddComponent<Recorder>("X");
    eng::GameObject* parent = eng::GameObject::Create("Parent");
    parent->transform()->SetPosition({0, 5, 0});
    // The whole object is cloned although a component is passed, and the counterpart of that
    // component comes back. The clone keeps its local position of zero under the new parent, hence
    // the world position (0, 5, 0).
    Recorder* copy = eng::Object::Instantiate(r, parent->transform());
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, r);
    EXPECT_EQ(copy->label, "X");
    EXPECT_EQ(copy->transform()->parent(), parent->transform());
    EXPECT_EQ(copy->transform()->position(), (eng::Vector3{0, 5, 0}));
    // The cast is needed to pick the GameObject overload, as a bare nullptr names no type.
    EXPECT_THROW(eng::Object::Instantiate(static_cast<eng::GameObject*>(nullptr)), std::invalid_argument);
}

TEST_F(ObjectTest, DontDestroyOnLoadKeepsAnObjectAcrossLoads) {
    // This builder runs on every load, so the second load makes another Music beside the kept one.
    eng::SceneManager::RegisterScene("Keep", [](eng::Scene& scene) {
        eng::GameObject* music = scene.CreateGameObject("Music");
        music->AddComponent<Recorder>("M");
        scene.CreateGameObject("Level")->AddComponent<Recorder>("L");
    });
    eng::SceneManager::LoadScene("Keep");
    RunFrames(1);
    // Has to follow RunFrames: LoadScene only queues the load, and Music does not exist before the
    // next frame.
    eng::Object::DontDestroyOnLoad(eng::GameObject::Find("Music"));
    Calls().clear();
    eng::SceneManager::LoadScene("Keep");
    RunFrames(1);
    // The old level goes before the new one wakes; the kept music object is still there, plus a new one.
    const auto& calls = Calls();
    // Stops the test before the indexing below could read past the end of a short list.
    ASSERT_GE(calls.size(), 4u);
    EXPECT_EQ(calls[0], "L.OnDisable");
    EXPECT_EQ(calls[1], "L.OnDestroy");
    EXPECT_EQ(calls[2], "M.Awake");
    // The kept Music, the new Music and the new Level make three; the old Level is gone.
    EXPECT_EQ(eng::Object::FindObjectsOfType<Recorder>().size(), 3u);
    EXPECT_EQ(eng::SceneManager::GetPersistentScene().rootCount(), 1);
}

// The walk copies each object's components before visiting them: a visitor that adds components, or runs a
// search of its own in the middle of the walk, neither meets the new ones in this walk nor disturbs it.
TEST_F(ObjectTest, AComponentWalkSurvivesVisitorsThatAddComponentsAndSearchAgain) {
    eng::GameObject* parent = eng::GameObject::Create("Parent");
    eng::GameObject* child = eng::GameObject::Create("Child", parent->transform());
    parent->AddComponent<Recorder>("P1");
    parent->AddComponent<Recorder>("P2");
    child->AddComponent<Recorder>("C1");
    std::vector<std::string> visited;
    std::size_t innerCount = 0;
    eng::Object::ForEachSceneComponent(false, [&](eng::Component& c) {
        // The walk passes components of any type, so others are skipped. Returning true lets it go
        // on to the next one.
        auto* r = dynamic_cast<Recorder*>(&c);
        if (!r) return true;
        visited.push_back(r->label);
        if (r->label == "P1") {
            c.gameObject()->AddComponent<Recorder>("Added");
            // A search started now does count the component just added: P1, P2, C1 and Added make
            // 4, while the outer walk still visits 3.
            innerCount = eng::Object::FindObjectsOfType<Recorder>().size();
        }
        return true;
    });
    EXPECT_THAT(visited, ElementsAre("P1", "P2", "C1"));
    EXPECT_EQ(innerCount, 4u);
    EXPECT_EQ(eng::Object::FindObjectsOfType<Recorder>().size(), 4u);
}

}  // namespace
