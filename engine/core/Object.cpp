/*
 * Gives objects their identity and carries out destruction, cloning and searches over the world's
 * scenes. Destroy only queues its target, while DestroyImmediate tears it down inside the call.
 * Each Instantiate form leads to CloneTree, which copies the hierarchy with waking suspended,
 * records original and clone in a CloneMap, redirects references through that map, places the root
 * and only then wakes it. ForEachSceneComponent walks copied lists, so a visitor may change the
 * hierarchy.
 */
#include "engine/core/Object.h"

#include "engine/core/Internal.h"
#include "engine/core/Log.h"
#include "engine/core/Reflection.h"
#include "engine/core/ScratchLists.h"
#include "engine/core/Time.h"

#include <fmt/format.h>

#include <stdexcept>

namespace eng {
namespace {

int NextInstanceId() {
    static int next = 0;
    return ++next;
}

// The game object itself, or the one a component sits on. Null for null and for objects that are
// neither, such as assets.
GameObject* OwnerOf(Object* object) {
    if (auto* go = dynamic_cast<GameObject*>(object)) return go;
    if (auto* c = dynamic_cast<Component*>(object)) return c->gameObject();
    return nullptr;
}

// Moves every Ref a component lists to the clone of its target, when its target was cloned.
class RemapVisitor final : public FieldVisitor {
public:
    explicit RemapVisitor(const CloneMap& map) : map_(map) {}
    void Field(std::string_view, bool&) override {}
    void Field(std::string_view, int&) override {}
    void Field(std::string_view, long long&) override {}
    void Field(std::string_view, float&) override {}
    void Field(std::string_view, double&) override {}
    void Field(std::string_view, std::string&) override {}
    void Field(std::string_view, Vector2&) override {}
    void Field(std::string_view, Vector3&) override {}
    void Field(std::string_view, Vector4&) override {}
    void Field(std::string_view, Quaternion&) override {}
    void Field(std::string_view, Color&) override {}
    void Field(std::string_view, Color32&) override {}
    void Field(std::string_view, Vector2Int&) override {}
    void Field(std::string_view, Vector3Int&) override {}
    // The only field kind that changes. Plain values were already copied with the component, and
    // assets stay shared between original and clone.
    void Field(std::string_view, RefBase& ref) override { map_.Remap(ref); }
    void Asset(std::string_view, const Object*) override {}
    void BeginList(std::string_view, size_t) override {}
    void EndList() override {}
    void BeginObject(std::string_view) override {}
    void EndObject() override {}

private:
    const CloneMap& map_;
};

}  // namespace

Object::Object() : instanceId_(NextInstanceId()), link_(std::make_shared<detail::ObjectLink>()) {
    link_->object = this;
}

// Delegates to the default constructor so that the link is not shared. With a shared link,
// destroying the copy would make every Ref to the original read null.
Object::Object(const Object&) : Object() {}

Object::~Object() {
    // Refs share ownership of the link and can outlive the object, so they find null here instead
    // of a dangling pointer.
    if (link_) link_->object = nullptr;
}

void Object::Destroy(Object* object, float delaySeconds) {
    if (!object) return;
    WorldState& w = World();
    // Tested before Component, because a Transform is a Component too and would otherwise be
    // queued like one.
    if (auto* t = dynamic_cast<Transform*>(object)) {
        Log::Error(
            fmt::format("The Transform of '{}' cannot be destroyed on its own; destroy the game object",
                        t->gameObject() ? t->gameObject()->name : std::string()));
        return;
    }
    if (auto* go = dynamic_cast<GameObject*>(object)) {
        if (ObjectAccess::IsDestroyed(go)) return;
        // The pending flag is set only when the object goes at the end of this frame. With a delay
        // it stays unmarked until then.
        if (delaySeconds <= 0.0f) ObjectAccess::ObjectDestroyPending(go) = true;
    } else if (auto* c = dynamic_cast<Component*>(object)) {
        if (ObjectAccess::IsDestroyed(c)) return;
        if (delaySeconds <= 0.0f) ObjectAccess::ComponentDestroyPending(c) = true;
    }
    // A zero or negative delay gives 0.0, the mark for the end of this frame. Otherwise the due
    // time is in game time: a call at 2.0 with a delay of 0.1f is due at 2.1, because
    // DecimalSeconds drops the float's rounding error.
    const double due = delaySeconds > 0.0f ? Time::timeAsDouble() + DecimalSeconds(delaySeconds) : 0.0;
    // Queued as a Ref, not a raw pointer: if the target is destroyed by other means before the due
    // time, the entry reads null.
    w.pendingDestroys.push_back({RefBase(object), due});
}

void Object::DestroyImmediate(Object* object) {
    if (!object) return;
    if (auto* t = dynamic_cast<Transform*>(object)) {
        Log::Error(
            fmt::format("The Transform of '{}' cannot be destroyed on its own; destroy the game object",
                        t->gameObject() ? t->gameObject()->name : std::string()));
        return;
    }
    if (auto* go = dynamic_cast<GameObject*>(object)) {
        ObjectAccess::DestroyTrees({go});
    } else if (auto* c = dynamic_cast<Component*>(object)) {
        ObjectAccess::DestroyComponentNow(c);
    } else {
        // An asset has no lifecycle callbacks to run and no place in the hierarchy, so cutting the
        // link is all that happens. Its memory stays with its owner.
        ObjectAccess::CutLink(object);
    }
}

void Object::DontDestroyOnLoad(Object* object) {
    GameObject* go = OwnerOf(object);
    if (!go || ObjectAccess::IsDestroyed(go)) return;
    if (go->IsTemplate()) {
        Log::Warning(fmt::format("DontDestroyOnLoad ignored for the template '{}'", go->name));
        return;
    }
    if (go->transform()->parent()) {
        Log::Warning(
            fmt::format("DontDestroyOnLoad only works for root objects; '{}' has a parent", go->name));
        return;
    }
    Scene* persistent = World().persistentScene;
    // A repeated call ends here and leaves the root's place in the persistent scene's list alone.
    if (go->scene() == persistent) return;
    ObjectAccess::RemoveRoot(go);
    ObjectAccess::AddRoot(persistent, go);
}

GameObject* Object::Instantiate(const GameObject* original) {
    CloneMap map;
    return ObjectAccess::CloneTree(original, nullptr, true, nullptr, nullptr, map);
}

GameObject* Object::Instantiate(const GameObject* original, Transform* parent, bool instantiateInWorldSpace) {
    CloneMap map;
    return ObjectAccess::CloneTree(original, parent, instantiateInWorldSpace, nullptr, nullptr, map);
}

GameObject* Object::Instantiate(const GameObject* original, const Vector3& position,
                                const Quaternion& rotation, Transform* parent) {
    CloneMap map;
    return ObjectAccess::CloneTree(original, parent, true, &position, &rotation, map);
}

Component* Object::InstantiateComponent(const Component* original, Transform* parent, bool worldSpace,
                                        const Vector3* position, const Quaternion* rotation) {
    // Checked here as well as in CloneTree, because original->gameObject() is evaluated before
    // CloneTree can look at its argument.
    if (!original) throw std::invalid_argument("The object to instantiate is null");
    CloneMap map;
    ObjectAccess::CloneTree(original->gameObject(), parent, worldSpace, position, rotation, map);
    // The map pairs every copied component with its clone, so the match is exact even when the
    // game object carries several components of one type.
    return static_cast<Component*>(map.Find(static_cast<const Object*>(original)));
}

namespace {

// Hands every component of go's tree to visit, depth first, skipping inactive subtrees unless asked not
// to; false once visit asked to stop. The visitor may add or remove components and children, so each list
// is copied before it is walked, into lists kept between calls (a search runs every frame, e.g. for the
// world texts).
bool VisitComponents(GameObject& go, bool includeInactive, const std::function<bool(Component&)>& visit) {
    static ScratchLists<Component*> componentLists;
    static ScratchLists<Transform*> childLists;
    if (!includeInactive && !go.activeInHierarchy()) return true;
    {
        // The block returns this list before the recursion below. A deep tree therefore holds one
        // child list per level, but no component lists of its ancestors.
        ScratchLists<Component*>::Lease components(componentLists);
        go.GetAllComponents(components.list());
        for (Component* c : components.list()) {
            if (!visit(*c)) return false;
        }
    }
    ScratchLists<Transform*>::Lease children(childLists);
    children.list().assign(go.transform()->children().begin(), go.transform()->children().end());
    for (Transform* child : children.list()) {
        // A false from any depth is passed straight up, so one refusal ends the whole search.
        if (!VisitComponents(*child->gameObject(), includeInactive, visit)) return false;
    }
    return true;
}

}  // namespace

void Object::ForEachSceneComponent(bool includeInactive, const std::function<bool(Component&)>& visit) {
    static ScratchLists<Scene*> sceneLists;
    static ScratchLists<GameObject*> rootLists;
    WorldState& w = World();
    ScratchLists<Scene*>::Lease order(sceneLists);
    // The persistent scene is held back and appended after the loop, wherever it stands in
    // w.scenes. A first-match search therefore prefers objects of the other scenes.
    for (auto& s : w.scenes) {
        if (s.get() != w.persistentScene) order.list().push_back(s.get());
    }
    order.list().push_back(w.persistentScene);
    for (Scene* scene : order.list()) {
        ScratchLists<GameObject*>::Lease roots(rootLists);
        roots.list().assign(ObjectAccess::Roots(scene).begin(), ObjectAccess::Roots(scene).end());
        for (GameObject* root : roots.list()) {
            // Templates can sit among a scene's roots; skipping the root skips its whole tree.
            if (root->IsTemplate()) continue;
            if (!VisitComponents(*root, includeInactive, visit)) return;
        }
    }
}

// --- CloneMap ---

Object* CloneMap::Find(const Object* original) const {
    auto it = entries.find(original);
    return it == entries.end() ? nullptr : it->second;
}

void CloneMap::Remap(RefBase& ref) const {
    // A null reference has nothing to follow, and a target outside the cloned tree has no entry in
    // the map. Both are left as they are.
    Object* target = ref.object();
    if (!target) return;
    if (Object* clone = Find(target)) ref.RebindUnchecked(clone);
}

// --- cloning ---

namespace {

GameObject* CloneRecursive(const GameObject* original, Scene* scene, Transform* parent, CloneMap& map,
                           std::vector<Component*>& cloned) {
    // Only the root is given a scene; a child is created under its parent instead.
    GameObject* go = ObjectAccess::NewGameObject(original->name, parent ? nullptr : scene, parent);
    go->tag = original->tag;
    go->SetLayer(original->layer());
    if (!original->activeSelf()) go->SetActive(false);
    Transform* t = go->transform();
    const Transform* ot = original->transform();
    t->SetLocalPosition(ot->localPosition());
    t->SetLocalRotation(ot->localRotation());
    t->SetLocalScale(ot->localScale());
    // Recorded before any component is copied, since copying may throw and CloneTree then looks up
    // this entry to find the half-made tree.
    map.entries[original] = go;
    map.entries[ot] = t;
    for (Component* c : original->GetAllComponents()) {
        // The new game object already has its own Transform, whose pose was copied above.
        // Attaching a copy would give it a second one.
        if (c == ot) continue;
        if (ObjectAccess::IsDestroyed(c)) continue;
        std::unique_ptr<Component> copy = c->CloneComponent();
        Component* attached = ObjectAccess::Attach(go, std::move(copy));
        map.entries[c] = attached;
        cloned.push_back(attached);
    }
    for (Transform* child : ot->children()) {
        if (ObjectAccess::IsDestroyed(child->gameObject())) continue;
        CloneRecursive(child->gameObject(), scene, t, map, cloned);
    }
    return go;
}

// A counter rather than a flag, so that holds can nest. The destructor lowers it when an exception
// leaves the scope as well.
struct SuspendWake {
    SuspendWake() { ++World().wakeSuspended; }
    ~SuspendWake() { --World().wakeSuspended; }
};

}  // namespace

GameObject* ObjectAccess::CloneTree(const GameObject* original, Transform* parent, bool worldSpace,
                                    const Vector3* position, const Quaternion* rotation, CloneMap& map) {
    if (!original) throw std::invalid_argument("The object to instantiate is null");
    if (original->destroyed_) throw std::invalid_argument("The object to instantiate has been destroyed");
    if (parent && parent->gameObject()->destroyed_) {
        throw std::invalid_argument("The parent to instantiate under has been destroyed");
    }
    WorldState& w = World();
    Scene* scene = parent ? parent->gameObject()->scene() : w.activeScene;
    // The world pose is read from the original because the clone first gets only its local pose.
    // Take an original at local x 2 under an unrotated, unscaled parent at x 10: its clone, made
    // without a parent, would stand at 2, and applying this pose moves it to 12.
    const Vector3 originalPosition = original->transform()->position();
    const Quaternion originalRotation = original->transform()->rotation();
    GameObject* root = nullptr;
    {
        SuspendWake hold;
        std::vector<Component*> cloned;
        try {
            // Built without a parent and attached further down. Cloning an object under one of its
            // own descendants would otherwise add to the child lists being walked.
            root = CloneRecursive(original, scene, nullptr, map, cloned);
        } catch (...) {
            // A component that cannot be copied: drop the half-made tree (nothing woke yet).
            if (auto* made = dynamic_cast<GameObject*>(map.Find(static_cast<const Object*>(original)))) {
                DestroyTrees({made});
            }
            throw;
        }
        root->name = original->name + "(Clone)";
        RemapVisitor remap(map);
        // Runs once the whole tree exists, because a component may refer to an object cloned after
        // it, and before waking, so that Awake already sees the redirected references.
        for (Component* c : cloned) {
            c->Fields(remap);
            c->RemapClonedReferences(map);
        }
        Transform* t = root->transform();
        // Skipped for a parent with worldSpace false: the clone then keeps its local pose, so
        // local x 2 under an unrotated, unscaled parent at x 5 ends at 7.
        if (!parent || worldSpace) t->SetPositionAndRotation(originalPosition, originalRotation);
        if (parent) t->SetParent(parent, worldSpace);
        // Applied after parenting, so an explicit pose is a world pose and overrides whatever the
        // steps above left.
        if (position && rotation) t->SetPositionAndRotation(*position, *rotation);
    }
    // The hold has ended by now. The count is still above zero only inside an outer scene build or
    // clone, and then nothing is woken here.
    if (w.wakeSuspended == 0 && root->activeInHierarchy()) ActivateTrees({root});
    return root;
}

}  // namespace eng
