#pragma once
// The game scene, "SampleScene". Its pieces (oil grid world, boat, areas, UI...) come from builder functions
// of the other content files; this builder puts them together.

namespace eng {
class Scene;
}

namespace content {

void BuildSampleScene(eng::Scene& scene);

}  // namespace content
