#pragma once
// Scenes and scene loading. A scene is built by a C++ builder function registered under the scene's name; a
// load in single mode replaces the active scene: its objects (all but the persistent ones) get OnDisable and
// OnDestroy, then the builder runs, then every active object of the new scene gets Awake (in execution
// order), then every one OnEnable, then sceneLoaded is raised; Start follows in the same frame. Loads are
// applied at the start of the next frame (step 2 of the player loop).

#include "engine/core/AsyncOperation.h"
#include "engine/core/Event.h"
#include "engine/core/Object.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace eng {

class GameObject;

class Scene {
public:
    const std::string& name() const { return name_; }
    // Unique per loaded scene instance.
    int handle() const { return handle_; }
    bool isLoaded() const { return loaded_; }
    // The scene's root objects in order (templates excluded).
    std::vector<GameObject*> GetRootGameObjects() const;
    int rootCount() const;

    // A new active root object of this scene.
    GameObject* CreateGameObject(std::string name = "GameObject");
    // A template owned by this scene: never woken, updated, found or dumped; destroyed with the scene.
    GameObject* CreateTemplate(std::string name);

private:
    friend struct ObjectAccess;
    friend class SceneManager;
    Scene() = default;

    std::string name_;
    int handle_ = 0;
    bool loaded_ = false;
    std::vector<GameObject*> roots_;  // templates included (flagged on the object)
};

class SceneManager {
public:
    using Builder = std::function<void(Scene&)>;

    // Registers (or replaces) the builder of a scene.
    static void RegisterScene(std::string name, Builder builder);
    static bool IsSceneRegistered(std::string_view name);
    static std::vector<std::string> RegisteredSceneNames();

    // Replaces the active scene at the start of the next frame. An unregistered name logs an error and
    // changes nothing. A later request in the same frame wins.
    static void LoadScene(std::string_view name);
    // Like LoadScene, but the switch waits for allowSceneActivation: progress reaches 0.9 at the start of the
    // next frame and stays there while activation is held; the switch happens at the start of the first frame
    // (from that one on) in which activation is allowed, then progress is 1 and isDone true. An unregistered
    // name logs an error and returns an operation that is already done.
    static std::shared_ptr<AsyncOperation> LoadSceneAsync(std::string_view name);

    // The scene that new objects go to (the one being built while a builder runs).
    static Scene& GetActiveScene();
    // The scene that DontDestroyOnLoad objects live in ("DontDestroyOnLoad").
    static Scene& GetPersistentScene();
    static void DontDestroyOnLoad(Object* object) { Object::DontDestroyOnLoad(object); }

    // Raised after a load's Awake and OnEnable calls, before its Start calls.
    static inline Event<Scene&> sceneLoaded;

    // Frees cached assets no object holds any more: every registered hook runs at the start of the next
    // frame, then the operation is done. Modules that cache assets register a hook.
    static std::shared_ptr<AsyncOperation> UnloadUnusedAssets();
    static int AddUnloadUnusedAssetsHook(std::function<void()> hook);
    static void RemoveUnloadUnusedAssetsHook(int token);

    // Applies a requested load or unload now (the player loop calls this in step 2; tests may too).
    static void ApplyPendingChanges();
    // Builds the scene at once (outside the player loop: start-up and tests).
    static bool LoadSceneImmediate(std::string_view name);
};

}  // namespace eng
