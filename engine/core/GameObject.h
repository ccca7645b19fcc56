#pragma once
// GameObject: a named, tagged node of a scene with a Transform and a list of components it owns. Created
// through GameObject::Create (in the active scene, or under a parent) or Scene::CreateGameObject; owned by
// its scene and destroyed with it unless marked DontDestroyOnLoad. Templates (CreateTemplate) live outside
// the loaded scenes: they are never woken, updated, found or dumped, and serve as Instantiate originals.

#include "engine/core/Component.h"
#include "engine/core/Object.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace eng {

class Behaviour;
class Scene;
class Transform;

class GameObject final : public Object {
public:
    // A new active object in the active scene (the scene being built while a builder runs), or a child of
    // `parent` (in the parent's scene).
    static GameObject* Create(std::string name = "GameObject", Transform* parent = nullptr);
    // A template outside every scene. It lives until destroyed or until the program shuts down.
    static GameObject* CreateTemplate(std::string name);

    ~GameObject() override;

    std::string name;
    std::string tag = "Untagged";

    std::string GetName() const override { return name; }
    bool CompareTag(std::string_view other) const { return tag == other; }
    int layer() const { return layer_; }
    // 0..31; throws std::out_of_range otherwise.
    void SetLayer(int layer);

    Transform* transform() const { return transform_; }
    // The scene that owns the object (templates: null).
    Scene* scene() const;
    bool IsTemplate() const;

    bool activeSelf() const { return activeSelf_; }
    // Active itself, all ancestors active, and in a loaded scene (templates never are).
    bool activeInHierarchy() const;
    // Activating wakes components that never woke (Awake, then OnEnable for all of them) and re-enables the
    // others; deactivating calls OnDisable and stops the routines of the object's behaviours.
    void SetActive(bool value);

    // Adds a component constructed from `args`. On an object that is active in the hierarchy the component
    // gets Awake, then OnEnable, before this returns (unless a scene is being built: then with the scene).
    template <class T, class... Args>
    T* AddComponent(Args&&... args);

    template <class T>
    T* GetComponent() const;
    template <class T>
    std::vector<T*> GetComponents() const;
    // Calls fn with each component of type T in order, without building a list (for walks that run every
    // frame); fn must not add or remove components.
    template <class T, class Fn>
    void ForEachComponent(Fn&& fn) const {
        for (const auto& c : components_) {
            if (auto* t = dynamic_cast<T*>(c.get())) fn(t);
        }
    }
    template <class T>
    bool TryGetComponent(T*& out) const {
        out = GetComponent<T>();
        return out != nullptr;
    }
    // This object first, then its descendants depth first; inactive objects only with includeInactive.
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
    // This object first, then its ancestors.
    template <class T>
    T* GetComponentInParent(bool includeInactive = false) const;

    // Every component, the Transform first. Valid until the next structural change.
    std::vector<Component*> GetAllComponents() const;
    // The same into `out` (replacing what it held), so a walk over many objects can reuse one buffer.
    void GetAllComponents(std::vector<Component*>& out) const;

    // "Root/Child/Grandchild".
    std::string GetPath() const;

    // Calls `callback` on every awake behaviour of this object (enabled or not), each call guarded: an
    // exception is logged with `callbackName` and the others still run. Physics sends contacts through this.
    void BroadcastToBehaviours(std::string_view callbackName,
                               const std::function<void(Behaviour&)>& callback);

    // The first active object of the loaded scenes with this name. A name with '/' is a path: "A/B" finds a
    // child B of any active A, "/A/B" starts at a root A.
    static GameObject* Find(std::string_view nameOrPath);
    // The first active object with the tag, or null / all of them, in scene order.
    static GameObject* FindWithTag(std::string_view tag);
    static std::vector<GameObject*> FindGameObjectsWithTag(std::string_view tag);

    // Depth-first visit of this object and its descendants; return false to skip an object's children.
    void VisitTree(const std::function<bool(GameObject&)>& visit);

private:
    friend struct ObjectAccess;
    explicit GameObject(std::string name);
    Component* AttachComponent(std::unique_ptr<Component> component);

    Transform* transform_ = nullptr;
    std::vector<std::unique_ptr<Component>> components_;
    Scene* scene_ = nullptr;  // set on roots and children alike
    int layer_ = 0;
    bool activeSelf_ = true;
    bool template_ = false;  // root of a template (children inherit)
    bool destroyPending_ = false;
    bool destroyed_ = false;
    bool persistent_ = false;
};

template <class T, class... Args>
T* GameObject::AddComponent(Args&&... args) {
    static_assert(std::is_base_of_v<Component, T>, "AddComponent needs a component type");
    static_assert(!std::is_same_v<T, Transform>, "every game object already has a Transform");
    auto component = std::make_unique<T>(std::forward<Args>(args)...);
    return static_cast<T*>(AttachComponent(std::move(component)));
}

template <class T>
T* GameObject::GetComponent() const {
    for (const auto& c : components_) {
        if (auto* t = dynamic_cast<T*>(c.get())) return t;
    }
    return nullptr;
}

template <class T>
std::vector<T*> GameObject::GetComponents() const {
    std::vector<T*> found;
    for (const auto& c : components_) {
        if (auto* t = dynamic_cast<T*>(c.get())) found.push_back(t);
    }
    return found;
}

template <class T>
T* GameObject::GetComponentInChildren(bool includeInactive) const {
    T* found = nullptr;
    const_cast<GameObject*>(this)->VisitTree([&](GameObject& go) {
        if (found) return false;
        if (!includeInactive && !go.activeInHierarchy()) return false;
        found = go.GetComponent<T>();
        return found == nullptr;
    });
    return found;
}

template <class T>
std::vector<T*> GameObject::GetComponentsInChildren(bool includeInactive) const {
    std::vector<T*> found;
    const_cast<GameObject*>(this)->VisitTree([&](GameObject& go) {
        if (!includeInactive && !go.activeInHierarchy()) return false;
        for (T* t : go.GetComponents<T>()) found.push_back(t);
        return true;
    });
    return found;
}

template <class T>
T* Component::GetComponent() const {
    return gameObject_->GetComponent<T>();
}
template <class T>
std::vector<T*> Component::GetComponents() const {
    return gameObject_->GetComponents<T>();
}
template <class T>
T* Component::GetComponentInChildren(bool includeInactive) const {
    return gameObject_->GetComponentInChildren<T>(includeInactive);
}
template <class T>
std::vector<T*> Component::GetComponentsInChildren(bool includeInactive) const {
    return gameObject_->GetComponentsInChildren<T>(includeInactive);
}
template <class T>
T* Component::GetComponentInParent(bool includeInactive) const {
    return gameObject_->GetComponentInParent<T>(includeInactive);
}

}  // namespace eng

// GetComponentInParent walks transforms, so it comes after Transform's definition.
#include "engine/core/Transform.h"

namespace eng {
template <class T>
T* GameObject::GetComponentInParent(bool includeInactive) const {
    for (Transform* t = transform_; t; t = t->parent()) {
        GameObject* go = t->gameObject();
        if (!includeInactive && !go->activeInHierarchy()) continue;
        if (T* found = go->GetComponent<T>()) return found;
    }
    return nullptr;
}
}  // namespace eng
