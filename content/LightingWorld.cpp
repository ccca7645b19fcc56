#include "content/LightingWorld.h"

#include "content/CoastWorld.h"
#include "content/Palette.h"
#include "content/ProceduralMeshes.h"
#include "content/WorldBuilder.h"
#include "content/WorldLayout.h"
#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/core/Reflection.h"
#include "engine/core/Ref.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/gfx/Material.h"
#include "engine/gfx/Shader.h"
#include "engine/gfx/scene/Camera.h"
#include "engine/gfx/scene/Light.h"
#include "engine/gfx/scene/Mesh.h"
#include "engine/gfx/scene/Renderer.h"
#include "engine/gfx/volume/Volume.h"
#include "engine/gfx/volume/VolumeProfile.h"
#include "render/pipeline/ShadowSettings.h"
#include "render/pipeline/VantrelAdditionalCameraData.h"
#include "render/pipeline/VantrelAdditionalLightData.h"
#include "render/pipeline/volumes/Bloom.h"
#include "render/pipeline/volumes/ColorGrading.h"

#include <memory>
#include <string>
#include <vector>

namespace content {

namespace {

using namespace layout;
using world::MeshObject;
using Size = vantrel::ShadowSettings::TextureSize;
using Filter = vantrel::ShadowSettings::FilterMode;

// The options' four levels, sized for the game camera's low-resolution picture (some 322 x 182 art pixels, an
// art pixel a tenth of a unit). The camera stands back 40 units from its mount, so the water and everything
// on it lie some 42 to 78 units from it along its view: 85 units of shadow distance cover the view. A cascade
// tile of 512 texels is all the picture can show (more texels only cost fill and clears on the software
// rasterizer): low's single cascade over the whole range gives a shadow texel of about 1.7 art pixels, the
// more distant cascades of medium and high, which cover the ground, about one art pixel or less.
std::vector<std::shared_ptr<vantrel::ShadowSettings>> MakeShadowLevels() {
    std::vector<std::shared_ptr<vantrel::ShadowSettings>> levels;
    auto make = [](const char* name, bool enable, float distance, Size dirSize, Filter filter, int cascades,
                   Size otherSize, Filter otherFilter) {
        auto s = std::make_shared<vantrel::ShadowSettings>();
        s->name = name;
        s->enable = enable;
        s->maxDistance = distance;
        s->distanceFade = 0.05f;
        s->directional.atlasSize = dirSize;
        s->directional.filter = filter;
        s->directional.cascadeCount = cascades;
        // The first cascade takes the empty stretch in front of the camera and the near ground; the others
        // split the ground between 50 and 85 units.
        s->directional.cascadeRatio1 = cascades == 2 ? 0.7f : 0.6f;
        s->directional.cascadeRatio2 = 0.75f;
        s->directional.cascadeRatio3 = 0.88f;
        s->directional.cascadeFade = 0.1f;
        // Crisp edges for the pixel-art look: the filter only softens the outline by about one texel.
        s->directional.sharpness = 2.0f;
        s->other.atlasSize = otherSize;
        s->other.filter = otherFilter;
        s->other.sharpness = 2.0f;
        return s;
    };
    // The sharpened edges leave little for wide filters to do, and every lit pixel pays for each light's
    // taps, so even the high level filters with 3 x 3.
    levels.push_back(
        make("Shadows Off", false, 85.0f, Size::_256, Filter::PCF2x2, 1, Size::_256, Filter::PCF2x2));
    levels.push_back(
        make("Shadows Low", true, 85.0f, Size::_512, Filter::PCF2x2, 1, Size::_256, Filter::PCF2x2));
    levels.push_back(
        make("Shadows Medium", true, 85.0f, Size::_1024, Filter::PCF3x3, 2, Size::_512, Filter::PCF2x2));
    levels.push_back(
        make("Shadows High", true, 85.0f, Size::_1024, Filter::PCF3x3, 4, Size::_512, Filter::PCF3x3));
    return levels;
}

// The glowing bulb of the lamps: bright enough to bloom.
std::shared_ptr<eng::Material> BulbMaterial() {
    auto material = std::make_shared<eng::Material>(eng::Shader::Find("Vantrel/Lit"));
    material->name = "Lamp Bulb";
    material->EnableKeyword("_EMISSION");
    material->SetColor("_EmissionColor", eng::Color(1.7f, 1.35f, 0.8f, 1.0f));
    return material;
}

// The pixel-art rings of a lamp's light: a few flat steps of its falloff.
void QuantiseLight(eng::GameObject* go, int rings) {
    auto* data = go->AddComponent<vantrel::VantrelAdditionalLightData>();
    data->quantization = rings;
    data->fixedQuantization = true;
    data->preQuantizationAttenuationPower = 1;
    data->postQuantizationAttenuationPower = 1;
}

constexpr eng::Color kLampColor{1.0f, 0.8f, 0.5f, 1.0f};

// A post with a bulb and a point light above it.
void LampPost(eng::Transform* root, const std::string& name, const eng::Vector3& at, bool shadows) {
    eng::GameObject* post = MeshObject(
        root, name, at, ProceduralMeshes::Cylinder(0.12f, 3.0f, 6, Palette::kMetalDark), WorldMaterial());
    eng::GameObject* bulb =
        MeshObject(post->transform(), name + " Bulb", at + eng::Vector3(0.0f, 3.1f, 0.0f),
                   ProceduralMeshes::Box({0.4f, 0.4f, 0.4f}, Palette::kWhite), BulbMaterial());
    // The bulb glows; it does not shadow its own light.
    bulb->GetComponent<eng::MeshRenderer>()->shadowCastingMode = eng::ShadowCastingMode::Off;
    eng::GameObject* lightObject = eng::GameObject::Create(name + " Light", post->transform());
    lightObject->transform()->SetPosition(at + eng::Vector3(0.0f, 2.7f, 0.0f));
    auto* light = lightObject->AddComponent<eng::Light>();
    light->type = eng::LightType::Point;
    light->color = kLampColor;
    light->intensity = 1.2f;
    light->range = 7.0f;
    light->shadows = shadows ? eng::LightShadows::Hard : eng::LightShadows::None;
    light->shadowStrength = 0.7f;
    light->shadowBias = 1.5f;
    light->shadowNormalBias = 0.6f;
    light->shadowNearPlane = 0.1f;
    QuantiseLight(lightObject, 4);
}

// The station lamps' shadows follow the camera's shadow level: from medium up they cast them; at low (the
// default) only the sun's cascade is drawn, since each lamp's map is another render of the busy berth and
// another atlas the frame waits for, for shadows the picture's few lamplit pixels barely show.
class StationLampShadows : public eng::Behaviour {
    ENG_COMPONENT(StationLampShadows)
public:
    StationLampShadows() = default;
    StationLampShadows(const StationLampShadows& other) = default;

