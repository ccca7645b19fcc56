/*
 * Keeps raw pointers to the enabled volumes and blends them into a stack. Both Update forms reduce
 * the trigger to a point and pass it to Evaluate, which resets the stack, takes the sorted matches
 * from GetVolumes and weighs them with BlendFactor. A volume must unregister before it is
 * destroyed, or its pointer here dangles.
 */
#include "engine/gfx/volume/VolumeManager.h"

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/gfx/volume/Volume.h"
#include "engine/math/Mathf.h"

#include <algorithm>
#include <cmath>

namespace eng {

VolumeManager& VolumeManager::instance() {
    static VolumeManager manager;
    return manager;
}

void VolumeManager::Register(Volume* volume) {
    // A repeated registration keeps its old sequence number; one made after Unregister gets a new
    // number and so sorts last among equal priorities.
    if (!volume || std::find(volumes_.begin(), volumes_.end(), volume) != volumes_.end()) return;
    volume->registrationSequence = nextSequence_++;
    volumes_.push_back(volume);
}

void VolumeManager::Unregister(Volume* volume) {
    volumes_.erase(std::remove(volumes_.begin(), volumes_.end(), volume), volumes_.end());
}

std::vector<Volume*> VolumeManager::GetVolumes(uint32_t layerMask) const {
    std::vector<Volume*> result;
    for (Volume* v : volumes_) {
        // A volume without a game object counts as layer 0. Layer 3 is tested against mask value
        // 8.
        const int layer = v->gameObject() ? v->gameObject()->layer() : 0;
        if ((layerMask & (1u << layer)) != 0) result.push_back(v);
    }
    std::stable_sort(result.begin(), result.end(), [](const Volume* a, const Volume* b) {
        if (a->priority != b->priority) return a->priority < b->priority;
        return a->registrationSequence < b->registrationSequence;
    });
    return result;
}

float VolumeManager::BlendFactor(const Volume& volume, const Vector3* triggerPosition) {
    const float weight = Mathf::Clamp01(volume.weight);
    if (!(weight > 0.0f)) return 0.0f;
    if (volume.isGlobal) return weight;
    if (!triggerPosition) return 0.0f;
    const float sqrDistance = volume.SqrDistanceToShapes(*triggerPosition);
    const float blend = Mathf::Max(0.0f, volume.blendDistance);
    // With blendDistance 4, squared distance 9 and weight 0.5, 9 is within 16, the fade is 1 - 3/4
    // = 0.25 and the result 0.125. At blendDistance 0 only a squared distance of 0 passes, and the
    // division is skipped.
    if (sqrDistance > blend * blend) return 0.0f;
    float fade = 1.0f;
    if (blend > 0.0f) fade = 1.0f - std::sqrt(sqrDistance) / blend;
    return Mathf::Clamp01(fade) * weight;
}

void VolumeManager::Evaluate(VolumeStack& stack, const Vector3* triggerPosition, uint32_t layerMask) {
    stack.Reset();
    ++stack.evaluationCount;
    for (const Volume* volume : GetVolumes(layerMask)) {
        const VolumeProfile* profile = volume->profile();
        if (!profile) continue;
        const float t = BlendFactor(*volume, triggerPosition);
        if (t <= 0.0f) continue;
        stack.Blend(*profile, t);
    }
}

void VolumeManager::Update(VolumeStack& stack, const Transform* trigger, uint32_t layerMask) {
    if (trigger) {
        const Vector3 position = trigger->position();
        Evaluate(stack, &position, layerMask);
    } else {
        Evaluate(stack, nullptr, layerMask);
    }
}

void VolumeManager::Update(VolumeStack& stack, const Vector3& triggerPosition, uint32_t layerMask) {
    Evaluate(stack, &triggerPosition, layerMask);
}

}  // namespace eng
