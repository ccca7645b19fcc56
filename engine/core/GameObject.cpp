/*
 * Builds game objects, attaches their components, switches them on and off, and searches the
 * loaded scenes. Whether an object is active is never stored: it is worked out by climbing the
 * transforms, and creation, attachment and SetActive consult it before waking anything. Waking is
 * also held back while the shared World().wakeSuspended counter is not zero. The static searches
 * all run through FindActive, which walks each root with VisitTree.
 */
#include "engine/core/GameObject.h"

#include "engine/core/Behaviour.h"
#include "engine/core/ExecutionOrder.h"
#include "engine/core/Internal.h"
#include "engine/core/Log.h"
#include "engine/core/PlayerLoop.h"
#include "engine/core/ScratchLists.h"
#include "engine/core/Transform.h"

#include <fmt/format.h>

#include <stdexcept>

namespace eng {

GameObject::GameObject(std::string objectName) : name(std::move(objectName)) {
    auto t = std::unique_ptr<Transform>(new Transform());
    // The Transform bypasses AttachComponent, so its owner is set here. Being pushed first, it
    // stays at the front of the component list.
    ObjectAccess::Owner(t.get()) = this;
    transform_ = t.get();
    components_.push_back(std::move(t));
}

GameObject::~GameObject() = default;

GameObject* GameObject::Create(std::string name, Transform* parent) {
    if (parent && ObjectAccess::IsDestroyed(parent->gameObject())) {
        throw std::invalid_argument("Cannot create an object under a destroyed parent");
    }
    GameObject* go = ObjectAccess::NewGameObject(std::move(name), World().activeScene, parent);
    // Under an inactive parent the new object is not active in the hierarchy, so it is not woken
    // here.
    if (World().wakeSuspended == 0 && go->activeInHierarchy()) ObjectAccess::ActivateTrees({go});
    return go;
}

GameObject* GameObject::CreateTemplate(std::string name) {
    GameObject* go = ObjectAccess::NewGameObject(std::move(name), nullptr, nullptr);
    go->template_ = true;
    return go;
}

void GameObject::SetLayer(int layer) {
    if (layer < 0 || layer > 31) {
        throw std::out_of_range(fmt::format("A layer must be between 0 and 31, not {}", layer));
    }
    layer_ = layer;
}

Scene* GameObject::scene() const {
    return scene_;
}

bool GameObject::IsTemplate() const {
    // Only the root of a template carries the flag, so a child has to climb to the top to find
    // out.
    const Transform* t = transform_;
    while (t->parent()) t = t->parent();
    return t->gameObject()->template_;
}

bool GameObject::activeInHierarchy() const {
    const Transform* t = transform_;
    while (true) {
        const GameObject* go = t->gameObject();
        if (!go->activeSelf_) return false;
        // The root settles the answer once each object on the way up has proved active itself.
        if (!t->parent()) return !go->template_ && go->scene_ != nullptr;
        t = t->parent();
    }
}

void GameObject::SetActive(bool value) {
    if (destroyed_) return;
    if (activeSelf_ == value) return;
    // Activity in the hierarchy is compared before and after the flag changes. Switching on a
    // child of an inactive parent gives false both times, so the flag is kept but no callback
    // runs.
    const bool wasActive = activeInHierarchy();
    activeSelf_ = value;
    const bool isActive = activeInHierarchy();
    if (wasActive == isActive) return;
    if (isActive) {
        // Only waking is held back by the suspension; the deactivation branch runs regardless.
        if (World().wakeSuspended == 0) ObjectAccess::ActivateTrees({this});
    } else {
        ObjectAccess::DeactivateTree(this);
    }
}

Component* GameObject::AttachComponent(std::unique_ptr<Component> component) {
    if (destroyed_)
        throw std::logic_error(fmt::format("Cannot add a component to the destroyed object '{}'", name));
    Component* c = component.get();
    ObjectAccess::Owner(c) = this;
    ObjectAccess::Priority(c) = ExecutionOrder::Get(c->TypeName());
    // Taken from a shared counter, so of two components with equal priority the one attached
    // earlier has the lower number.
    ObjectAccess::Sequence(c) = World().nextSequence++;
    components_.push_back(std::move(component));
    ObjectAccess::RegisterOrdered(c);
    // Activation comes last, when the component already has its owner, its order and its place in
    // the list, so its callbacks can look it up.
    if (World().wakeSuspended == 0 && activeInHierarchy()) ObjectAccess::ActivateComponent(c);
    return c;
}

std::vector<Component*> GameObject::GetAllComponents() const {
    std::vector<Component*> all;
    all.reserve(components_.size());
    for (const auto& c : components_) all.push_back(c.get());
    return all;
}

void GameObject::GetAllComponents(std::vector<Component*>& out) const {
    // Clearing keeps the vector's capacity, which is what makes reusing the buffer worthwhile.
    out.clear();
    for (const auto& c : components_) out.push_back(c.get());
}

std::string GameObject::GetPath() const {
    std::string path = name;
    // Climbs from the object and prepends each ancestor: "C" becomes "B/C", then "A/B/C".
    for (const Transform* t = transform_->parent(); t; t = t->parent())
        path = t->gameObject()->name + "/" + path;
    return path;
}

void GameObject::BroadcastToBehaviours(std::string_view callbackName,
                                       const std::function<void(Behaviour&)>& callback) {
    // Targets are held as Refs because a callback may destroy a later behaviour or change the
    // component list; each one is checked again before its call.
    std::vector<Ref<Behaviour>> targets;
    for (const auto& c : components_) {
        if (auto* b = dynamic_cast<Behaviour*>(c.get()); b && b->IsAwake()) targets.emplace_back(b);
    }
    // A string_view need not end in a null character, so it is copied before c_str() is used.
    const std::string name(callbackName);
    for (auto& ref : targets) {
        Behaviour* b = ref.get();
        if (!b || ObjectAccess::IsDestroyed(b)) continue;
        RunGuarded(*b, name.c_str(), [&] { callback(*b); });
    }
}

namespace {
ScratchLists<Transform*>& TreeWalkLists() {
    static ScratchLists<Transform*> lists;
    return lists;
}
}  // namespace

void GameObject::VisitTree(const std::function<bool(GameObject&)>& visit) {
    if (!visit(*this)) return;
    // Children may be added or removed by the visitor; walk a copy.
    ScratchLists<Transform*>::Lease children(TreeWalkLists());
    children.list().assign(transform_->children().begin(), transform_->children().end());
    for (Transform* child : children.list()) child->gameObject()->VisitTree(visit);
}

namespace {

// Roots of the loaded scenes in search order: the active scene(s) first, the persistent scene last.
std::vector<GameObject*> SearchRoots() {
    WorldState& w = World();
    std::vector<GameObject*> roots;
    for (auto& s : w.scenes) {
        // Skipped here and appended after the loop, so its objects are found last.
        if (s.get() == w.persistentScene) continue;
        for (GameObject* r : ObjectAccess::Roots(s.get())) roots.push_back(r);
    }
    for (GameObject* r : ObjectAccess::Roots(w.persistentScene)) roots.push_back(r);
    return roots;
}

GameObject* FindActive(const std::function<bool(GameObject&)>& match) {
    GameObject* found = nullptr;
    for (GameObject* root : SearchRoots()) {
        if (root->IsTemplate()) continue;
        root->VisitTree([&](GameObject& go) {
            // An inactive object ends the descent, since nothing below it can be active. Once
            // there is a match, the same test cuts short the rest of the walk.
            if (found || !go.activeInHierarchy()) return false;
            if (match(go)) {
                found = &go;
                return false;
            }
            return true;
        });
        if (found) break;
    }
    return found;
}

}  // namespace

GameObject* GameObject::Find(std::string_view nameOrPath) {
    // Also protects front() below, which must not be called on an empty view.
    if (nameOrPath.empty()) return nullptr;
    const bool rooted = nameOrPath.front() == '/';
    if (rooted) nameOrPath.remove_prefix(1);
    const size_t slash = nameOrPath.find('/');
    if (slash == std::string_view::npos) {
        return FindActive([&](GameObject& go) {
            return go.name == nameOrPath && (!rooted || go.transform()->parent() == nullptr);
        });
    }
    // For "/A/B/C", rooted is true, first is "A" and rest is "B/C", which is looked up from A's
    // transform.
    const std::string_view first = nameOrPath.substr(0, slash);
    const std::string_view rest = nameOrPath.substr(slash + 1);
    GameObject* found = nullptr;
    // The return value is ignored because FindActive would give the object matching the first
    // part, while the wanted one is the descendant stored in found. If one "A" lacks an active
    // match for the rest, the search goes on to the next.
    FindActive([&](GameObject& go) {
        if (go.name != first || (rooted && go.transform()->parent())) return false;
        Transform* t = go.transform()->Find(rest);
        if (t && t->gameObject()->activeInHierarchy()) {
            found = t->gameObject();
            return true;
        }
        return false;
    });
    return found;
}

GameObject* GameObject::FindWithTag(std::string_view tag) {
    return FindActive([&](GameObject& go) { return go.tag == tag; });
}

std::vector<GameObject*> GameObject::FindGameObjectsWithTag(std::string_view tag) {
    std::vector<GameObject*> found;
    FindActive([&](GameObject& go) {
        if (go.tag == tag) found.push_back(&go);
        // Reporting no match keeps the walk going, so every active object is tested.
        return false;
    });
    return found;
}

}  // namespace eng
