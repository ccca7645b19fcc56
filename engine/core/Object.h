#pragma once
// Base of everything a reference can point at: game objects, components and shared assets. Each object has a
// unique instance id and a link that weak handles (Ref<T>) watch; the link is cut when the object is
// destroyed.

#include <concepts>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace eng {

class Object;
class GameObject;
class Component;
class Transform;
struct Vector3;
struct Quaternion;

namespace detail {
// Shared between an object and every Ref to it; `object` becomes null when the object is destroyed.
struct ObjectLink {
    Object* object = nullptr;
};
}  // namespace detail

class Object {
public:
    Object();
    // A copy is a new object: it gets its own id and link (used when components are cloned).
    Object(const Object& other);
    Object& operator=(const Object&) { return *this; }
    virtual ~Object();

    int GetInstanceID() const { return instanceId_; }
    // Game objects answer their name; components the name of their game object; assets whatever they call
    // themselves.
    virtual std::string GetName() const { return {}; }

    // Destroys a game object (with its children) or a component at the end of the current frame: OnDisable
    // then OnDestroy run then, and every Ref to it reads null afterwards. With a delay, the destruction
    // happens at the end of the first frame whose game time is at least `delaySeconds` (scaled) later.
    // A second call is harmless. Other objects (assets) only have their link cut: Refs read null.
    static void Destroy(Object* object, float delaySeconds = 0.0f);
    // Like Destroy, but at once (callbacks run inside this call). The memory is released at the end of the
    // frame, so raw pointers held by the running callback stay valid until then.
    static void DestroyImmediate(Object* object);
    // Moves the root game object of a game object or component to the persistent scene, so later scene loads
    // leave it alive. Objects that are not roots are left where they are (with a warning).
    static void DontDestroyOnLoad(Object* object);

    // Clones a game object tree (a template, or any live object): names, tags, layers, active flags, local
    // poses and every component's fields. References that point inside the original tree are remapped to
    // the clones; references to anything else are kept. The root is named "<name>(Clone)". The clone lands
    // in the active scene (or under `parent`); when active, its components get Awake, then OnEnable, before
    // this returns. Throws std::invalid_argument for a null original.
    static GameObject* Instantiate(const GameObject* original);
    static GameObject* Instantiate(const GameObject* original, Transform* parent,
                                   bool instantiateInWorldSpace = false);
    static GameObject* Instantiate(const GameObject* original, const Vector3& position,
                                   const Quaternion& rotation, Transform* parent = nullptr);
    // Clones the component's whole game object and returns the clone's matching component.
    template <class T>
    requires std::derived_from<T, Component>
    static T* Instantiate(const T* original, Transform* parent = nullptr,
                          bool instantiateInWorldSpace = false);
    template <class T>
    requires std::derived_from<T, Component>
    static T* Instantiate(const T* original, const Vector3& position, const Quaternion& rotation,
                          Transform* parent = nullptr);

    // The first / every component of type T on objects of the loaded scenes (not templates), in scene order.
    // Components on inactive objects only with includeInactive.
    template <class T>
    static T* FindObjectOfType(bool includeInactive = false);
    template <class T>
    static std::vector<T*> FindObjectsOfType(bool includeInactive = false);

    // Visits every component of the loaded scenes (persistent scene last), roots in order, depth first.
    static void ForEachSceneComponent(bool includeInactive, const std::function<bool(Component&)>& visit);

private:
    friend class RefBase;
    friend struct ObjectAccess;
    static Component* InstantiateComponent(const Component* original, Transform* parent, bool worldSpace,
                                           const Vector3* position, const Quaternion* rotation);

    int instanceId_;
    std::shared_ptr<detail::ObjectLink> link_;
};

template <class T>
T* Object::FindObjectOfType(bool includeInactive) {
    T* found = nullptr;
    ForEachSceneComponent(includeInactive, [&](Component& c) {
        found = dynamic_cast<T*>(&c);
        return found == nullptr;  // keep going until one is found
    });
    return found;
}

template <class T>
std::vector<T*> Object::FindObjectsOfType(bool includeInactive) {
    std::vector<T*> found;
    ForEachSceneComponent(includeInactive, [&](Component& c) {
        if (auto* t = dynamic_cast<T*>(&c)) found.push_back(t);
        return true;
    });
    return found;
}

template <class T>
requires std::derived_from<T, Component> T* Object::Instantiate(const T* original, Transform* parent,
                                                                bool instantiateInWorldSpace) {
    return static_cast<T*>(InstantiateComponent(original, parent, instantiateInWorldSpace, nullptr, nullptr));
}

template <class T>
requires std::derived_from<T, Component> T* Object::Instantiate(const T* original, const Vector3& position,
                                                                const Quaternion& rotation,
                                                                Transform* parent) {
    return static_cast<T*>(InstantiateComponent(original, parent, true, &position, &rotation));
}

}  // namespace eng
