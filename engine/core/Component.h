#pragma once
// Component: a piece of a GameObject (behaviours, transforms, renderers, colliders...). Owned by its game
// object, destroyed with it. Every concrete component class starts with ENG_COMPONENT(ClassName), which gives
// it its type name (used by the execution-order table and --dump-state) and cloning by copy construction; it
// lists its fields once through Fields(FieldVisitor&).
//
// Cloning (Instantiate): a clone is made with the class's copy constructor, which copies every member; the
// engine's own bookkeeping (game object, lifecycle flags, id, link) is never copied. Afterwards, every Ref
// that Fields() lists and that points into the cloned tree is moved to the clone of its target; a component
// with references Fields() does not show overrides RemapClonedReferences. A class that cannot be copied
// (it owns a GPU buffer, say) writes a copy constructor that copies its settings only, or overrides
// CloneComponent. Raw pointers to other objects are never copied meaningfully: hold Refs.

#include "engine/core/Object.h"
#include "engine/core/Ref.h"

#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <vector>

namespace eng {

class FieldVisitor;
class GameObject;
class Transform;

// Original -> clone for every game object, transform and component of a cloned tree.
class CloneMap {
public:
    // The clone of `original`, or null when it lies outside the cloned tree.
    Object* Find(const Object* original) const;
    template <class T>
    T* Find(const T* original) const {
        return static_cast<T*>(Find(static_cast<const Object*>(original)));
    }
    // Moves the Ref to the clone of its target when the target was cloned; otherwise leaves it.
    void Remap(RefBase& ref) const;

    std::unordered_map<const Object*, Object*> entries;
};

class Component : public Object {
public:
    ~Component() override;

    // The owner; never null for a component that was added through AddComponent.
    GameObject* gameObject() const { return gameObject_; }
    Transform* transform() const;
    std::string GetName() const override;
    const std::string& tag() const;
    bool CompareTag(std::string_view tag) const;

    // Shortcuts to the game object's look-ups.
    template <class T>
    T* GetComponent() const;
    template <class T>
    std::vector<T*> GetComponents() const;
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
    template <class T>
    T* GetComponentInParent(bool includeInactive = false) const;

    // Set by ENG_COMPONENT.
    virtual const char* TypeName() const = 0;
    virtual std::unique_ptr<Component> CloneComponent() const = 0;

    // Lists the fields in the order the class's data model gives them (see Reflection.h).
    virtual void Fields(FieldVisitor& visitor);
    // Hook for references that Fields() does not list; called on the clone after Fields-listed Refs moved.
    virtual void RemapClonedReferences(const CloneMap& map);

    // Plain components are always enabled; behaviours have a flag.
    virtual bool IsEnabled() const { return true; }
    // Enabled and on an object that is active in the hierarchy.
    bool isActiveAndEnabled() const;

    // Lifecycle callbacks. When a scene loads, every active object's components get Awake, then OnEnable,
    // all of them before any Start; an object created later gets both inside its creation, and an object that
    // starts inactive gets Awake when first activated. Start runs once, before the first frame update.
    // Deactivation calls OnDisable, reactivation OnEnable again; OnDestroy comes with the deferred
    // destruction at the end of the frame. Every component gets these, so engine components (colliders,
    // renderers) can register and unregister themselves; per-frame callbacks are on Behaviour.
    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}

    // Engine state, readable by anyone.
    bool IsAwake() const { return awoken_; }
    bool HasStarted() const { return started_; }
    // Destroy() was called and the end of the frame has not come yet.
    bool IsDestroyPending() const { return destroyPending_; }

protected:
    Component() = default;
    // Copies no engine bookkeeping: the copy is a detached, fresh component (see the cloning note above).
    Component(const Component& other) : Object(other) {}
    Component& operator=(const Component&) = delete;

private:
    friend struct ObjectAccess;

    GameObject* gameObject_ = nullptr;
    int priority_ = 0;       // execution order of the type
    uint64_t sequence_ = 0;  // creation order; breaks priority ties
    bool awoken_ = false;
    bool enableCalled_ = false;  // OnEnable ran and OnDisable has not yet
    bool started_ = false;
    bool destroyPending_ = false;
    bool destroyed_ = false;
};

namespace detail {
template <class T>
std::unique_ptr<Component> CopyComponent(const T& source) {
    if constexpr (std::is_copy_constructible_v<T>) {
        return std::unique_ptr<Component>(new T(source));
    } else {
        throw std::logic_error(std::string(source.TypeName()) +
                               " cannot be cloned: give it a copy constructor or override CloneComponent");
    }
}
}  // namespace detail

}  // namespace eng

// Put at the top of every concrete component class. Leaves the access at public.
#define ENG_COMPONENT(ClassName)                                        \
public:                                                                 \
    static constexpr const char* kComponentTypeName = #ClassName;       \
    const char* TypeName() const override {                             \
        return #ClassName;                                              \
    }                                                                   \
    std::unique_ptr<::eng::Component> CloneComponent() const override { \
        return ::eng::detail::CopyComponent<ClassName>(*this);          \
    }                                                                   \
                                                                        \
public:
