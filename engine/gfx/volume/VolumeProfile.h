#pragma once
// A volume profile: the set of overrides (at most one per type) that one or more volumes apply. Profiles are
// assets shared by volumes through std::shared_ptr; values written at run time show at the next evaluation.

#include "engine/core/Object.h"
#include "engine/gfx/volume/VolumeComponent.h"

#include <memory>
#include <string>
#include <typeindex>
#include <vector>

namespace eng {

class VolumeProfile : public Object {
public:
    explicit VolumeProfile(std::string name_ = "Volume Profile") : name(std::move(name_)) {}
    VolumeProfile(const VolumeProfile&) = delete;
    VolumeProfile& operator=(const VolumeProfile&) = delete;

    std::string name;
    std::string GetName() const override { return name; }

    // Adds an override of type T with its defaults; `overrides` sets every parameter's override state. A
    // second Add of the same type is a programmer error: it throws std::logic_error.
    template <class T>
    T& Add(bool overrides = false) {
        auto component = std::make_unique<T>();
        component->SetAllOverridesTo(overrides);
        T& ref = *component;
        AddComponent(std::move(component));
        return ref;
    }
    // The override of type T, or null.
    template <class T>
    T* Get() const {
        return static_cast<T*>(Find(typeid(T)));
    }
    template <class T>
    bool TryGet(T*& component) const {
        component = Get<T>();
        return component != nullptr;
    }
    template <class T>
    bool Has() const {
        return Find(typeid(T)) != nullptr;
    }
    template <class T>
    void Remove() {
        RemoveType(typeid(T));
    }

    // Takes ownership; throws std::logic_error when the profile already holds that type.
    void AddComponent(std::unique_ptr<VolumeComponent> component);
    VolumeComponent* Find(std::type_index type) const;
    void RemoveType(std::type_index type);

    // In the order they were added.
    const std::vector<std::unique_ptr<VolumeComponent>>& components() const { return components_; }

private:
    std::vector<std::unique_ptr<VolumeComponent>> components_;
};

}  // namespace eng
