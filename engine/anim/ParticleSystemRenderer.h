#pragma once
// How a ParticleSystem on the same object is drawn: each live particle as a camera-facing quad (billboard) or
// as a mesh, sized by its start size and turned by its rotation, tinted by its start colour, with the
// renderer's material. It is a Renderer, so it has the enabled flag, materials and visibility of every
// renderer; it has no mesh of its own for the ordinary mesh draws (drawMesh() is null), the particle pass
// builds its geometry from the particle buffer.

#include "engine/gfx/scene/Renderer.h"

#include <memory>

namespace eng {

class Mesh;
class ParticleSystem;

enum class ParticleSystemRenderMode {
    Billboard,            // a quad facing the camera, turned about the view axis by rotation3D.z
    Mesh,                 // `mesh`, turned by rotation3D (Euler degrees, Z then X then Y)
    HorizontalBillboard,  // a quad lying flat in the world's XZ plane (ripples on water), turned by
                          // rotation3D.y
};

class ParticleSystemRenderer : public Renderer {
    ENG_COMPONENT(ParticleSystemRenderer)

    ParticleSystemRenderMode renderMode = ParticleSystemRenderMode::Billboard;
    // Drawn per particle in Mesh mode.
    std::shared_ptr<Mesh> mesh;

    // The particle system beside this renderer, or null.
    ParticleSystem* particleSystem() const;

    // The live particles in the object's local space, each grown by half its start size; empty bounds at the
    // origin when there are none.
    Bounds localBounds() const override;
    Mesh* drawMesh() const override { return nullptr; }

    void Fields(FieldVisitor& v) override;
};

}  // namespace eng
