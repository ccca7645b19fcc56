/*
 * Extends the areas' scene with what the story needs and leaves the pieces in protected pointers
 * for the tests to change. Nothing is built during SetUp: a test calls BuildStoryScene itself,
 * before its first frame, and may call it again after resetting the world.
 */
#pragma once
// The story tests' scene: the areas' scene (boat, level manager, gates, camera rig) with the boat under a
// story parent, the speech bubbles with animators, and a save store that may hold "xPosition".

#include "AreasTestSupport.h"
#include "engine/anim/Animator.h"
#include "engine/anim/AnimatorController.h"
#include "engine/core/Reflection.h"
#include "gameplay/ExpressionsManager.h"
#include "gameplay/SaveProgress.h"

#include <map>
#include <memory>
#include <string>

namespace storytest {

// A save store in memory.
class MemoryStore : public eng::Behaviour, public SavedValues {
    ENG_COMPONENT(MemoryStore)
public:
    MemoryStore() = default;
    MemoryStore(const MemoryStore& other) = default;
    // Public, so a test can plant a saved game directly, as with `store->values["xPosition"] = 1`.
    // The stored number does not matter to HasKey, only that the key is present.
    std::map<std::string, int> values;
    bool HasKey(const std::string& key) const override { return values.count(key) > 0; }
    // Gives the fallback for a missing key and does not add it, so asking for a value never makes
    // HasKey true.
    int GetInt(const std::string& key, int fallback) const override {
        const auto it = values.find(key);
        return it == values.end() ? fallback : it->second;
    }
    void SetInt(const std::string& key, int value) override { values[key] = value; }
};

class StoryTest : public areastest::AreasTest {
protected:
    // Build must run first, because it provides the level manager and the boat that are rewired
    // here.
    void BuildStoryScene() {
        Build();
        storeObject = eng::GameObject::Create("Store");
        store = storeObject->AddComponent<MemoryStore>();
        levels->saveSystem = store;
        boatParent = eng::GameObject::Create("BoatStoryParent");
        boatObject->transform()->SetParent(boatParent->transform(), true);

        auto controller = std::make_shared<eng::AnimatorController>("Bubble");
        controller->AddParameter("speed", eng::AnimatorParameterType::Float, 1.0f);
        controller->AddState("idle", 1.0f, {}, true);
        controller->AddState("pop-down", 0.2f);
        controller->defaultState = "idle";
        // Has to exist before the Bubble calls below, which parent each bubble to it.
        bubblesObject = eng::GameObject::Create("Expressions");
        bubbles = bubblesObject->AddComponent<ExpressionsManager>();
        bubbles->zzz = Bubble("zzz", controller);
        bubbles->exclamation = Bubble("exclamation", controller);
        bubbles->playerBoat = boatObject;
    }

    // Makes one speech bubble, hidden at first so that its appearance can be tested. Both bubbles
    // share the controller passed in.
    eng::GameObject* Bubble(const char* name, std::shared_ptr<eng::AnimatorController> controller) {
        eng::GameObject* go = eng::GameObject::Create(name, bubblesObject->transform());
        go->AddComponent<eng::Animator>()->runtimeAnimatorController = std::move(controller);
        go->SetActive(false);
        return go;
    }

    // Plain pointers that own nothing. They are null until BuildStoryScene runs, and another call
    // points them at the new scene.
    eng::GameObject* storeObject = nullptr;
    MemoryStore* store = nullptr;
    eng::GameObject* boatParent = nullptr;
    eng::GameObject* bubblesObject = nullptr;
    ExpressionsManager* bubbles = nullptr;
};

}  // namespace storytest
