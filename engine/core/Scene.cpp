/*
 * Keeps the scene builders, load requests and unload requests in one process-wide record and swaps
 * the active scene. LoadScene, LoadSceneAsync and UnloadUnusedAssets just queue a request;
 * ApplyPendingChanges later performs at most one load through SwitchTo and then completes the
 * unloads of earlier frames. LoadSceneImmediate calls SwitchTo directly. A name has to be
 * registered before it is requested, as requests for unknown names are refused with an error log.
 */
#include "engine/core/Scene.h"

#include "engine/core/Internal.h"
#include "engine/core/Log.h"
#include "engine/core/PlayerLoop.h"
#include "engine/core/Time.h"

#include <fmt/format.h>

#include <algorithm>
#include <map>
#include <optional>

namespace eng {
namespace {

struct AsyncLoad {
    std::string name;
    std::shared_ptr<AsyncOperation> operation;
    int requestFrame;
};

struct SceneLoading {
    // The transparent comparator lets a string_view be looked up without building a std::string.
    std::map<std::string, SceneManager::Builder, std::less<>> builders;
    std::vector<std::string> order;  // registration order, for listing
    std::optional<std::string> pendingLoad;
    std::vector<AsyncLoad> asyncLoads;
    std::vector<std::pair<std::shared_ptr<AsyncOperation>, int>> pendingUnloads;  // with the request frame
    std::map<int, std::function<void()>> unloadHooks;
    int nextHookToken = 1;
};

SceneLoading& L() {
    static SceneLoading loading;
    return loading;
}

// A count rather than a flag, so holds can nest. While it is above zero, CreateGameObject and
// Transform::SetParent leave objects asleep.
struct SuspendWake {
    SuspendWake() { ++World().wakeSuspended; }
    ~SuspendWake() { --World().wakeSuspended; }
};

// Replaces the active scene by a fresh build of `name` (single mode).
void SwitchTo(const std::string& name) {
    WorldState& w = World();
    auto it = L().builders.find(name);
    if (it == L().builders.end()) return;
    // Copied, because code run during the switch may register this name again and would otherwise
    // replace the function while it runs.
    SceneManager::Builder builder = it->second;

    // The old scene's objects (all but the persistent ones) go first: OnDisable, then OnDestroy.
    Scene* old = w.activeScene;
    if (old) {
        ObjectAccess::DestroyTrees(ObjectAccess::Roots(old));
        // Objects made by OnDisable/OnDestroy on the way out went to the old scene; they go too.
        for (int pass = 0; pass < 4 && !ObjectAccess::Roots(old).empty(); ++pass) {
            // The pass limit keeps an OnDestroy that creates a new object each time from blocking
            // the load forever.
            ObjectAccess::DestroyTrees(ObjectAccess::Roots(old));
        }
        ObjectAccess::SceneLoaded(old) = false;
        for (auto sit = w.scenes.begin(); sit != w.scenes.end(); ++sit) {
            if (sit->get() == old) {
                // Ownership moves to deadScenes before the erase, so the Scene object outlives its
                // place in the list and held pointers to it do not dangle here.
                w.deadScenes.push_back(std::move(*sit));
                w.scenes.erase(sit);
                break;
            }
        }
    }
    auto scene = std::unique_ptr<Scene>(ObjectAccess::NewScene(name));
    Scene* raw = scene.get();
    w.scenes.insert(w.scenes.begin(), std::move(scene));
    // Set before the builder runs, so GetActiveScene already answers with the scene under
    // construction.
    w.activeScene = raw;
    {
        // Objects stay asleep until the whole scene is built; ActivateTrees below then wakes them
        // together, so an Awake can find objects built after its own.
        SuspendWake hold;
        RunGuarded(fmt::format("Building the scene '{}'", name), nullptr, [&] { builder(*raw); });
    }
    // The loaded flag and the level time come before the wake-up, so Awake sees isLoaded() true
    // and timeSinceLevelLoad() at zero.
    ObjectAccess::SceneLoaded(raw) = true;
    TimeAccess::MarkLevelLoaded();
    std::vector<GameObject*> roots;
    for (GameObject* r : ObjectAccess::Roots(raw)) {
        if (!r->IsTemplate()) roots.push_back(r);
    }
    // Objects the builder moved to the persistent scene wake with the others (awake ones are skipped).
    for (GameObject* r : ObjectAccess::Roots(w.persistentScene)) roots.push_back(r);
    ObjectAccess::ActivateTrees(roots);
    RunGuarded("sceneLoaded", nullptr, [&] { SceneManager::sceneLoaded.Raise(*raw); });
}

}  // namespace

std::vector<GameObject*> Scene::GetRootGameObjects() const {
    std::vector<GameObject*> roots;
    for (GameObject* r : roots_) {
        if (!r->IsTemplate()) roots.push_back(r);
    }
    return roots;
}

// Builds the whole filtered list for each call; fetch GetRootGameObjects once when looping.
int Scene::rootCount() const {
    return static_cast<int>(GetRootGameObjects().size());
}

GameObject* Scene::CreateGameObject(std::string name) {
    GameObject* go = ObjectAccess::NewGameObject(std::move(name), this, nullptr);
    if (World().wakeSuspended == 0 && go->activeInHierarchy()) ObjectAccess::ActivateTrees({go});
    return go;
}

GameObject* Scene::CreateTemplate(std::string name) {
    GameObject* go = ObjectAccess::NewGameObject(std::move(name), this, nullptr);
    ObjectAccess::TemplateFlag(go) = true;
    return go;
}

void SceneManager::RegisterScene(std::string name, Builder builder) {
    auto& l = L();
    // Must precede the assignment below, which inserts the key. A name registered again gets the
    // new builder but keeps its place in the listing.
    if (l.builders.find(name) == l.builders.end()) l.order.push_back(name);
    l.builders[std::move(name)] = std::move(builder);
}

bool SceneManager::IsSceneRegistered(std::string_view name) {
    return L().builders.find(name) != L().builders.end();
}

std::vector<std::string> SceneManager::RegisteredSceneNames() {
    return L().order;
}

void SceneManager::LoadScene(std::string_view name) {
    if (!IsSceneRegistered(name)) {
        Log::Error(fmt::format("Scene '{}' couldn't be loaded because it is not registered", name));
        return;
    }
    L().pendingLoad = std::string(name);
}

std::shared_ptr<AsyncOperation> SceneManager::LoadSceneAsync(std::string_view name) {
    auto operation = std::make_shared<AsyncOperation>();
    if (!IsSceneRegistered(name)) {
        Log::Error(fmt::format("Scene '{}' couldn't be loaded because it is not registered", name));
        // Completed at once, so a caller waiting on the operation is not left hanging.
        operation->Complete();
        return operation;
    }
    L().asyncLoads.push_back({std::string(name), operation, CurrentFrameForRequests()});
    return operation;
}

Scene& SceneManager::GetActiveScene() {
    return *World().activeScene;
}

Scene& SceneManager::GetPersistentScene() {
    return *World().persistentScene;
}

std::shared_ptr<AsyncOperation> SceneManager::UnloadUnusedAssets() {
    auto operation = std::make_shared<AsyncOperation>();
    L().pendingUnloads.emplace_back(operation, CurrentFrameForRequests());
    return operation;
}

int SceneManager::AddUnloadUnusedAssetsHook(std::function<void()> hook) {
    const int token = L().nextHookToken++;
    L().unloadHooks.emplace(token, std::move(hook));
    return token;
}

void SceneManager::RemoveUnloadUnusedAssetsHook(int token) {
    L().unloadHooks.erase(token);
}

void SceneManager::ApplyPendingChanges() {
    auto& l = L();
    // A plain load request wins over background loads that are still held.
    if (l.pendingLoad) {
        // Taken out and cleared before the switch, so a LoadScene called from OnDestroy, Awake or
        // a sceneLoaded handler stays queued for the next call.
        std::string name = std::move(*l.pendingLoad);
        l.pendingLoad.reset();
        SwitchTo(name);
    } else {
        const int frame = Time::frameCount();
        for (size_t i = 0; i < l.asyncLoads.size(); ++i) {
            AsyncLoad& load = l.asyncLoads[i];
            // A load requested during frame 7 stores 7 and is passed over until frameCount is 8.
            // One requested between frames, with frameCount 7, stores 6 and may go ahead in frame
            // 7.
            if (frame <= load.requestFrame) continue;
            if (load.operation->progress() < 0.9f) load.operation->SetProgress(0.9f);
            // A held load does not block the queue: a later one that allows activation can
            // overtake it.
            if (!load.operation->allowSceneActivation) continue;
            // Moved out and erased before the switch, whose callbacks may add loads and so
            // invalidate the reference.
            AsyncLoad ready = std::move(load);
            l.asyncLoads.erase(l.asyncLoads.begin() + static_cast<long>(i));
            SwitchTo(ready.name);
            RunGuarded("scene load completion", nullptr, [&] { ready.operation->Complete(); });
            break;  // one switch per frame
        }
    }
    // Unloads asked for in an earlier frame complete now.
    std::vector<std::shared_ptr<AsyncOperation>> unloads;
    // Read again rather than shared with the branch above, which is skipped for a plain load.
    const int now = Time::frameCount();
    for (auto it = l.pendingUnloads.begin(); it != l.pendingUnloads.end();) {
        if (it->second < now) {
            unloads.push_back(it->first);
            it = l.pendingUnloads.erase(it);
        } else {
            ++it;
        }
    }
    if (!unloads.empty()) {
        // Runs on a copy, so a hook may add or remove hooks. One removed during this round can
        // still run once more.
        auto hooks = l.unloadHooks;
        for (auto& [token, hook] : hooks) RunGuarded("UnloadUnusedAssets", nullptr, hook);
        for (auto& op : unloads)
            RunGuarded("UnloadUnusedAssets completion", nullptr, [&] { op->Complete(); });
    }
}

bool SceneManager::LoadSceneImmediate(std::string_view name) {
    if (!IsSceneRegistered(name)) {
        Log::Error(fmt::format("Scene '{}' couldn't be loaded because it is not registered", name));
        return false;
    }
    SwitchTo(std::string(name));
    return true;
}

namespace detail {
// Forgets pending loads (tests reset the world between cases).
void ResetSceneRequests() {
    // Registered builders, their listing order and the unload hooks survive the reset.
    auto& l = L();
    l.pendingLoad.reset();
    l.asyncLoads.clear();
    l.pendingUnloads.clear();
}
}  // namespace detail

}  // namespace eng
