#pragma once
// "PixelPerfectDemo": a small scene for the pixel-perfect camera kit. An orthographic camera follows a mount
// that pans over a little harbour yard (arrow keys or A/D and W/S move it; Q/E turn it); the camera snaps to
// its pixel grid and the UI container shows its texture at the largest pixel ratio that fits the window,
// shifted by the sub-pixel offset. A weather vane turns in snapped 15-degree steps at most 15 times per
// second, and a crate follows a moving point on the grid.

#include "engine/core/Behaviour.h"
#include "engine/math/Vector3.h"

namespace eng {
class Scene;
}

namespace content {

// Moves its object by the arrow (or WASD) keys and turns it by Q/E; with no key down it drifts slowly along
// `drift` (units per second), so the demo pans on its own.
class PixelPerfectDemoMover : public eng::Behaviour {
    ENG_COMPONENT(PixelPerfectDemoMover)
public:
    float speed = 3.0f;       // units per second
    float turnSpeed = 45.0f;  // degrees per second
    eng::Vector3 drift;
    // Spins about y instead (the vane), degrees per second; 0 for none.
    float spin = 0.0f;
    bool useKeys = false;

    void Update() override;
    void Fields(eng::FieldVisitor& v) override;
};

void BuildPixelPerfectDemo(eng::Scene& scene);

}  // namespace content
