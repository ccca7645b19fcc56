#pragma once
// Shared checks for the mesh generator tests.

#include "engine/gfx/scene/Mesh.h"
#include "engine/math/Vector3.h"

namespace meshtest {

// The volume enclosed by the mesh's triangles: positive when every face of a closed surface looks outwards
// (the front of triangle a, b, c is the side (b - a) x (c - a) points to).
inline float SignedVolume(const eng::Mesh& mesh) {
    const auto& v = mesh.vertices();
    double volume = 0.0;
    for (int s = 0; s < mesh.subMeshCount(); ++s) {
        const auto indices = mesh.GetIndices(s);
        for (std::size_t i = 0; i + 2 < indices.size(); i += 3) {
            const eng::Vector3& a = v[static_cast<std::size_t>(indices[i])];
            const eng::Vector3& b = v[static_cast<std::size_t>(indices[i + 1])];
            const eng::Vector3& c = v[static_cast<std::size_t>(indices[i + 2])];
            volume += eng::Vector3::Dot(a, eng::Vector3::Cross(b, c)) / 6.0;
        }
    }
    return static_cast<float>(volume);
}

}  // namespace meshtest
