#pragma once
// A volume stack: one blended instance of every override type, the result of evaluating the volumes at one
// point. Reading a type that no volume has touched gives its defaults. Stacks come from
// VolumeManager::CreateStack() (or the manager's main stack) and are reused across evaluations.

#include "engine/gfx/volume/VolumeComponent.h"
#include "engine/gfx/volume/VolumeProfile.h"

#include <memory>
#include <typeindex>
#include <unordered_map>

namespace eng {

class VolumeStack {
public:
    VolumeStack() = default;
    VolumeStack(const VolumeStack&) = delete;
    VolumeStack& operator=(const VolumeStack&) = delete;

    // The blended override of type T (created with its defaults on first use). The reference stays valid for
    // the stack's life.
    template <class T>
    T& GetComponent() {
        return static_cast<T&>(GetOrCreate(typeid(T), [] { return std::make_unique<T>(); }));
    }
    template <class T>
    const T& GetComponent() const {
        return const_cast<VolumeStack*>(this)->GetComponent<T>();
    }
    // The stack's instance of the prototype's type (created from the prototype's defaults when missing).
    VolumeComponent& GetComponentLike(const VolumeComponent& prototype);

    // Every component back to its defaults with nothing overridden.
    void Reset();
    // Blends every active override of the profile into the stack with factor t (0..1).
    void Blend(const VolumeProfile& profile, float t);

    // Evaluations done since creation (tests see that a stack was evaluated afresh).
    int evaluationCount = 0;

private:
    struct Entry {
        std::unique_ptr<VolumeComponent> value;
        std::unique_ptr<VolumeComponent> defaults;
    };
    template <class Make>
    VolumeComponent& GetOrCreate(std::type_index type, Make make) {
        auto it = components_.find(type);
        if (it == components_.end()) {
            Entry entry{make(), nullptr};
            entry.defaults = entry.value->CreateDefault();
            it = components_.emplace(type, std::move(entry)).first;
        }
        return *it->second.value;
    }

    std::unordered_map<std::type_index, Entry> components_;
};

}  // namespace eng
