#pragma once
// A second sampler: dart throwing (Poisson-disc) over the X/Z rectangle of a box, every point the same
// radius, up to 500,000 points. Its grid cell is the radius / sqrt 2, so a cell holds at most one point.

#include "engine/math/Bounds.h"
#include "engine/math/VectorInt.h"
#include "render/place/InstanceGenerator.h"

#include <vector>

namespace vantrel::zizar {

class Poisson2D : public IWorldSampler {
public:
    // The grid is sized by maxRadius (the smallest radius any point has, since all share it).
    Poisson2D(const eng::Bounds& box, float maxRadius);

    std::vector<WorldSample> Sample() override;
    int MaxPointsInBounds() const;
    static int MaxCirclesInArea(float width, float height, float radius);

    eng::Bounds bounds;
    int k = 30;
    int maxPoints = 500000;
    float maxRadius = 1.0f;
    float minRadius = 1.0f;
    std::vector<eng::Vector2Int> _neighbourhood;
};

}  // namespace vantrel::zizar
