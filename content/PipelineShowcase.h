#pragma once
// "PipelineShowcase": a small quay that uses every setting of the pixel-art pipeline, so each can be seen and
// checked from outside. A pixel-perfect main camera (both fill modes, a snapper) looks at the quay under a
// sky clear; a second, continuous-scale camera (width fill) is shown in a corner of the screen through a UI
// camera output synced to the main camera. A global volume sets fog, wind, clouds, additive bloom and a
// grade; a local box volume with a higher priority and a blend distance switches to scattering bloom near its
// centre. A sun, a skylight container, a point lamp and a spot lamp all cast shadows; a bobbing buoy snaps to
// the pixel grid. Every two seconds the global grade steps to the next tonemapping mode (none, neutral, ACES,
// Reinhard, Gran Turismo) and the local volume swaps its bloom mode.

#include "engine/core/Behaviour.h"

#include <memory>

namespace eng {
class Scene;
class VolumeProfile;
}  // namespace eng

namespace content {

inline constexpr const char* kPipelineShowcaseScene = "PipelineShowcase";

// Steps the tonemapping mode of `grade` and the bloom mode of `local` every `period` seconds; bobs its object
// up and down when `bob` is set.
class PipelineShowcaseCycler : public eng::Behaviour {
    ENG_COMPONENT(PipelineShowcaseCycler)
public:
    std::shared_ptr<eng::VolumeProfile> grade;
    std::shared_ptr<eng::VolumeProfile> local;
    float period = 2.0f;
    float bob = 0.0f;
    // The tonemapping mode shown now (0 none .. 4 Gran Turismo).
    int tonemappingMode = 0;

    void Update() override;
    void Fields(eng::FieldVisitor& v) override;

private:
    float _elapsed = 0.0f;
    float _baseY = 0.0f;
    bool _started = false;
};

void BuildPipelineShowcase(eng::Scene& scene);

}  // namespace content
