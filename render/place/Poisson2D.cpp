/*
 * Scatters points over a box's X/Z rectangle by growing outwards from one random start, keeping
 * them at least the shared radius apart. Sample links three structures: the disc list, a hash grid
 * from cell to disc index for the nearness test, and the active list of points still to grow from.
 * When the active list is empty, the discs become the samples.
 */
#include "render/place/Poisson2D.h"

#include "engine/math/Random.h"

#include <cmath>
#include <limits>
#include <unordered_map>

namespace vantrel::zizar {

namespace {
struct Disc {
    float x, z, radius;
};
// The unsigned cast stops a negative y from sign-extending over x's half: (1, -1) gives
// 0x1FFFFFFFF.
long long CellKey(int x, int y) {
    return (static_cast<long long>(x) << 32) ^ static_cast<long long>(static_cast<unsigned>(y));
}
}  // namespace

Poisson2D::Poisson2D(const eng::Bounds& box, float radius)
    : bounds(box), maxRadius(radius), minRadius(radius) {
    // The 5 x 5 block without its corners, row by row from y = 2 down.
    for (int y = 2; y >= -2; --y) {
        // Corner cells lie a whole cell away on both axes, so at least cell * sqrt 2, the radius:
        // no point there can be too near.
        const int reach = (y == 2 || y == -2) ? 1 : 2;
        for (int x = -reach; x <= reach; ++x) _neighbourhood.push_back({x, y});
    }
}

int Poisson2D::MaxCirclesInArea(float w, float h, float r) {
    if (!(r > 0.0f)) return 0;
    // For 10 x 10 and r = 1 this is 90.69 / 3.14 = 28.87, rounded up to 29.
    const double n = std::ceil(static_cast<double>(w) * h * 0.90689975 / (3.14159265358979 * r * r));
    return n > std::numeric_limits<int>::max() ? std::numeric_limits<int>::max() : static_cast<int>(n);
}

int Poisson2D::MaxPointsInBounds() const {
    return MaxCirclesInArea(bounds.size().x, bounds.size().z, minRadius / 2);
}

std::vector<WorldSample> Poisson2D::Sample() {
    std::vector<WorldSample> out;
    if (!(minRadius > 0.0f) || !(maxRadius > 0.0f)) return out;
    const float cell = minRadius / 1.4142135f;
    const eng::Vector3 lo = bounds.min(), hi = bounds.max();
    std::unordered_map<long long, int> grid;
    std::vector<Disc> discs;
    std::vector<int> active;
    auto add = [&](float x, float z) {
        discs.push_back({x, z, maxRadius});
        grid[CellKey(static_cast<int>(std::floor(x / cell)), static_cast<int>(std::floor(z / cell)))] =
            static_cast<int>(discs.size()) - 1;
        active.push_back(static_cast<int>(discs.size()) - 1);
    };
    // 1. The first point.
    add(eng::Random::Range(lo.x, hi.x), eng::Random::Range(lo.z, hi.z));
    // 2. Grow around active points.
    while (!active.empty()) {
        const int pick = eng::Random::Range(0, static_cast<int>(active.size()));
        // A copy, since add() may reallocate discs while the attempts still read it.
        const Disc picked = discs[static_cast<std::size_t>(active[static_cast<std::size_t>(pick)])];
        // Each point gets a single round of k attempts and is then retired; once maxPoints is
        // reached, the active list just drains.
        for (int attempt = 0; attempt < k && static_cast<int>(discs.size()) < maxPoints; ++attempt) {
            const float f = eng::Random::Range(0.0f, 1.0f);
            eng::Vector2 dir = eng::Random::insideUnitCircle();
            const float length = std::sqrt(dir.x * dir.x + dir.y * dir.y);
            dir = length <= 1e-5f ? eng::Vector2(0, 0) : eng::Vector2(dir.x / length, dir.y / length);
            const float x = picked.x + dir.x * picked.radius * (1 + f);
            const float z = picked.z + dir.y * picked.radius * (1 + f);
            if (x - maxRadius < lo.x || x + maxRadius > hi.x || z - maxRadius < lo.z || z + maxRadius > hi.z)
                continue;
            // floor, not truncation: a cast alone would merge the cells either side of zero into
            // one double-width cell.
            const int cx = static_cast<int>(std::floor(x / cell)),
                      cz = static_cast<int>(std::floor(z / cell));
            bool clear = true;
            for (const eng::Vector2Int& o : _neighbourhood) {
                auto it = grid.find(CellKey(cx + o.x, cz + o.y));
                if (it == grid.end()) continue;
                const Disc& d = discs[static_cast<std::size_t>(it->second)];
                const float dx = d.x - x, dz = d.z - z;
                if (std::sqrt(dx * dx + dz * dz) < std::max(d.radius, maxRadius)) {
                    clear = false;
                    break;
                }
            }
            // A second point in a cell would overwrite the first one's index and hide it from
            // later distance tests.
            if (clear && grid.find(CellKey(cx, cz)) == grid.end()) add(x, z);
        }
        active.erase(active.begin() + pick);
    }
    // 3. One sample per point at the box's middle height.
    for (const Disc& d : discs) {
        // Only the position is worked out; rotation and scale are zeros, not an identity rotation
        // and unit scale.
        WorldSample s;
        s.position = {d.x, bounds.center.y, d.z};
        s.rotation = eng::Quaternion(0, 0, 0, 0);
        s.scale = eng::Vector3::zero();
        out.push_back(s);
    }
    return out;
}

}  // namespace vantrel::zizar
