#pragma once
// The base of volume overrides: a set of typed parameters that volumes author and stacks blend. A concrete
// override derives from VolumeComponentT<Self>, declares its parameters as members and lists them once, in
// declared order, with RegisterParameters() in its constructor.

#include "engine/gfx/volume/VolumeParameter.h"

#include <initializer_list>
#include <memory>
#include <string_view>
#include <typeindex>
#include <vector>

namespace eng {

class VolumeComponent {
public:
    virtual ~VolumeComponent() = default;
    VolumeComponent(const VolumeComponent&) = delete;
    VolumeComponent& operator=(const VolumeComponent&) = delete;

    // An inactive override in a profile contributes nothing to any stack.
    bool active = true;

    // The parameters in declared order. Pointers into this component; valid while it lives.
    const std::vector<VolumeParameter*>& parameters() const { return parameters_; }

    // True when at least one parameter's override state is set.
    bool AnyPropertiesIsOverridden() const;
    // Sets every parameter's override state (a volume that authors everything, or nothing).
    void SetAllOverridesTo(bool state);

    // A new instance of the same concrete type with its construction defaults.
    virtual std::unique_ptr<VolumeComponent> CreateDefault() const = 0;
    // The volume editor's menu path ("Environment/Fog").
    virtual std::string_view MenuPath() const = 0;
    std::type_index Type() const { return typeid(*this); }

    // Blends every overridden parameter of `source` (a component of the same type) into this one with factor
    // t, marking this one's copies as overridden.
    void BlendFrom(const VolumeComponent& source, float t);
    // Copies every value from `defaults` and clears every override state.
    void ResetTo(const VolumeComponent& defaults);

protected:
    VolumeComponent() = default;
    void RegisterParameters(std::initializer_list<VolumeParameter*> parameters);

private:
    std::vector<VolumeParameter*> parameters_;
};

template <class Derived>
class VolumeComponentT : public VolumeComponent {
public:
    std::unique_ptr<VolumeComponent> CreateDefault() const override { return std::make_unique<Derived>(); }
};

}  // namespace eng
