#pragma once
// Ref<T>: a weak handle to an engine object. It reads as null once its target is destroyed, so references
// between objects (fields, static instances of managers) never dangle. Cheap to copy. T is an Object type, or
// an interface (a polymorphic class that is no Object) some Object type implements: a layer can then hold a
// reference to a component defined above it without naming that component's class.

#include "engine/core/Object.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <stdexcept>
#include <type_traits>

namespace eng {

// Thrown when a null or destroyed Ref is dereferenced; the loop logs it like any other callback error.
class MissingReferenceError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The untyped part of every Ref; field visitors see Refs through it.
class RefBase {
public:
    RefBase() = default;
    explicit RefBase(const Object* object) {
        if (object) link_ = object->link_;
    }

    // The live target, or null.
    Object* object() const { return link_ ? link_->object : nullptr; }
    bool alive() const { return object() != nullptr; }
    explicit operator bool() const { return alive(); }
    void reset() { link_.reset(); }

    // Two Refs are equal when they point at the same live object, or are both null.
    friend bool operator==(const RefBase& a, const RefBase& b) { return a.object() == b.object(); }
    friend bool operator==(const RefBase& a, std::nullptr_t) { return !a.alive(); }

    // Points this Ref at another object without a type check. Cloning uses it to move a reference to the
    // clone of its target, which has the same type.
    void RebindUnchecked(const Object* object) { link_ = object ? object->link_ : nullptr; }

protected:
    std::shared_ptr<detail::ObjectLink> link_;
};

namespace detail {
// The Object behind a target, and the target behind an Object: a static cast for Object types, a checked
// cross-cast for interfaces.
template <class T>
const Object* AsObject(const T* target) {
    if constexpr (std::is_base_of_v<Object, T>)
        return static_cast<const Object*>(target);
    else
        return dynamic_cast<const Object*>(target);
}
template <class T>
T* FromObject(Object* object) {
    if constexpr (std::is_base_of_v<Object, T>)
        return static_cast<T*>(object);
    else
        return dynamic_cast<T*>(object);
}
}  // namespace detail

template <class T>
class Ref : public RefBase {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* target) : RefBase(detail::AsObject<T>(target)) {}
    template <class U>
    requires(std::is_convertible_v<U*, T*> && !std::is_same_v<U, T>) Ref(const Ref<U>& other)
        : RefBase(detail::AsObject<T>(static_cast<T*>(other.get()))) {}

    Ref& operator=(T* target) {
        RebindUnchecked(detail::AsObject<T>(target));
        return *this;
    }
    Ref& operator=(std::nullptr_t) {
        reset();
        return *this;
    }

    // The live target, or null. Valid until the end of the frame at least (destruction is deferred).
    T* get() const { return detail::FromObject<T>(object()); }
    T* operator->() const { return &operator*(); }
    T& operator*() const {
        T* target = get();
        if (!target)
            throw MissingReferenceError("The referenced object has been destroyed or was never assigned");
        return *target;
    }

    friend bool operator==(const Ref& a, const T* b) { return a.get() == b; }
    friend bool operator==(const Ref& a, std::nullptr_t) { return !a.alive(); }
};

}  // namespace eng
