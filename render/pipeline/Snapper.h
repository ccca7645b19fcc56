#pragma once
// Snapper ("Vantrel/Snapper"): marks an object that pixel-art cameras move onto their pixel grid for their
// frame and put back afterwards. One snapper per hierarchy: a snapper with another one above or below it
// disables itself with a warning.

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"

#include <memory>

namespace eng {
class Renderer;
}

namespace vantrel {

class PixelArtSnapSettings;

class Snapper : public eng::Behaviour {
    ENG_COMPONENT(Snapper)

    // Used instead of the pipeline's default snap settings (null: the default).
    std::shared_ptr<PixelArtSnapSettings> snapSettingsOverride;
    // World pose stored before each snap.
    eng::Vector3 unsnappedPosition;
    eng::Quaternion unsnappedRotation = eng::Quaternion::identity();
    // The object's renderer (found on the same object when not set).
    eng::Ref<eng::Renderer> render;
    bool _conflictingSnappersDetected = false;

    // True when no other snapper sits on this object's parents or children; logs the warning otherwise.
    bool ValidateNoConflictingSnappers();

    void OnEnable() override;
    void Start() override;
    void OnDisable() override;
    void Fields(eng::FieldVisitor& visitor) override;

    // The local pose stored with the world pose: restoring it gives back the world pose bit for bit, where a
    // world-space write under a parent could come back a rounding step off (which physics would see as a
    // move).
    eng::Vector3 unsnappedLocalPosition;
    eng::Quaternion unsnappedLocalRotation = eng::Quaternion::identity();

private:
    // Caches the renderer, checks for conflicts, then disables itself or registers.
    void RefreshRegistration();
    bool disablingSelf_ = false;
};

}  // namespace vantrel
