/*
 * Builds a small quay scene that puts many features of the pixel-art pipeline side by side: lights
 * with shadows, global and local volumes, two cameras and a UI inset. The builder creates the
 * objects in one pass and keeps pointers to the pieces that later ones refer to, such as the
 * camera data and the volume profiles. Afterwards a cycler component animates the scene each
 * frame, bobbing the buoy and rewriting volume settings in place. The volumes and the cycler refer
 * to the same profile objects, which is how its changes reach the picture.
 */
#include "content/PipelineShowcase.h"

#include "content/CoastWorld.h"
#include "content/Palette.h"
#include "content/ProceduralMeshes.h"
#include "engine/core/GameObject.h"
#include "engine/core/Reflection.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/gfx/Material.h"
#include "engine/gfx/Shader.h"
#include "engine/gfx/scene/Camera.h"
#include "engine/gfx/scene/Light.h"
#include "engine/gfx/scene/Renderer.h"
#include "engine/gfx/volume/Volume.h"
#include "engine/gfx/volume/VolumeProfile.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/RectTransform.h"
#include "render/pipeline/ShadowSettings.h"
#include "render/pipeline/SkylightContainer.h"
#include "render/pipeline/Snapper.h"
#include "render/pipeline/VantrelAdditionalCameraData.h"
#include "render/pipeline/VantrelAdditionalLightData.h"
#include "render/pipeline/VantrelUICameraOutput.h"
#include "render/pipeline/volumes/Bloom.h"
#include "render/pipeline/volumes/Clouds.h"
#include "render/pipeline/volumes/ColorGrading.h"
#include "render/pipeline/volumes/Fog.h"
#include "render/pipeline/volumes/Wind.h"

#include <cmath>
#include <memory>
#include <string>

