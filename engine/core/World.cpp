// The world: ownership of every object and the lifecycle steps (wake, activate, deactivate, destroy).

#include "engine/core/ExecutionOrder.h"
#include "engine/core/Internal.h"
#include "engine/core/Log.h"
#include "engine/core/PlayerLoop.h"
#include "engine/core/Reflection.h"
#include "engine/core/Time.h"

#include <fmt/format.h>

#include <algorithm>

namespace eng {

// Creates the world's state on first use and moves game objects and components through waking,
// enabling, disabling and destruction. A new object is owned by the world's object map, while
// scenes, parents and the ordered list hold raw pointers to it. Destruction runs in two stages:
// callbacks run and links are cut at once, but the memory moves to dead lists that FreeDead
// empties later, so pointers held by running loops stay usable meanwhile. The flags awoken_,
// enableCalled_ and destroyed_ are set around the callbacks so that nested calls don't repeat
// them.
WorldState& World() {
    // The state is built once and never deleted, so the reference stays valid until the process
    // ends. Nothing in the lambda may call World(), because re-entering a static's initialisation
    // is undefined.
    static WorldState* world = [] {
        auto* w = new WorldState();
        auto persistent = std::unique_ptr<Scene>(ObjectAccess::NewScene("DontDestroyOnLoad"));
        ObjectAccess::SceneLoaded(persistent.get()) = true;
        w->persistentScene = persistent.get();
        w->scenes.push_back(std::move(persistent));
        auto untitled = std::unique_ptr<Scene>(ObjectAccess::NewScene("Untitled"));
        ObjectAccess::SceneLoaded(untitled.get()) = true;
        w->activeScene = untitled.get();
        // Goes in front, leaving "Untitled" at index 0 and the persistent scene at 1. Only the
        // owning pointers shift, so the raw scene pointers stored above stay valid.
        w->scenes.insert(w->scenes.begin(), std::move(untitled));
        return w;
    }();
    return *world;
}

// Handles count up from 1 and are not reused. The caller takes ownership of the returned scene.
Scene* ObjectAccess::NewScene(std::string name) {
    static int nextHandle = 1;
    auto* scene = new Scene();
    scene->name_ = std::move(name);
    scene->handle_ = nextHandle++;
    return scene;
}

namespace {

// Lower priority first, then lower sequence; empty entries sort behind all live ones and count as
// equal to each other. With (priority, sequence), (0, 9) comes before (5, 2), and (5, 2) before
// (5, 3).
bool OrderLess(const OrderedComponent& a, const OrderedComponent& b) {
    if (!a.component || !b.component) return a.component != nullptr && b.component == nullptr;
    int pa = ObjectAccess::Priority(a.component), pb = ObjectAccess::Priority(b.component);
    if (pa != pb) return pa < pb;
    return ObjectAccess::Sequence(a.component) < ObjectAccess::Sequence(b.component);
}

bool ComponentLess(Component* a, Component* b) {
    int pa = ObjectAccess::Priority(a), pb = ObjectAccess::Priority(b);
    if (pa != pb) return pa < pb;
    return ObjectAccess::Sequence(a) < ObjectAccess::Sequence(b);
}

// Every object of the trees, depth first, parents before children.
void CollectTree(GameObject* go, std::vector<GameObject*>& out) {
    out.push_back(go);
    for (Transform* child : go->transform()->children()) CollectTree(child->gameObject(), out);
}

}  // namespace

// A parent wins over the scene argument: the object takes the parent's scene and joins its
// children, not a root list. With neither, it is kept as a template that belongs to no scene.
GameObject* ObjectAccess::NewGameObject(std::string name, Scene* scene, Transform* parent) {
    WorldState& w = World();
    auto owned = std::unique_ptr<GameObject>(new GameObject(std::move(name)));
    GameObject* go = owned.get();
    w.objects.emplace(go, std::move(owned));
    if (parent) {
        go->scene_ = parent->gameObject()->scene_;
        go->transform_->parent_ = parent;
        parent->children_.push_back(go->transform_);
        go->transform_->worldDirty_ = true;
    } else if (scene) {
        AddRoot(scene, go);
    } else {
        w.globalTemplates.push_back(go);
    }
    return go;
}

// Doesn't look for an earlier entry, so an object that is already a root must go through
// RemoveRoot first or it will be listed twice.
void ObjectAccess::AddRoot(Scene* scene, GameObject* go) {
    scene->roots_.push_back(go);
    SetSceneRecursive(go, scene);
}

// Tries both the scene's roots and the templates; being absent from either is harmless. scene_ is
// left as it was.
void ObjectAccess::RemoveRoot(GameObject* go) {
    WorldState& w = World();
    if (go->scene_) {
        auto& roots = go->scene_->roots_;
        roots.erase(std::remove(roots.begin(), roots.end(), go), roots.end());
    }
    auto& templates = w.globalTemplates;
    templates.erase(std::remove(templates.begin(), templates.end(), go), templates.end());
}

void ObjectAccess::SetSceneRecursive(GameObject* go, Scene* scene) {
    go->scene_ = scene;
    for (Transform* child : go->transform_->children_) SetSceneRecursive(child->gameObject(), scene);
}

void ObjectAccess::RegisterOrdered(Component* c) {
    WorldState& w = World();
    OrderedComponent entry{c, dynamic_cast<Behaviour*>(c)};
    // upper_bound puts the entry behind those that compare equal to it.
    auto it = std::upper_bound(w.ordered.begin(), w.ordered.end(), entry, OrderLess);
    w.ordered.insert(it, entry);
}

// Looks up each priority again by type name before sorting, since the comparison reads the cached
// value. Empty entries end up at the back and are then dropped.
void ObjectAccess::SortOrdered() {
    WorldState& w = World();
    for (auto& e : w.ordered) {
        if (e.component) e.component->priority_ = ExecutionOrder::Get(e.component->TypeName());
    }
    std::stable_sort(w.ordered.begin(), w.ordered.end(), OrderLess);
    CompactOrdered();
}

// Erasing shifts the indices of later entries, so this must not run while something is walking the
// list.
void ObjectAccess::CompactOrdered() {
    WorldState& w = World();
    if (!w.orderedHasHoles) return;
    w.ordered.erase(std::remove_if(w.ordered.begin(), w.ordered.end(),
                                   [](const OrderedComponent& e) { return e.component == nullptr; }),
                    w.ordered.end());
    w.orderedHasHoles = false;
}

void ObjectAccess::ActivateTrees(const std::vector<GameObject*>& roots) {
    std::vector<Component*> batch;
    for (GameObject* root : roots) {
        root->VisitTree([&](GameObject& go) {
            if (!go.activeInHierarchy() || go.destroyed_) return false;
            for (size_t i = 1; i < go.components_.size(); ++i) batch.push_back(go.components_[i].get());
            return true;
        });
    }
    // Sorts across all the trees together, so a component with priority -10 in the last root wakes
    // before one with priority 0 in the first.
    std::stable_sort(batch.begin(), batch.end(), ComponentLess);
    // Every Awake of the batch before any OnEnable, so managers exist before the others register with them.
    for (Component* c : batch) {
        // Checked again for each component because an earlier Awake may have destroyed or
        // deactivated it. One skipped for inactivity keeps awoken_ false and can still wake later.
        if (c->destroyed_ || c->awoken_ || !c->gameObject_->activeInHierarchy()) continue;
        // Set before the call, so an activation triggered from inside Awake doesn't run it a
        // second time.
        c->awoken_ = true;
        RunGuarded(*c, "Awake", [&] { c->Awake(); });
    }
    for (Component* c : batch) {
        if (c->destroyed_ || !c->awoken_ || c->enableCalled_ || !c->IsEnabled()) continue;
        if (!c->gameObject_->activeInHierarchy()) continue;
        c->enableCalled_ = true;
        RunGuarded(*c, "OnEnable", [&] { c->OnEnable(); });
    }
}

void ObjectAccess::ActivateComponent(Component* c) {
    if (c->destroyed_ || !c->gameObject_->activeInHierarchy()) return;
    if (!c->awoken_) {
        c->awoken_ = true;
        RunGuarded(*c, "Awake", [&] { c->Awake(); });
    }
    // Awake may have disabled or destroyed the component or deactivated its object, so everything
    // is tested again before OnEnable.
    if (!c->destroyed_ && c->awoken_ && !c->enableCalled_ && c->IsEnabled() &&
        c->gameObject_->activeInHierarchy()) {
        c->enableCalled_ = true;
        RunGuarded(*c, "OnEnable", [&] { c->OnEnable(); });
    }
}

// Expects the active state to have been changed already, since objects still active in the
// hierarchy are skipped. awoken_ stays set, so a later activation runs OnEnable without another
// Awake.
void ObjectAccess::DeactivateTree(GameObject* root) {
    std::vector<GameObject*> tree;
    CollectTree(root, tree);
    for (GameObject* go : tree) {
        if (go->activeInHierarchy()) continue;
        for (size_t i = 1; i < go->components_.size(); ++i) {
            Component* c = go->components_[i].get();
            // Routines stop even for a behaviour that was never enabled. Pending invokes are left
            // alone here, unlike on destruction.
            if (auto* b = dynamic_cast<Behaviour*>(c)) routines::StopAllOf(b);
            if (c->enableCalled_ && !c->destroyed_) {
                c->enableCalled_ = false;
                RunGuarded(*c, "OnDisable", [&] { c->OnDisable(); });
            }
        }
    }
}

// Clears the shared link's pointer to the object, which itself stays allocated.
void ObjectAccess::CutLink(Object* o) {
    if (o->link_) o->link_->object = nullptr;
}

void ObjectAccess::DestroyTrees(const std::vector<GameObject*>& roots) {
    WorldState& w = World();
    std::vector<GameObject*> all;
    for (GameObject* root : roots) {
        if (!root || root->destroyed_) continue;
        CollectTree(root, all);
    }
    std::vector<GameObject*> objects;
    for (GameObject* go : all) {
        // Overlapping roots collect an object twice: for A and its child B the list is A, B, B,
        // and the second B is dropped here.
        if (go->destroyed_) continue;
        // Marked before any callback, so a nested request to destroy this object or one of its
        // components returns early.
        go->destroyed_ = true;
        objects.push_back(go);
    }
    if (objects.empty()) return;
    // OnDisable for all, then OnDestroy for all, while the hierarchy is still intact.
    for (GameObject* go : objects) {
        for (size_t i = 1; i < go->components_.size(); ++i) {
            Component* c = go->components_[i].get();
            if (auto* b = dynamic_cast<Behaviour*>(c)) {
                routines::StopAllOf(b);
                invokes::DropAllOf(b);
            }
            if (c->enableCalled_ && !c->destroyed_) {
                c->enableCalled_ = false;
                RunGuarded(*c, "OnDisable", [&] { c->OnDisable(); });
            }
        }
    }
    for (GameObject* go : objects) {
        for (size_t i = 1; i < go->components_.size(); ++i) {
            Component* c = go->components_[i].get();
            // Components that never woke get no OnDestroy.
            if (c->awoken_ && !c->destroyed_) {
                RunGuarded(*c, "OnDestroy", [&] { c->OnDestroy(); });
            }
        }
    }
    // Routines or invokes started by OnDisable/OnDestroy die with their owners too.
    for (GameObject* go : objects) {
        for (auto& c : go->components_) {
            if (auto* b = dynamic_cast<Behaviour*>(c.get())) {
                routines::StopAllOf(b);
                invokes::DropAllOf(b);
            }
            c->destroyed_ = true;
            CutLink(c.get());
        }
        CutLink(go);
    }
    // Entries are emptied rather than erased, which keeps positions in the list stable until
    // CompactOrdered runs.
    for (auto& e : w.ordered) {
        if (e.component && e.component->destroyed_) {
            e.component = nullptr;
            e.behaviour = nullptr;
            w.orderedHasHoles = true;
        }
    }
    // Detach the trees' roots; the objects below go with them.
    for (GameObject* go : objects) {
        Transform* parent = go->transform_->parent_;
        // Only the top of each destroyed tree is unhooked. If A under a living P is destroyed with
        // its child B, A leaves P's children while B keeps A as its parent.
        if (parent && !parent->gameObject()->destroyed_) {
            auto& siblings = parent->children_;
            siblings.erase(std::remove(siblings.begin(), siblings.end(), go->transform_), siblings.end());
            go->transform_->parent_ = nullptr;
        } else if (!parent) {
            RemoveRoot(go);
        }
    }
    for (GameObject* go : objects) {
        auto it = w.objects.find(go);
        if (it != w.objects.end()) {
            // Ownership moves to the dead list before the map entry is erased, so the object
            // outlives this call.
            w.deadObjects.push_back(std::move(it->second));
            w.objects.erase(it);
        }
    }
}

// Follows the same order as DestroyTrees for a single component. If the whole object is already
// being destroyed, that pass handles the component, so this returns.
void ObjectAccess::DestroyComponentNow(Component* c) {
    WorldState& w = World();
    if (c->destroyed_) return;
    GameObject* go = c->gameObject_;
    if (go && go->destroyed_) return;
    auto* b = dynamic_cast<Behaviour*>(c);
    if (b) {
        routines::StopAllOf(b);
        invokes::DropAllOf(b);
    }
    if (c->enableCalled_) {
        c->enableCalled_ = false;
        RunGuarded(*c, "OnDisable", [&] { c->OnDisable(); });
    }
    if (c->awoken_) RunGuarded(*c, "OnDestroy", [&] { c->OnDestroy(); });
    if (b) {
        routines::StopAllOf(b);
        invokes::DropAllOf(b);
    }
    c->destroyed_ = true;
    CutLink(c);
    for (auto& e : w.ordered) {
        if (e.component == c) {
            e.component = nullptr;
            e.behaviour = nullptr;
            w.orderedHasHoles = true;
        }
    }
    if (go) {
        auto& list = go->components_;
        for (auto it = list.begin(); it != list.end(); ++it) {
            if (it->get() == c) {
                // The pointer is moved out first, so erasing the slot doesn't free the component.
                // The loop must end here because erase invalidates the iterator.
                w.deadComponents.push_back(std::move(*it));
                list.erase(it);
                break;
            }
        }
    }
}

// Time is read once for all passes. The cap of 64 stops callbacks that keep requesting destruction
// from looping forever; what remains waits for the next call.
void ObjectAccess::ProcessPendingDestroys() {
    WorldState& w = World();
    const double now = Time::timeAsDouble();
    // OnDestroy may ask for more destruction; those go in this pass too.
    for (int pass = 0; pass < 64 && !w.pendingDestroys.empty(); ++pass) {
        std::vector<WorldState::PendingDestroy> due;
        std::vector<WorldState::PendingDestroy> later;
        for (auto& p : w.pendingDestroys) {
            if (!p.target.alive()) continue;
            if (p.dueTime <= now + kDueEpsilon) {
                due.push_back(p);
            } else {
                later.push_back(p);
            }
        }
        // The queue is replaced before anything is destroyed, so requests added by callbacks land
        // in it and are seen by the next pass.
        w.pendingDestroys = std::move(later);
        if (due.empty()) break;
        for (auto& p : due) {
            // Fetched again because an earlier entry of this batch may have destroyed the target,
            // for instance as part of its parent's tree.
            Object* o = p.target.object();
            if (!o) continue;
            if (auto* go = dynamic_cast<GameObject*>(o)) {
                DestroyTrees({go});
            } else if (auto* c = dynamic_cast<Component*>(o)) {
                DestroyComponentNow(c);
            } else {
                CutLink(o);
            }
        }
    }
}

// Must not run while a callback or loop still uses a destroyed object, because this is where the
// memory is released.
void ObjectAccess::FreeDead() {
    WorldState& w = World();
    // Destructors of components may destroy further objects (rare); loop until nothing is left.
    for (int pass = 0; pass < 8; ++pass) {
        if (w.deadObjects.empty() && w.deadComponents.empty() && w.deadScenes.empty()) break;
        // The lists are emptied into locals first, so anything destructors add goes into fresh
        // lists for the next pass. After 8 passes, leftovers stay for the next call.
        auto objects = std::move(w.deadObjects);
        auto components = std::move(w.deadComponents);
        auto scenes = std::move(w.deadScenes);
        w.deadObjects.clear();
        w.deadComponents.clear();
        w.deadScenes.clear();
        components.clear();
        objects.clear();
        scenes.clear();
    }
    CompactOrdered();
}

}  // namespace eng
