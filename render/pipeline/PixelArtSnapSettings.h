#pragma once
// Snap settings asset ("Vantrel/Snap Settings", default file name "Snap Settings"): how snappers move onto
// the camera's pixel grid and how their rotations snap.

#include "engine/core/Object.h"
#include "engine/math/Vector3.h"

#include <string>

namespace vantrel {

enum class PixelSnapMode { CameraAligned3dGrid = 0, CameraYAlignedScaled3dGrid = 1 };
enum class PixelSnapPosition { ObjectWorldPosition = 0, RendererBoundsOrigin = 1 };
// AngularDistance behaves like WorldSpace.
enum class RotationSnapMode { WorldSpace = 0, LocalSpace = 1, ViewSpace = 2, AngularDistance = 3 };

class PixelArtSnapSettings : public eng::Object {
public:
    std::string name = "Snap Settings";
    std::string GetName() const override { return name; }

    bool enablePixelSnap = true;
    PixelSnapMode pixelSnapMode = PixelSnapMode::CameraAligned3dGrid;
    PixelSnapPosition pixelPixelSnapPositionUsed = PixelSnapPosition::ObjectWorldPosition;
    bool enableRotationSnap = false;
    RotationSnapMode rotationSnapMode = RotationSnapMode::WorldSpace;
    // Degrees per Euler axis; 0 (or less) leaves that axis alone.
    eng::Vector3 rotationSnapIncrements{0.0f, 0.0f, 0.0f};
};

}  // namespace vantrel
