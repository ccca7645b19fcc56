/*
 * Each frame Update writes the colour for the current game time into a private material copy, so
 * other renderers that share the original keep their look. TakeMaterial swaps the copy in, and
 * ReleaseMaterial puts the original back.
 */
#include "shell/Glow.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Reflection.h"
#include "engine/core/Time.h"
#include "engine/gfx/scene/Renderer.h"
#include "engine/math/Mathf.h"

#include <cmath>

eng::Color Glow::ColorAt(float time) const {
    // With lerpDuration 2, time 1 gives f 0.5, time 2 gives 1 (endColor), time 3 gives 0.5 and
    // time 4 wraps to 0 (startColor). A duration of zero or less stays at startColor.
    const float t = lerpDuration > 0.0f ? time / lerpDuration : 0.0f;
    float wrapped = std::fmod(t, 2.0f);
    // fmod keeps the sign of its input, so a negative time is shifted back into 0 to 2.
    if (wrapped < 0.0f) wrapped += 2.0f;
    const float f = eng::Mathf::Clamp01(1.0f - std::fabs(wrapped - 1.0f));
    return startColor + (endColor - startColor) * f;
}

void Glow::Start() {
    started_ = true;
    TakeMaterial();
}

void Glow::OnEnable() {
    // The first copy is taken at the first frame; later enables take it again.
    if (started_) TakeMaterial();
}

void Glow::TakeMaterial() {
    // missingRenderer_ stays set, so the error is logged once and not on every enable.
    if (material || missingRenderer_) return;
    auto* renderer = gameObject()->GetComponent<eng::MeshRenderer>();
    if (!renderer) {
        missingRenderer_ = true;
        eng::Log::Error("Renderer component not found!", gameObject());
        return;
    }
    original_ = renderer->sharedMaterial();
    material = original_ ? std::make_shared<eng::Material>(*original_)
                         : std::make_shared<eng::Material>(std::shared_ptr<eng::Shader>());
    material->name = (original_ ? original_->name : std::string("Glow")) + " (instance)";
    material->EnableKeyword("_EMISSION");
    renderer->SetSharedMaterial(material);
}

void Glow::ReleaseMaterial() {
    if (!material) return;
    if (auto* renderer = gameObject()->GetComponent<eng::MeshRenderer>()) {
        // A material that other code has put on the renderer in the meantime is kept.
        if (renderer->sharedMaterial() == material) renderer->SetSharedMaterial(original_);
    }
    material.reset();
    original_.reset();
}

void Glow::OnDisable() {
    ReleaseMaterial();
}

void Glow::Update() {
    // Real-time emissive global illumination has no counterpart here: the emission colour is all there is.
    if (material) material->SetColor("_EmissionColor", ColorAt(eng::Time::time()));
}

void Glow::Fields(eng::FieldVisitor& v) {
    v.Field("startColor", startColor);
    v.Field("endColor", endColor);
    v.Field("lerpDuration", lerpDuration);
    v.Field("material", material);
}
