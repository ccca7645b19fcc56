#pragma once
// Engine-core internals shared by the core's own .cpp files: the world that owns every object, the lifecycle
// steps, the routine and invoke schedulers and the clock. Not for use outside engine/core.

#include "engine/core/Behaviour.h"
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace eng {

// One live component in execution order.
struct OrderedComponent {
    Component* component;
    Behaviour* behaviour;  // null for plain components
};

struct WorldState {
    std::vector<std::unique_ptr<Scene>> scenes;  // loaded scenes; the persistent scene is always there
    Scene* activeScene = nullptr;
    Scene* persistentScene = nullptr;
    int nextSceneHandle = 1;
    std::unordered_map<const GameObject*, std::unique_ptr<GameObject>> objects;  // every live object
    std::vector<GameObject*> globalTemplates;                                    // templates outside scenes
    std::vector<OrderedComponent> ordered;  // sorted by (priority, sequence); null entries are compacted
    bool orderedHasHoles = false;
    uint64_t nextSequence = 1;
    int wakeSuspended = 0;  // > 0 while a scene is built or a tree is cloned

    // Freed at the end of the frame, so raw pointers held by running callbacks stay valid until then.
    std::vector<std::unique_ptr<GameObject>> deadObjects;
    std::vector<std::unique_ptr<Component>> deadComponents;
    std::vector<std::unique_ptr<Scene>> deadScenes;

    struct PendingDestroy {
        RefBase target;
        double dueTime;  // game time; 0 = end of this frame
    };
    std::vector<PendingDestroy> pendingDestroys;
};

WorldState& World();

struct ObjectAccess {
    // Creation.
    static GameObject* NewGameObject(std::string name, Scene* scene, Transform* parent);
    static void AddRoot(Scene* scene, GameObject* go);
    static void RemoveRoot(GameObject* go);
    static void SetSceneRecursive(GameObject* go, Scene* scene);
    static Component* Attach(GameObject* go, std::unique_ptr<Component> c) {
        return go->AttachComponent(std::move(c));
    }
    static void RegisterOrdered(Component* c);
    static void SortOrdered();
    static void CompactOrdered();

    // Lifecycle. Wakes (Awake for all, then OnEnable for all, in execution order) every component of the
    // trees that is active in the hierarchy.
    static void ActivateTrees(const std::vector<GameObject*>& roots);
    static void ActivateComponent(Component* c);
    // OnDisable for enabled components of the tree and stops the routines of its behaviours (after the
    // tree went inactive).
    static void DeactivateTree(GameObject* root);
    // OnDisable for all, stops routines and invokes, OnDestroy for all, cuts links, frees at frame end.
    static void DestroyTrees(const std::vector<GameObject*>& roots);
    static void DestroyComponentNow(Component* c);
    static void CutLink(Object* o);
    static void ProcessPendingDestroys();
    static void FreeDead();

    static bool IsDestroyed(const GameObject* go) { return go->destroyed_; }
    static bool IsDestroyed(const Component* c) { return c->destroyed_; }
    static bool& EnableCalled(Component* c) { return c->enableCalled_; }
    static bool& Awoken(Component* c) { return c->awoken_; }
    static bool& Started(Component* c) { return c->started_; }
    static bool& ComponentDestroyPending(Component* c) { return c->destroyPending_; }
    static bool& ObjectDestroyPending(GameObject* go) { return go->destroyPending_; }
    static int& Priority(Component* c) { return c->priority_; }
    static uint64_t& Sequence(Component* c) { return c->sequence_; }
    static GameObject*& Owner(Component* c) { return c->gameObject_; }
    static std::vector<std::unique_ptr<Component>>& Components(GameObject* go) { return go->components_; }
    static Scene*& SceneOf(GameObject* go) { return go->scene_; }
    static bool& TemplateFlag(GameObject* go) { return go->template_; }
    static std::vector<GameObject*>& Roots(Scene* s) { return s->roots_; }
    static std::string& SceneName(Scene* s) { return s->name_; }
    static int& SceneHandle(Scene* s) { return s->handle_; }
    static bool& SceneLoaded(Scene* s) { return s->loaded_; }
    static Scene* NewScene(std::string name);

    static GameObject* CloneTree(const GameObject* original, Transform* parent, bool worldSpace,
                                 const Vector3* position, const Quaternion* rotation, CloneMap& map);
};

// A duration given as float seconds, as the decimal the caller wrote (0.1f is 0.1, not 0.100000001), so
// that game-time sums of --fixed-dt frames reach it exactly.
double DecimalSeconds(float seconds);
// The frame whose count a request made now belongs to: the running frame, or between frames the last one
// that ended (so "next frame" means the coming one).
int CurrentFrameForRequests();
// Slack for comparing summed game time with a due time.
constexpr double kDueEpsilon = 1e-7;

// Routines.
namespace routines {
enum class Pass { FixedStep, Update, EndOfFrame };
RoutineHandle Start(Behaviour* owner, Routine routine, std::string name);
void Stop(uint64_t id);
void StopAllOf(const Behaviour* owner);
void StopNamed(const Behaviour* owner, std::string_view name);
bool IsRunning(uint64_t id);
void RunPass(Pass pass);
void Clear();
size_t Count();
}  // namespace routines

// Invokes.
namespace invokes {
void RunDue();
void DropAllOf(const Behaviour* owner);
void Clear();
}  // namespace invokes

// The clock (set by the player loop).
struct TimeAccess {
    static void Reset();
    static void BeginFrame(double unscaledFrameSeconds);
    static void BeginFixedStep();  // fixedTime += fixedDeltaTime, inFixed = true
    static void EndFixedStep();
    static void EndFrame();  // frameCount++
    static void MarkLevelLoaded();
    static int64_t FixedStepCount();
    // The frame's scaled and unscaled times at full precision.
    static double FrameDelta();
    static double UnscaledFrameDelta();
    // True between the start and the end of PlayerLoop::RunFrame.
    static void SetInFrame(bool inFrame);
    static bool InFrame();
};

}  // namespace eng