    eng::Ref<eng::Camera> camera;
    std::vector<eng::Ref<eng::Light>> lamps;

    static bool LevelShadowsLamps(const std::shared_ptr<vantrel::ShadowSettings>& level) {
        const auto& levels = ShadowLevels();
        return level && (level == levels[2] || level == levels[3]);
    }
    void Apply() {
        const eng::Camera* c = camera.get();
        const auto* data = c ? c->GetComponent<vantrel::VantrelAdditionalCameraData>() : nullptr;
        const bool shadows =
            data != nullptr && LevelShadowsLamps(data->renderSettings.shadowSettingsOverride);
        for (const eng::Ref<eng::Light>& lamp : lamps)
            if (eng::Light* light = lamp.get())
                light->shadows = shadows ? eng::LightShadows::Hard : eng::LightShadows::None;
    }
    // Before the frame is drawn, so that a level chosen in the options counts from its first frame.
    void LateUpdate() override { Apply(); }
    void Fields(eng::FieldVisitor& v) override { v.Field("camera", camera); }
};

// A lamp over a station's hut: a spot light looking down at the berth in front of it.
eng::Light* StationLight(eng::Transform* root, const std::string& name, const eng::Vector3& at) {
    eng::GameObject* bulb =
        MeshObject(root, name + " Bulb", at, ProceduralMeshes::Box({0.5f, 0.25f, 0.5f}, Palette::kWhite),
                   BulbMaterial());
    bulb->GetComponent<eng::MeshRenderer>()->shadowCastingMode = eng::ShadowCastingMode::Off;
    eng::GameObject* lightObject = eng::GameObject::Create(name + " Light", root);
    lightObject->transform()->SetPosition(at - eng::Vector3(0.0f, 0.3f, 0.0f));
    lightObject->transform()->SetEulerAngles({80.0f, 180.0f, 0.0f});
    auto* light = lightObject->AddComponent<eng::Light>();
    light->type = eng::LightType::Spot;
    light->color = kLampColor;
    light->intensity = 1.1f;
    light->range = 9.0f;
    light->spotAngle = 80.0f;
    light->innerSpotAngle = 50.0f;
    light->shadows = eng::LightShadows::Hard;
    light->shadowStrength = 0.6f;
    light->shadowBias = 1.5f;
    light->shadowNormalBias = 0.6f;
    light->shadowNearPlane = 0.1f;
    QuantiseLight(lightObject, 3);
    return light;
}

void BuildPostProcessing(eng::Scene& scene) {
    eng::GameObject* go = scene.CreateGameObject("Post Processing Volume");
    auto* volume = go->AddComponent<eng::Volume>();
    volume->isGlobal = true;
    volume->priority = 0.0f;
    auto profile = std::make_shared<eng::VolumeProfile>("Coast Look");
    // Bloom in the picture's own pixels, in a few dithered steps, so bright things glow in blocks.
    auto& bloom = profile->Add<vantrel::Bloom>();
    bloom.intensity.Override(0.6f);
    // Only what glows blooms: sunlit and lamplit surfaces reach a little past 1, the bulbs well past 2. A
    // bloom pyramid does not move with the picture by whole pixels, so halos over ordinary surfaces would
    // change the scenery from frame to frame as the camera pans.
    bloom.threshold.Override(1.5f);
    bloom.thresholdKnee.Override(0.1f);
    bloom.maxIterations.Override(1);
    bloom.ignoreRenderScale.Override(false);
    // The pyramid starts at a quarter of the picture and has one level: the glow stays a few art pixels wide
    // (its banded edge cannot follow the picture's whole-pixel pans exactly, so it is kept small). A second,
    // wider level barely showed around the bulbs and cost three more dependent draws a frame, each of which
    // the software rasterizer waits out.
    bloom.halfResolution.Override(true);
    bloom.highQualityFiltering.Override(false);
    bloom.quantization.Override(4);
    bloom.quantizationCurve.Override(2.0f);
    // No dither: its pattern would sit still on the screen while the picture pans under it.
    bloom.dither.Override(0.0f);
    // A gentle grade: a touch of contrast and warmth, cool shadows and warm highlights; the story and the
    // end boss drive the filter and the saturation.
    auto& adjustments = profile->Add<vantrel::ColorAdjustments>();
    adjustments.postExposure.Override(0.05f);
    adjustments.contrast.Override(8.0f);
    adjustments.colorFilter.Override(eng::Color::white());
    adjustments.saturation.Override(6.0f);
    auto& balance = profile->Add<vantrel::WhiteBalance>();
    balance.temperature.Override(5.0f);
    auto& toning = profile->Add<vantrel::SplitToning>();
    toning.shadows.Override(eng::Color(0.44f, 0.48f, 0.58f, 1.0f));
    toning.highlights.Override(eng::Color(0.58f, 0.54f, 0.46f, 1.0f));
    auto& tonemapping = profile->Add<vantrel::Tonemapping>();
    tonemapping.mode.Override(vantrel::TonemappingMode::None);
    volume->sharedProfile = profile;
}

}  // namespace

void BuildLighting(eng::Scene& scene, eng::Camera* camera, int shadowLevel) {
    eng::GameObject* root = scene.CreateGameObject("Lighting");
    // The sun, low in the west-south-west: shadows fall east, across the lane and the piers.
    eng::GameObject* sunObject = eng::GameObject::Create("Sun", root->transform());
    sunObject->transform()->SetEulerAngles({45.0f, 75.0f, 0.0f});
    auto* sun = sunObject->AddComponent<eng::Light>();
    sun->type = eng::LightType::Directional;
    sun->color = eng::Color(1.0f, 0.95f, 0.84f, 1.0f);
    sun->intensity = 0.95f;
    sun->shadows = eng::LightShadows::Hard;
    sun->shadowStrength = 0.75f;
    sun->shadowBias = 1.0f;
    sun->shadowNormalBias = 0.8f;
    sun->shadowNearPlane = 0.2f;
    // Harbour lamps either side of the delivery berth. They cast no shadows: a point light's shadow is six
    // renders of the busy berth, and the sun already shadows it.
    LampPost(root->transform(), "Harbour Lamp West", kDeliveryPoint + eng::Vector3(-4.0f, 0.0f, -1.0f),
             false);
    LampPost(root->transform(), "Harbour Lamp East", kDeliveryPoint + eng::Vector3(4.0f, 0.0f, -1.0f), false);
    // A light over each station's hut, shadowing from the medium level up.
    auto* lampShadows = root->AddComponent<StationLampShadows>();
    for (std::size_t i = 0; i < kStationPositions.size(); ++i) {
        const eng::Vector3 hut = kStationPositions[i] + kStationHutOffsets[i];
        lampShadows->lamps.emplace_back(StationLight(root->transform(),
                                                     std::string(kStationNames[i]) + " Station Lamp",
                                                     hut + eng::Vector3(0.0f, 3.4f, -0.9f)));
    }
    BuildPostProcessing(scene);
    // A scene without the options menu picks its level here; the game's options apply theirs themselves.
    lampShadows->camera = camera;
    if (shadowLevel >= 0 && shadowLevel <= 3 && camera) {
        if (auto* data = camera->GetComponent<vantrel::VantrelAdditionalCameraData>())
            data->renderSettings.shadowSettingsOverride =
                ShadowLevels()[static_cast<std::size_t>(shadowLevel)];
    }
    lampShadows->Apply();
}

const std::vector<std::shared_ptr<vantrel::ShadowSettings>>& ShadowLevels() {
    static const std::vector<std::shared_ptr<vantrel::ShadowSettings>> levels = MakeShadowLevels();
    return levels;
}

}  // namespace content
