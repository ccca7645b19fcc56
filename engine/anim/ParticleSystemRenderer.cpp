#include "engine/anim/ParticleSystemRenderer.h"

#include "engine/anim/ParticleSystem.h"
#include "engine/core/Reflection.h"
#include "engine/core/Transform.h"
#include "engine/gfx/scene/Mesh.h"

#include <algorithm>
#include <cmath>

namespace eng {

ParticleSystem* ParticleSystemRenderer::particleSystem() const {
    return GetComponent<ParticleSystem>();
}

Bounds ParticleSystemRenderer::localBounds() const {
    const ParticleSystem* system = particleSystem();
    if (!system || system->particleCount() == 0) return Bounds{};
    // The box around the particles, each grown by half its start size, in plain floats: a system holds
    // thousands of particles and this runs for every camera each frame.
    float lo[3] = {INFINITY, INFINITY, INFINITY};
    float hi[3] = {-INFINITY, -INFINITY, -INFINITY};
    for (const Particle& p : system->particles()) {
        const float half = std::fabs(p.startSize) * 0.5f;
        const float at[3] = {p.position.x, p.position.y, p.position.z};
        for (int axis = 0; axis < 3; ++axis) {
            lo[axis] = std::min(lo[axis], at[axis] - half);
            hi[axis] = std::max(hi[axis], at[axis] + half);
        }
    }
    if (system->main.simulationSpace != ParticleSystemSimulationSpace::World) {
        Bounds bounds;
        bounds.SetMinMax({lo[0], lo[1], lo[2]}, {hi[0], hi[1], hi[2]});
        return bounds;
    }
    // World-space particles: the local box holding the world box's eight corners.
    const Matrix4x4 toLocal = transform()->worldToLocalMatrix();
    Bounds bounds;
    for (int corner = 0; corner < 8; ++corner) {
        const Vector3 c = toLocal.MultiplyPoint3x4(
            {corner & 1 ? hi[0] : lo[0], corner & 2 ? hi[1] : lo[1], corner & 4 ? hi[2] : lo[2]});
        if (corner == 0)
            bounds.SetMinMax(c, c);
        else
            bounds.Encapsulate(c);
    }
    return bounds;
}

void ParticleSystemRenderer::Fields(FieldVisitor& v) {
    Renderer::Fields(v);
    v.Field("renderMode", renderMode);
    v.Field("mesh", mesh);
}

}  // namespace eng
