/*
 * Swaps renderers over to dithering copies of their materials while their bounds cut the line from
 * camera to target. OnEnable finds camera and target and fills two lists that run parallel to
 * renderersToFade; Update then tests the line, moves one shared fade value and decides when to
 * swap. All the renderers fade together, whichever one is in the way.
 */
#include "shell/OcclusionFader.h"

#include "engine/core/GameObject.h"
#include "engine/core/Reflection.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/math/Mathf.h"
#include "engine/math/Ray.h"
#include "render/pipeline/ShaderIDs.h"
#include "render/pipeline/VantrelAdditionalCameraData.h"

void OcclusionFader::OnEnable() {
    _cam = eng::Camera::main();
    _target = nullptr;
    if (eng::Camera* cam = _cam.get()) {
        auto* data = cam->gameObject()->GetComponent<vantrel::VantrelAdditionalCameraData>();
        // Without a volume trigger the target is the camera's own transform, which puts it at
        // distance 0 in IsOccluding.
        _target = data && data->volumeTrigger ? data->volumeTrigger.get() : cam->transform();
    }
    PrepareMaterials();
}

void OcclusionFader::PrepareMaterials() {
    // Copies left from an earlier enable are dropped first, so enabling again never piles them up.
    ReleaseMaterials();
    for (const auto& ref : renderersToFade) {
        // A missing renderer still adds two empty lists, and a null material a null copy, so index
        // i and each material slot keep matching the renderer.
        std::vector<std::shared_ptr<eng::Material>> originals;
        std::vector<std::shared_ptr<eng::Material>> fades;
        if (eng::MeshRenderer* r = ref.get()) {
            originals = r->sharedMaterials;
            for (const auto& m : originals) {
                if (!m) {
                    fades.push_back(nullptr);
                    continue;
                }
                auto copy = std::make_shared<eng::Material>(*m);
                copy->name = m->name + " (fade)";
                copy->EnableKeyword("_ALPHA_CLIP");
                copy->SetInt("_RenderQueue", 2450);
                fades.push_back(std::move(copy));
            }
        }
        _originalMaterials.push_back(std::move(originals));
        _fadeMaterials.push_back(std::move(fades));
    }
}

bool OcclusionFader::IsOccluding() const {
    eng::Camera* cam = _cam.get();
    eng::Transform* target = _target.get();
    if (!cam || !target) return false;
    bool anyVisible = false;
    // One visible renderer is enough for all of them to be tested, the unseen ones included.
    for (const auto& ref : renderersToFade) anyVisible = anyVisible || (ref && ref->isVisible());
    if (!anyVisible) return false;
    const eng::Vector3 from = cam->transform()->position();
    const eng::Vector3 to = target->position();
    const float distance = (to - from).magnitude();
    const eng::Ray ray(from, to - from);
    for (const auto& ref : renderersToFade) {
        eng::MeshRenderer* r = ref.get();
        if (!r) continue;
        float hit = 0.0f;
        // With the target 10 units away, a box entered at 4 counts and one entered at 12 lies
        // behind it.
        if (r->bounds().IntersectRay(ray, hit) && hit < distance) return true;
    }
    return false;
}

void OcclusionFader::BeginFading() {
    _isFading = true;
    for (std::size_t i = 0; i < renderersToFade.size() && i < _fadeMaterials.size(); ++i) {
        if (eng::MeshRenderer* r = renderersToFade[i].get()) r->sharedMaterials = _fadeMaterials[i];
    }
}

void OcclusionFader::Update() {
    _fadeTarget = IsOccluding() ? 1.0f : 0.0f;
    // A frame of 0.1 s moves the value by 0.2, so a full fade takes half a second; a change of
    // target midway turns it round from where it stands.
    _fadeValue = eng::Mathf::MoveTowards(_fadeValue, _fadeTarget, FadeSpeed * eng::Time::deltaTime());
    if (!_isFading && _fadeValue > 0.0f) BeginFading();
    if (!_isFading) return;
    const int dither = vantrel::ShaderIDs::Get().lit.Dither;
    for (const auto& list : _fadeMaterials) {
        for (const auto& m : list) {
            if (m) m->SetFloat(dither, _fadeValue);
        }
    }
    // MoveTowards stops exactly on its target, so the value does reach 0 and the originals go back
    // on.
    if (_fadeValue <= 0.0f) StopFading();
}

void OcclusionFader::StopFading() {
    _isFading = false;
    _fadeValue = 0.0f;
    _fadeTarget = 0.0f;
    for (std::size_t i = 0; i < renderersToFade.size() && i < _originalMaterials.size(); ++i) {
        if (eng::MeshRenderer* r = renderersToFade[i].get()) r->sharedMaterials = _originalMaterials[i];
    }
}

// The order matters: with the lists emptied first, StopFading would have nothing to put back and
// the next enable would take the fade copies for originals.
void OcclusionFader::OnDisable() {
    StopFading();
    ReleaseMaterials();
}

void OcclusionFader::ReleaseMaterials() {
    _originalMaterials.clear();
    _fadeMaterials.clear();
}

void OcclusionFader::Fields(eng::FieldVisitor& v) {
    v.Value("FadeSpeed", FadeSpeed);
    v.Field("renderersToFade", renderersToFade);
    // The material lists are reported by length only.
    v.Value("_originalMaterials", static_cast<int>(_originalMaterials.size()));
    v.Value("_fadeMaterials", static_cast<int>(_fadeMaterials.size()));
    v.Field("_cam", _cam);
    v.Field("_target", _target);
    v.Field("_fadeValue", _fadeValue);
    v.Field("_fadeTarget", _fadeTarget);
    v.Field("_isFading", _isFading);
}
