#include "engine/anim/ParticleSystemRenderer.h"

#include "engine/anim/ParticleSystem.h"
#include "engine/core/Reflection.h"
#include "engine/core/Transform.h"
#include "engine/gfx/scene/Mesh.h"

namespace eng {

ParticleSystem* ParticleSystemRenderer::particleSystem() const {
    return GetComponent<ParticleSystem>();
}

Bounds ParticleSystemRenderer::localBounds() const {
    const ParticleSystem* system = particleSystem();
    if (!system || system->particleCount() == 0) return Bounds{};
    const bool world = system->main.simulationSpace == ParticleSystemSimulationSpace::World;
    const Transform* t = transform();
    bool first = true;
    Bounds bounds;
    for (const Particle& p : system->particles()) {
        const Vector3 centre = world ? t->InverseTransformPoint(p.position) : p.position;
        const float half = std::fabs(p.startSize) * 0.5f;
        const Vector3 extents{half, half, half};
        if (first) {
            bounds.SetMinMax(centre - extents, centre + extents);
            first = false;
        } else {
            bounds.Encapsulate(centre - extents);
            bounds.Encapsulate(centre + extents);
        }
    }
    return bounds;
}

void ParticleSystemRenderer::Fields(FieldVisitor& v) {
    Renderer::Fields(v);
    v.Field("renderMode", renderMode);
    v.Field("mesh", mesh);
}

}  // namespace eng
