#pragma once
// Dithers out the objects that stand between the camera and the boat. While any of its renderers blocks
// the ray from the camera to the target, a fade value climbs to 1 at 2 per second; the renderers then draw
// with alpha-clipped copies of their materials whose "_Dither" follows the fade, and get their own shared
// materials back once the fade has returned to 0. The copies are made when the component is enabled and
// released when it is disabled.

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/gfx/Material.h"
#include "engine/gfx/scene/Camera.h"
#include "engine/gfx/scene/Renderer.h"

#include <memory>
#include <vector>

class OcclusionFader : public eng::Behaviour {
    ENG_COMPONENT(OcclusionFader)
public:
    // Fade units per second.
    static constexpr float FadeSpeed = 2.0f;
    // The objects that may hide the target.
    std::vector<eng::Ref<eng::MeshRenderer>> renderersToFade;
    // Per renderer, its shared materials as they were when the fader was enabled.
    std::vector<std::vector<std::shared_ptr<eng::Material>>> _originalMaterials;
    // Per renderer, the fade copies of those materials.
    std::vector<std::vector<std::shared_ptr<eng::Material>>> _fadeMaterials;
    eng::Ref<eng::Camera> _cam;
    eng::Ref<eng::Transform> _target;
    float _fadeValue = 0.0f;   // 0..1
    float _fadeTarget = 0.0f;  // 0 or 1
    bool _isFading = false;

    // True when a ray from the camera towards the target meets a renderer's bounds before the target; false
    // without camera or target, or while none of the renderers is visible.
    bool IsOccluding() const;
    // Puts the fade materials in place at once.
    void BeginFading();

    void OnEnable() override;
    void OnDisable() override;
    void Update() override;
    void Fields(eng::FieldVisitor& v) override;

private:
    void PrepareMaterials();
    void StopFading();
    void ReleaseMaterials();
};