namespace content {

namespace {

// The cycler wraps its index with this count and casts the result to TonemappingMode, so it must
// match the number of consecutive modes, starting from 0.
constexpr int kTonemappingModes = 5;

// Gives each prop its own object but shares the material passed in. The object is returned so that
// the caller can add components or change the renderer.
eng::GameObject* Prop(eng::Scene& scene, const std::string& name, std::shared_ptr<eng::Mesh> mesh,
                      const eng::Vector3& at, const std::shared_ptr<eng::Material>& material) {
    eng::GameObject* go = scene.CreateGameObject(name);
    go->transform()->SetPosition(at);
    go->AddComponent<eng::MeshFilter>()->sharedMesh = std::move(mesh);
    go->AddComponent<eng::MeshRenderer>()->SetSharedMaterial(material);
    return go;
}

std::shared_ptr<eng::Material> GlowMaterial() {
    auto material = std::make_shared<eng::Material>(eng::Shader::Find("Vantrel/Lit"));
    material->name = "Showcase Glow";
    material->EnableKeyword("_EMISSION");
    // Red and green lie above 1, the global bloom's threshold, so the lanterns are bright enough
    // to bloom.
    material->SetColor("_EmissionColor", eng::Color(2.2f, 1.6f, 0.7f, 1.0f));
    return material;
}

// Sets what the showcase's lights have in common, hard shadows and their biases included.
// Intensity, range and cone angles are left to the caller through the returned pointer.
eng::Light* AddLight(eng::Scene& scene, const std::string& name, eng::LightType type, const eng::Vector3& at,
                     const eng::Vector3& euler, const eng::Color& color) {
    eng::GameObject* go = scene.CreateGameObject(name);
    go->transform()->SetPosition(at);
    go->transform()->SetEulerAngles(euler);
    auto* light = go->AddComponent<eng::Light>();
    light->type = type;
    light->color = color;
    light->shadows = eng::LightShadows::Hard;
    light->shadowStrength = 0.75f;
    light->shadowBias = 1.0f;
    light->shadowNormalBias = 0.6f;
    light->shadowNearPlane = 0.1f;
    // Only point and spot lights get the additional data with its fixed quantization of 4; the sun
    // goes without.
    if (type != eng::LightType::Directional) {
        auto* data = go->AddComponent<vantrel::VantrelAdditionalLightData>();
        data->quantization = 4;
        data->fixedQuantization = true;
    }
    return light;
}

// Every shadow setting turned on: four cascades, filtered directional and other-light shadows.
std::shared_ptr<vantrel::ShadowSettings> ShowcaseShadows() {
    // The builder calls this once and gives the same object to both cameras, so a change to it
    // affects both views.
    auto s = std::make_shared<vantrel::ShadowSettings>();
    s->name = "Showcase Shadows";
    s->enable = true;
    // Equals the inset camera's far plane; the main camera's far plane is at 120.
    s->maxDistance = 80.0f;
    s->distanceFade = 0.1f;
    s->directional.atlasSize = vantrel::ShadowSettings::TextureSize::_1024;
    s->directional.filter = vantrel::ShadowSettings::FilterMode::PCF3x3;
    s->directional.cascadeCount = 4;
    s->directional.cascadeFade = 0.1f;
    s->directional.sharpness = 2.0f;
    s->other.atlasSize = vantrel::ShadowSettings::TextureSize::_512;
    s->other.filter = vantrel::ShadowSettings::FilterMode::PCF2x2;
    s->other.sharpness = 2.0f;
    return s;
}

}  // namespace

// Does two independent jobs, bobbing the object and stepping the volume settings. The builder
// gives the buoy's instance a bob and a separate object's instance the two profiles.
void PipelineShowcaseCycler::Update() {
    // The rest height is read once, on the first update. Reading it every frame would add each
    // offset to the previous one and make the object drift.
    if (!_started) {
        _baseY = transform()->position().y;
        _started = true;
    }
    const float dt = eng::Time::deltaTime();
    _elapsed += dt;
    // With a bob of zero the position is never written, so an instance that only steps settings
    // leaves its object where it is.
    if (bob != 0.0f) {
        eng::Vector3 p = transform()->position();
        // The sine keeps the height within bob of the rest height: the buoy, resting at 0 with a
        // bob of 0.3, stays between -0.3 and 0.3.
        p.y = _baseY + bob * std::sin(_elapsed * 1.7f);
        transform()->SetPosition(p);
    }
    // A period of zero or less turns the stepping off, while the bobbing above still runs.
    if (period <= 0.0f || _elapsed < period) return;
    // Subtracting the period instead of clearing the timer keeps the overshoot: with a period of
    // 2, 2.01 leaves 0.01. There is one step per update at most, so after a long frame the next
    // updates catch up.
    _elapsed -= period;
    // Wraps at the end of the list: 3 goes to 4, and 4 goes back to 0.
    tonemappingMode = (tonemappingMode + 1) % kTonemappingModes;
    // Both the profile and its tonemapping entry may be absent, in which case the index advances
    // without any visible effect.
    if (grade)
        if (auto* t = grade->Get<vantrel::Tonemapping>())
            t->mode.Override(static_cast<vantrel::TonemappingMode>(tonemappingMode));
    // Toggles from the mode now in the profile, not from a counter. The builder starts it at
    // Scattering, so the first step makes it Additive.
    if (local)
        if (auto* b = local->Get<vantrel::Bloom>())
            b->mode.Override(b->mode.value() == vantrel::BloomMode::Scattering
                                 ? vantrel::BloomMode::Additive
                                 : vantrel::BloomMode::Scattering);
}

// The profiles, the timer and the rest height are not visited, so the profiles have to be assigned
// in code, as the builder does.
void PipelineShowcaseCycler::Fields(eng::FieldVisitor& v) {
    v.Field("period", period);
    v.Field("bob", bob);
    v.Field("tonemappingMode", tonemappingMode);
}

// Each call creates a full new set of objects, so call it once per scene. The cameras come before
// the canvas and the profiles before the cycler, because the later pieces take pointers to the
// earlier ones.
void BuildPipelineShowcase(eng::Scene& scene) {
    // One material serves every prop except the lanterns, because the colours are in the meshes'
    // vertices.
    const auto material = WorldMaterial();
    const auto glow = GlowMaterial();

    // The quay: ground, water, crates, pillars and glowing lanterns.
    Prop(scene, "Ground", ProceduralMeshes::Box({30.0f, 0.5f, 20.0f}, Palette::kConcrete), {0, -0.25f, 0},
         material);
    // The water's top is at -0.4 + 0.15 = -0.25, a quarter unit below the ground's top at 0.
    Prop(scene, "Water", ProceduralMeshes::Box({30.0f, 0.3f, 8.0f}, Palette::kWaterDeep), {0, -0.4f, 13.0f},
         material);
    Prop(scene, "Crate", ProceduralMeshes::Box({2.0f, 2.0f, 2.0f}, Palette::kWoodLight), {-3.0f, 1.0f, 0.0f},
         material);
    // The height stacks it on the big crate: that one's top is at 2, and half of this one's 1.2
    // brings the centre to 2.6.
    Prop(scene, "Crate Top", ProceduralMeshes::Box({1.2f, 1.2f, 1.2f}, Palette::kWoodDark),
         {-3.2f, 2.6f, 0.1f}, material);
    // The pillars stand at x = -7.5, -2.5, 2.5 and 7.5, and the lanterns below at -5, 0 and 5,
    // midway between them.
    for (int i = 0; i < 4; ++i)
        Prop(scene, "Pillar " + std::to_string(i), ProceduralMeshes::Cylinder(0.3f, 3.0f, 8, Palette::kWhite),
             {-7.5f + 5.0f * static_cast<float>(i), 1.5f, 5.0f}, material);
    Prop(scene, "Barrel", ProceduralMeshes::Barrel(Palette::kStationTank), {4.0f, 0.0f, -1.0f}, material);
    for (int i = 0; i < 3; ++i) {
        eng::GameObject* lantern = Prop(scene, "Lantern " + std::to_string(i),
                                        ProceduralMeshes::Box({0.5f, 0.5f, 0.5f}, Palette::kWhite),
                                        {-5.0f + 5.0f * static_cast<float>(i), 3.3f, 5.0f}, glow);
        // The lanterns are meant to look like light sources, so they cast no shadows of their own.
        lantern->GetComponent<eng::MeshRenderer>()->shadowCastingMode = eng::ShadowCastingMode::Off;
    }
    // A buoy bobbing on the water, kept on the pixel grid by its snapper.
    eng::GameObject* buoy = Prop(scene, "Buoy", ProceduralMeshes::Buoy(), {6.0f, 0.0f, 10.0f}, material);
    buoy->AddComponent<vantrel::Snapper>();
    buoy->AddComponent<PipelineShowcaseCycler>()->bob = 0.3f;

    // Every light type, each casting shadows, and the skylight container's hidden sky light.
    eng::Light* sun = AddLight(scene, "Sun", eng::LightType::Directional, {0, 10, 0}, {50.0f, 60.0f, 0.0f},
                               eng::Color(1.0f, 0.95f, 0.85f, 1.0f));
    sun->intensity = 0.8f;
    eng::Light* lamp = AddLight(scene, "Point Lamp", eng::LightType::Point, {1.0f, 2.5f, 2.0f}, {},
                                eng::Color(1.0f, 0.7f, 0.4f));
    lamp->range = 8.0f;
    lamp->intensity = 0.8f;
    eng::Light* spot = AddLight(scene, "Spot Lamp", eng::LightType::Spot, {-3.0f, 6.0f, -3.0f},
                                {70.0f, 20.0f, 0.0f}, eng::Color(0.5f, 0.7f, 1.0f));
    spot->range = 12.0f;
    spot->intensity = 0.9f;
    // The light fades between the inner cone of 30 degrees and this outer one, so the inner angle
    // must stay the smaller.
    spot->spotAngle = 50.0f;
    spot->innerSpotAngle = 30.0f;
    eng::GameObject* sky = scene.CreateGameObject("Skylight");
    auto* skylight = sky->AddComponent<vantrel::SkylightContainer>();
    skylight->castShadows = true;

    // The volumes. Global: fog, wind, clouds, additive bloom and a grade that steps through the tonemappers.
    eng::GameObject* globalObject = scene.CreateGameObject("Showcase Global Volume");
    auto* global = globalObject->AddComponent<eng::Volume>();
    global->isGlobal = true;
    // Lower than the local volume's 1, so where both apply the local bloom settings win.
    global->priority = 0.0f;
    auto globalProfile = std::make_shared<eng::VolumeProfile>("Showcase Global");
    auto& fog = globalProfile->Add<vantrel::Fog>();
    fog.source.Override(vantrel::FogSource::DistanceFromCamera);
    fog.start.Override(45.0f);
    fog.accumulation.Override(6.0f);
    fog.fogColor.Override(eng::Color(0.75f, 0.82f, 0.9f, 1.0f));
    auto& wind = globalProfile->Add<vantrel::Wind>();
    wind.directionAngle.Override(45.0f);
    wind.magnitude.Override(2.0f);
    auto& clouds = globalProfile->Add<vantrel::Clouds>();
    clouds.coverage.Override(0.4f);
    clouds.framerate.Override(10);
    clouds.quantization.Override(4);
    auto& bloom = globalProfile->Add<vantrel::Bloom>();
    bloom.mode.Override(vantrel::BloomMode::Additive);
    bloom.intensity.Override(0.8f);
    bloom.threshold.Override(1.0f);
    bloom.maxIterations.Override(4);
    bloom.quantization.Override(8);
    auto& adjustments = globalProfile->Add<vantrel::ColorAdjustments>();
    adjustments.contrast.Override(10.0f);
    adjustments.saturation.Override(8.0f);
    adjustments.hueShift.Override(2.0f);
    globalProfile->Add<vantrel::WhiteBalance>().temperature.Override(8.0f);
    auto& toning = globalProfile->Add<vantrel::SplitToning>();
    toning.shadows.Override(eng::Color(0.42f, 0.48f, 0.6f, 1.0f));
    toning.highlights.Override(eng::Color(0.6f, 0.55f, 0.45f, 1.0f));
    auto& mixer = globalProfile->Add<vantrel::ChannelMixer>();
    mixer.redOutRedIn.Override(105.0f);
    auto& smh = globalProfile->Add<vantrel::ShadowsMidtonesHighlights>();
    smh.shadows.Override(eng::Vector4(0.95f, 0.97f, 1.05f, 0.0f));
    // The entry has to exist even though it starts at None: the cycler looks it up in this profile
    // and changes its mode.
    globalProfile->Add<vantrel::Tonemapping>().mode.Override(vantrel::TonemappingMode::None);
    global->sharedProfile = globalProfile;

    // Local: a box over the east half with a higher priority, blending in over 4 units, with scattering
    // bloom.
    eng::GameObject* localObject = scene.CreateGameObject("Showcase Local Volume");
    localObject->transform()->SetPosition({8.0f, 0.0f, 2.0f});
    auto* local = localObject->AddComponent<eng::Volume>();
    local->isGlobal = false;
    local->priority = 1.0f;
    local->blendDistance = 4.0f;
    // Centred on the object at x = 8 and 14 wide, the box spans x = 1 to 15 and ends at the
    // ground's east edge.
    local->AddBox(eng::Vector3::zero(), {14.0f, 20.0f, 20.0f});
    auto localProfile = std::make_shared<eng::VolumeProfile>("Showcase Local");
    auto& localBloom = localProfile->Add<vantrel::Bloom>();
    localBloom.mode.Override(vantrel::BloomMode::Scattering);
    localBloom.intensity.Override(1.0f);
    localBloom.scatter.Override(0.7f);
    local->sharedProfile = localProfile;

    // The main camera: pixel perfect, both fill modes, a sky clear and its snapper; it sees the volumes
    // from a trigger at the quay's centre.
    eng::GameObject* mount = scene.CreateGameObject("Showcase Camera Mount");
    mount->transform()->SetPosition({2.0f, 12.0f, -14.0f});
    mount->transform()->SetEulerAngles({35.0f, 0.0f, 0.0f});
    // The camera is a child of the mount, which carries the position and tilt; the camera itself
    // is given no pose here.
    eng::GameObject* cameraObject = eng::GameObject::Create("Main Camera", mount->transform());
    cameraObject->tag = "MainCamera";
    auto* camera = cameraObject->AddComponent<eng::Camera>();
    camera->orthographic = true;
    camera->nearClipPlane = 0.1f;
    camera->farClipPlane = 120.0f;
    camera->clearFlags = eng::CameraClearFlags::Skybox;
    // Added before the camera data, which needs the pointer to it.
    auto* snapper = cameraObject->AddComponent<vantrel::Snapper>();
    auto* data = cameraObject->AddComponent<vantrel::VantrelAdditionalCameraData>();
    data->snapper = snapper;
    data->pixelsPerUnit = 10;
    // At 10 pixels per unit, 180 pixels cover 18 world units.
    data->referenceResolution = {180, 180};
    data->scaleMode = vantrel::ScaleMode::PixelPerfect;
    data->fillMode = vantrel::FillMode::Both;
    data->orthoZOffset = -30.0f;
    const auto shadows = ShowcaseShadows();
    data->renderSettings.shadowSettingsOverride = shadows;
    eng::GameObject* trigger = scene.CreateGameObject("Showcase Volume Trigger");
    // This point, not the camera's position, decides which local volumes apply. At x = 6 it lies
    // inside the local box, so the main view shows the local bloom.
    trigger->transform()->SetPosition({6.0f, 0.0f, 2.0f});
    data->volumeTrigger = trigger->transform();
    // Comes after the scale, fill and resolution settings so that it works with their final
    // values.
    data->UpdateViewportData();

    // The second camera, continuous scale with width fill, looking at the lanterns from the east; a UI camera
    // output shows it in the top-right corner, synced to the main camera's pixel ratio.
    eng::GameObject* second = scene.CreateGameObject("Showcase Inset Camera");
    second->transform()->SetPosition({14.0f, 6.0f, 0.0f});
    // From x = 14, z = 0 a yaw of -70 degrees looks west and slightly north, passing x = 0 at
    // about z = 5, where the middle lantern stands.
    second->transform()->SetEulerAngles({20.0f, -70.0f, 0.0f});
    auto* insetCamera = second->AddComponent<eng::Camera>();
    insetCamera->orthographic = true;
    insetCamera->nearClipPlane = 0.1f;
    insetCamera->farClipPlane = 80.0f;
    insetCamera->clearFlags = eng::CameraClearFlags::SolidColor;
    insetCamera->backgroundColor = eng::Color(0.2f, 0.25f, 0.35f, 1.0f);
    // Unlike the main camera's data, this one gets no snapper and no volume trigger.
    auto* insetData = second->AddComponent<vantrel::VantrelAdditionalCameraData>();
    insetData->pixelsPerUnit = 10;
    insetData->scaleMode = vantrel::ScaleMode::Continuous;
    insetData->fillMode = vantrel::FillMode::Width;
    insetData->renderSettings.shadowSettingsOverride = shadows;

    eng::GameObject* canvasObject = scene.CreateGameObject("Showcase Canvas");
    canvasObject->AddComponent<eng::Canvas>()->renderMode = eng::RenderMode::ScreenSpaceOverlay;
    canvasObject->AddComponent<eng::RectTransform>();
    auto* scaler = canvasObject->AddComponent<eng::CanvasScaler>();
    eng::GameObject* inset = eng::GameObject::Create("Inset View", canvasObject->transform());
    auto* rect = inset->AddComponent<eng::RectTransform>();
    // Anchors and pivot all sit at the top-right corner, so the negative offset of 8 below moves
    // the inset inwards from both edges.
    rect->SetAnchors({1, 1}, {1, 1}, {1, 1});
    rect->anchoredPosition = {-8.0f, -8.0f};
    rect->sizeDelta = {320.0f, 180.0f};
    inset->AddComponent<eng::RawImage>();
    auto* output = inset->AddComponent<vantrel::VantrelUICameraOutput>();
    // The output takes the cameras' additional data, not the Camera components, so both must exist
    // by now.
    output->renderCamera = insetData;
    output->canvasScaler = scaler;
    output->syncCamera = data;
    output->setRenderZoomToSyncPixelRatio = true;

    // The grade and the local bloom change every two seconds.
    eng::GameObject* cyclerObject = scene.CreateGameObject("Showcase Cycler");
    auto* cycler = cyclerObject->AddComponent<PipelineShowcaseCycler>();
    // These are the same profile objects the two volumes use. The cycler changes the tonemapping
    // in the global one and the bloom in the local one; the global bloom stays additive.
    cycler->grade = globalProfile;
    cycler->local = localProfile;
}

}  // namespace content
