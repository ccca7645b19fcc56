#pragma once
// The volume framework: the registry of enabled volumes, the main stack that rendering reads, and the
// evaluation of the volumes into a stack at a trigger point for a layer mask. Main thread only.

#include "engine/gfx/volume/VolumeStack.h"
#include "engine/math/Vector3.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace eng {

class Transform;
class Volume;

class VolumeManager {
public:
    static VolumeManager& instance();

    // The stack the pipeline evaluates for each camera before drawing it.
    VolumeStack& stack() { return *mainStack_; }
    // A new stack owned by the caller.
    std::unique_ptr<VolumeStack> CreateStack() const { return std::make_unique<VolumeStack>(); }
    // The main stack back to every default.
    void ResetMainStack() { mainStack_->Reset(); }

    // Resets `stack` to the defaults, then blends every enabled volume on a layer of layerMask with a profile
    // and a positive weight, in ascending priority (registration order breaks ties): global volumes with
    // their weight; local ones only with a trigger, by how near the trigger is to their shapes. A null
    // trigger applies the global volumes only.
    void Update(VolumeStack& stack, const Transform* trigger, uint32_t layerMask);
    // Same, at a point.
    void Update(VolumeStack& stack, const Vector3& triggerPosition, uint32_t layerMask);

    // The enabled volumes on layers of the mask, in blend order.
    std::vector<Volume*> GetVolumes(uint32_t layerMask) const;

    // Volumes register while enabled (Volume does this itself).
    void Register(Volume* volume);
    void Unregister(Volume* volume);

    // The blend factor a volume gets at a point: its weight for a global one, the weight scaled by the fade
    // over the blend distance for a local one, 0 when it does not apply.
    static float BlendFactor(const Volume& volume, const Vector3* triggerPosition);

private:
    VolumeManager() : mainStack_(std::make_unique<VolumeStack>()) {}
    void Evaluate(VolumeStack& stack, const Vector3* triggerPosition, uint32_t layerMask);

    std::unique_ptr<VolumeStack> mainStack_;
    std::vector<Volume*> volumes_;
    unsigned long long nextSequence_ = 1;
};

}  // namespace eng
