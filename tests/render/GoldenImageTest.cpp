// Whole pictures of small fixed scenes through the pixel-art pipeline on a headless device, compared with
// committed PNGs under tests/render/golden/: lit shapes with vertex colours on a ground plane, a water plane
// over a painted oil grid, coins in flight (mesh particles) and foam and ripples (billboard particles).
// llvmpipe draws the same picture every run, but a small per-channel tolerance and a tiny share of differing
// pixels keep a driver update from failing the suite over rounding.
//
// SKIMMER_UPDATE_GOLDENS=1 rewrites the PNGs from what the pipeline draws now (look at them before keeping
// them). A failing comparison writes the picture it got and a difference image next to the test's temp files.

#include "engine/anim/ParticleSystem.h"
#include "engine/anim/ParticleSystemRenderer.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/gfx/GraphicsDevice.h"
#include "engine/gfx/ImageFile.h"
#include "engine/gfx/Material.h"
#include "engine/gfx/RenderTexture.h"
#include "engine/gfx/Shader.h"
#include "engine/gfx/Texture.h"
#include "engine/gfx/pipeline/RenderPipelineManager.h"
#include "engine/gfx/scene/Camera.h"
#include "engine/gfx/scene/Mesh.h"
#include "render/pipeline/volumes/ColorGrading.h"
#include "render/pipeline/volumes/Bloom.h"
#include "render/pipeline/VantrelAdditionalLightData.h"
#include "render/pipeline/ShadowSettings.h"
#include "engine/gfx/volume/VolumeProfile.h"
#include "engine/gfx/volume/Volume.h"
#include "engine/gfx/scene/Light.h"
#include "engine/gfx/scene/Renderer.h"
#include "engine/math/Mathf.h"
#include "engine/math/Random.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Physics.h"
#include "render/HeadlessPipelineTest.h"
#include "render/pipeline/PixelArtRenderPipelineAsset.h"
#include "render/pipeline/RenderTestSupport.h"
#include "render/pipeline/VantrelAdditionalCameraData.h"
#include "render/place/InstanceContainer.h"
#include "render/place/InstanceGenerator.h"
#include "render/place/InstanceRenderer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The output size of both scenes: small enough for the PNGs to stay a few kilobytes, large enough for the
// pipeline to upscale its art pixels by a whole factor.
constexpr int kWidth = 640;
constexpr int kHeight = 360;
// A channel may be off by this much before the pixel counts as different…
constexpr int kChannelTolerance = 2;
// …and at most this share of pixels may differ.
constexpr double kMaxDifferingShare = 0.001;

fs::path GoldenDir() {
    // From the source folder, not __FILE__: the build may name sources by a path relative to the build
    // folder, which does not hold from the folder ctest runs the test in.
    return fs::path(SKIMMER_SOURCE_DIR) / "tests" / "render" / "golden";
}

bool UpdatingGoldens() {
    const char* value = std::getenv("SKIMMER_UPDATE_GOLDENS");
    return value != nullptr && std::string(value) == "1";
}

// --- meshes of the test scenes (flat-shaded: every face has its own vertices) ---

struct MeshData {
    std::vector<eng::Vector3> vertices;
    std::vector<eng::Vector3> normals;
    std::vector<eng::Color> colors;
    std::vector<int> triangles;

    void Quad(const eng::Vector3& a, const eng::Vector3& b, const eng::Vector3& c, const eng::Vector3& d,
              const eng::Vector3& normal, const eng::Color& color) {
        const int first = static_cast<int>(vertices.size());
        for (const eng::Vector3& v : {a, b, c, d}) {
            vertices.push_back(v);
            normals.push_back(normal);
            colors.push_back(color);
        }
        for (int i : {0, 1, 2, 0, 2, 3}) triangles.push_back(first + i);
    }

    std::shared_ptr<eng::Mesh> Build(const std::string& name) const {
        auto mesh = std::make_shared<eng::Mesh>(name);
        mesh->SetVertices(vertices);
        mesh->SetNormals(normals);
        mesh->SetColors(colors);
        mesh->SetTriangles(triangles, 0);
        mesh->RecalculateBounds();
        return mesh;
    }
};

// A unit cube centred on the origin, wound clockwise seen from outside (the front faces).
std::shared_ptr<eng::Mesh> Cube(const eng::Color& color) {
    MeshData m;
    const float h = 0.5f;
    m.Quad({-h, -h, -h}, {-h, h, -h}, {h, h, -h}, {h, -h, -h}, {0, 0, -1}, color);  // -z
    m.Quad({h, -h, h}, {h, h, h}, {-h, h, h}, {-h, -h, h}, {0, 0, 1}, color);       // +z
    m.Quad({-h, -h, h}, {-h, h, h}, {-h, h, -h}, {-h, -h, -h}, {-1, 0, 0}, color);  // -x
    m.Quad({h, -h, -h}, {h, h, -h}, {h, h, h}, {h, -h, h}, {1, 0, 0}, color);       // +x
    m.Quad({-h, h, -h}, {-h, h, h}, {h, h, h}, {h, h, -h}, {0, 1, 0}, color);       // +y
    m.Quad({-h, -h, h}, {-h, -h, -h}, {h, -h, -h}, {h, -h, h}, {0, -1, 0}, color);  // -y
    return m.Build("Golden Cube");
}

// A flat plane in x-z facing up, size × size, centred on the origin.
std::shared_ptr<eng::Mesh> Plane(float size, const eng::Color& color) {
    MeshData m;
    const float h = size * 0.5f;
    m.Quad({-h, 0, -h}, {-h, 0, h}, {h, 0, h}, {h, 0, -h}, {0, 1, 0}, color);
    return m.Build("Golden Plane");
}

// A UV sphere of radius 0.5 with smooth normals, coloured by height from `bottom` to `top` (linear vertex
// colours, as the lit shader expects).
std::shared_ptr<eng::Mesh> GradientSphere(const eng::Color& bottom, const eng::Color& top) {
    constexpr int kRings = 12;
    constexpr int kSegments = 16;
    MeshData m;
    for (int ring = 0; ring <= kRings; ++ring) {
        const float v = static_cast<float>(ring) / kRings;
        const float theta = v * eng::Mathf::PI;
        for (int segment = 0; segment <= kSegments; ++segment) {
            const float phi = static_cast<float>(segment) / kSegments * 2.0f * eng::Mathf::PI;
            const eng::Vector3 n{std::sin(theta) * std::cos(phi), -std::cos(theta),
                                 std::sin(theta) * std::sin(phi)};
            m.vertices.push_back(n * 0.5f);
            m.normals.push_back(n);
            m.colors.push_back(eng::Color::Lerp(bottom, top, v));
        }
    }
    for (int ring = 0; ring < kRings; ++ring) {
        for (int segment = 0; segment < kSegments; ++segment) {
            const int a = ring * (kSegments + 1) + segment;
            const int b = a + kSegments + 1;
            for (int i : {a, a + 1, b + 1, a, b + 1, b}) m.triangles.push_back(i);
        }
    }
    return m.Build("Golden Sphere");
}

// --- comparison ---

struct Comparison {
    int differing = 0;
    int worstChannel = 0;
};

Comparison Compare(const eng::Image32& expected, const eng::Image32& actual, eng::Image32* diff) {
    Comparison result;
    diff->width = actual.width;
    diff->height = actual.height;
    diff->texels.assign(actual.texels.size(), eng::Color32(0, 0, 0, 255));
    for (std::size_t i = 0; i < actual.texels.size(); ++i) {
        const eng::Color32& e = expected.texels[i];
        const eng::Color32& a = actual.texels[i];
        const int worst =
            std::max({std::abs(e.r - a.r), std::abs(e.g - a.g), std::abs(e.b - a.b), std::abs(e.a - a.a)});
        result.worstChannel = std::max(result.worstChannel, worst);
        if (worst > kChannelTolerance) {
            ++result.differing;
            diff->texels[i] = eng::Color32(255, 0, 255, 255);
        } else {
            // A faint copy of the picture, so the differing pixels can be placed.
            diff->texels[i] = eng::Color32(static_cast<uint8_t>(a.r / 4), static_cast<uint8_t>(a.g / 4),
                                           static_cast<uint8_t>(a.b / 4), 255);
        }
    }
    return result;
}

class GoldenImageTest : public rendertest::HeadlessPipelineTest<kWidth, kHeight> {
protected:
    void SetUp() override {
        RenderTest::SetUp();
        ASSERT_TRUE(eng::GraphicsDevice::Available()) << "no headless GL device";
        asset = InstallPixelArtPipeline();
        fs::create_directories(SKIMMER_TEST_TMP);
    }

    // An orthographic camera at `position` looking along pitch/yaw (degrees) into a kWidth × kHeight target.
    // The camera data sizes the view from its reference resolution and pixels per unit (20 × 11.25 units).
    eng::Camera* OrthographicCamera(const eng::Vector3& position, float pitch, float yaw,
                                    const eng::Color& background) {
        eng::Camera* camera = MakeCamera(1, 1);
        camera->targetTexture =
            std::make_shared<eng::RenderTexture>(kWidth, kHeight, 0, eng::GraphicsFormat::R8G8B8A8_SRGB);
        camera->orthographic = true;
        camera->nearClipPlane = 0.1f;
        camera->farClipPlane = 100.0f;
        camera->clearFlags = eng::CameraClearFlags::SolidColor;
        camera->backgroundColor = background;
        // The camera data dollies the camera along its local z (its ortho offset), so, as in the game, the
        // camera sits in a rig that holds the pose.
        auto* rig = eng::GameObject::Create("Camera Rig");
        rig->transform()->SetPosition(position);
        rig->transform()->SetRotation(eng::Quaternion::Euler(pitch, yaw, 0.0f));
        camera->transform()->SetParent(rig->transform(), false);
        auto* data = camera->gameObject()->AddComponent<vantrel::VantrelAdditionalCameraData>();
        data->UpdateViewportData();
        return camera;
    }

    static eng::GameObject* AddRenderer(const std::string& name, std::shared_ptr<eng::Mesh> mesh,
                                        std::shared_ptr<eng::Material> material) {
        auto* go = eng::GameObject::Create(name);
        go->AddComponent<eng::MeshFilter>()->sharedMesh = std::move(mesh);
        go->AddComponent<eng::MeshRenderer>()->SetSharedMaterial(std::move(material));
        return go;
    }

    static std::shared_ptr<eng::Material> MaterialOf(const char* shaderName, const eng::Color& tint) {
        auto shader = eng::Shader::Find(shaderName);
        EXPECT_NE(shader, nullptr) << shaderName;
        auto material = std::make_shared<eng::Material>(shader);
        material->SetColor("_Tint", tint);
        return material;
    }

    // A stopped world-space particle system drawn in `mode` with `material`; its particles are placed by
    // hand.
    static eng::ParticleSystem* HandPlacedSystem(const char* name, eng::ParticleSystemRenderMode mode,
                                                 std::shared_ptr<eng::Material> material) {
        auto* go = eng::GameObject::Create(name);
        auto* system = go->AddComponent<eng::ParticleSystem>();
        system->main.playOnAwake = false;
        system->main.simulationSpace = eng::ParticleSystemSimulationSpace::World;
        system->emission.enabled = false;
        auto* renderer = go->AddComponent<eng::ParticleSystemRenderer>();
        renderer->renderMode = mode;
        renderer->SetSharedMaterial(std::move(material));
        return system;
    }
    // A white particle of a one-second life at `age` (0..1).
    static eng::Particle HandPlaced(const eng::Vector3& at, float size, float age,
                                    const eng::Vector3& euler) {
        eng::Particle p;
        p.position = at;
        p.startSize = size;
        p.startLifetime = 1.0f;
        p.remainingLifetime = 1.0f - age;
        p.rotation3D = euler;
        p.startColor = eng::Color32(255, 255, 255, 255);
        return p;
    }

    // Renders two frames (the second one with every lazily made resource in place) and checks the picture
    // against golden/<name>.png, or rewrites the PNG when updating.
    void ExpectMatchesGolden(eng::Camera& camera, const std::string& name) {
        eng::RenderPipelineManager::RenderFrame();
        eng::RenderPipelineManager::RenderFrame();
        ASSERT_TRUE(errors.empty()) << errors.front();
        eng::Image32 actual{kWidth, kHeight, {}};
        ASSERT_TRUE(camera.targetTexture->ReadPixels(actual.texels));
        ASSERT_EQ(actual.texels.size(), static_cast<std::size_t>(kWidth * kHeight));

        const fs::path golden = GoldenDir() / (name + ".png");
        std::string error;
        if (UpdatingGoldens()) {
            fs::create_directories(golden.parent_path());
            ASSERT_TRUE(eng::WritePng(golden, actual, &error)) << error;
            GTEST_SKIP() << "rewrote " << golden.string();
        }
        eng::Image32 expected;
        ASSERT_TRUE(eng::ReadPng(golden, expected, &error))
            << error << " (run with SKIMMER_UPDATE_GOLDENS=1 to write it)";
        ASSERT_EQ(expected.width, kWidth);
        ASSERT_EQ(expected.height, kHeight);

        eng::Image32 diff;
        const Comparison c = Compare(expected, actual, &diff);
        const double share = static_cast<double>(c.differing) / static_cast<double>(actual.texels.size());
        if (share > kMaxDifferingShare) {
            const fs::path outDir = fs::path(SKIMMER_TEST_TMP);
            eng::WritePng(outDir / (name + "-actual.png"), actual, &error);
            eng::WritePng(outDir / (name + "-diff.png"), diff, &error);
            ADD_FAILURE() << name << ": " << c.differing << " pixels differ by more than "
                          << kChannelTolerance << " (worst " << c.worstChannel << "); see "
                          << (outDir / (name + "-actual.png")).string() << " and "
                          << (outDir / (name + "-diff.png")).string();
        }
    }

    // A lit ground plane with a turned box and a sphere with vertex colours on it.
    void AddLitShapes() {
        AddRenderer("Ground", Plane(12.0f, eng::Color(1, 1, 1, 1)),
                    MaterialOf("Vantrel/Lit", eng::Color(0.35f, 0.55f, 0.3f, 1.0f)));
        eng::GameObject* box = AddRenderer("Box", Cube(eng::Color(1, 1, 1, 1)),
                                           MaterialOf("Vantrel/Lit", eng::Color(0.85f, 0.45f, 0.2f, 1.0f)));
        box->transform()->SetPosition({-1.0f, 0.75f, 0.5f});
        box->transform()->SetRotation(eng::Quaternion::Euler(0.0f, 30.0f, 0.0f));
        box->transform()->SetLocalScale({1.5f, 1.5f, 1.5f});
        eng::GameObject* sphere = AddRenderer(
            "Sphere", GradientSphere(eng::Color(0.1f, 0.2f, 0.9f, 1.0f), eng::Color(0.95f, 0.9f, 0.2f, 1.0f)),
            MaterialOf("Vantrel/Lit", eng::Color(1, 1, 1, 1)));
        sphere->transform()->SetPosition({1.2f, 0.8f, -0.6f});
        sphere->transform()->SetLocalScale({1.6f, 1.6f, 1.6f});
    }

    std::shared_ptr<vantrel::PixelArtRenderPipelineAsset> asset;
};

// A box, a sphere with vertex colours and a ground plane, lit by the shader's own sun (no light in the
// scene).
TEST_F(GoldenImageTest, LitShapesOnAGroundPlane) {
    eng::Camera* camera =
        OrthographicCamera({-7.0f, 8.0f, -7.0f}, 35.0f, 45.0f, eng::Color(0.55f, 0.7f, 0.85f, 1.0f));
    AddLitShapes();
    ExpectMatchesGolden(*camera, "lit-shapes");
}

// The same kind of shapes under a low sun with cascaded shadows, a point lamp and a spot lamp with shadows,
// a glowing box that blooms, and a global volume with bloom and a grade: the lit, shadowed, bloomed picture.
TEST_F(GoldenImageTest, ShapesUnderTheSunWithLampsBloomAndAGrade) {
    eng::Camera* camera =
        OrthographicCamera({-7.0f, 8.0f, -7.0f}, 35.0f, 45.0f, eng::Color(0.55f, 0.7f, 0.85f, 1.0f));
    asset->renderSettings.defaultShadowSettings->maxDistance = 40.0f;
    asset->renderSettings.defaultShadowSettings->directional.atlasSize =
        vantrel::ShadowSettings::TextureSize::_1024;
    asset->renderSettings.defaultShadowSettings->directional.cascadeCount = 2;
    asset->renderSettings.defaultShadowSettings->directional.sharpness = 2.0f;
    asset->renderSettings.defaultShadowSettings->other.atlasSize = vantrel::ShadowSettings::TextureSize::_512;
    asset->renderSettings.colorLUTResolution = vantrel::ColorLUTResolution::_32;
    AddLitShapes();
    auto glowMaterial = MaterialOf("Vantrel/Lit", eng::Color(1, 1, 1, 1));
    glowMaterial->EnableKeyword("_EMISSION");
    glowMaterial->SetColor("_EmissionColor", eng::Color(1.4f, 1.1f, 0.6f, 1.0f));
    eng::GameObject* glow = AddRenderer("Glow", Cube(eng::Color(1, 1, 1, 1)), glowMaterial);
    glow->transform()->SetPosition({2.5f, 0.4f, 2.5f});
    glow->transform()->SetLocalScale({0.6f, 0.6f, 0.6f});
    glow->GetComponent<eng::MeshRenderer>()->shadowCastingMode = eng::ShadowCastingMode::Off;

    auto light = [](const char* name, eng::LightType type, const eng::Vector3& at,
                    const eng::Vector3& euler) {
        auto* go = eng::GameObject::Create(name);
        go->transform()->SetPosition(at);
        go->transform()->SetEulerAngles(euler);
        auto* l = go->AddComponent<eng::Light>();
        l->type = type;
        l->shadows = eng::LightShadows::Hard;
        return l;
    };
    eng::Light* sun = light("Sun", eng::LightType::Directional, {0, 10, 0}, {40.0f, 120.0f, 0.0f});
    sun->color = eng::Color(1.0f, 0.95f, 0.85f, 1.0f);
    sun->shadowStrength = 0.8f;
    sun->shadowBias = 1.0f;
    sun->shadowNormalBias = 0.8f;
    eng::Light* lamp = light("Lamp", eng::LightType::Point, {-3.0f, 2.5f, -2.0f}, {0, 0, 0});
    lamp->color = eng::Color(1.0f, 0.6f, 0.3f, 1.0f);
    lamp->intensity = 1.5f;
    lamp->range = 6.0f;
    lamp->shadowBias = 1.5f;
    auto* data = lamp->gameObject()->AddComponent<vantrel::VantrelAdditionalLightData>();
    data->quantization = 4;
    data->fixedQuantization = true;
    eng::Light* spot = light("Spot", eng::LightType::Spot, {1.2f, 4.0f, -0.6f}, {90.0f, 0.0f, 0.0f});
    spot->color = eng::Color(0.5f, 0.7f, 1.0f, 1.0f);
    spot->range = 8.0f;
    spot->spotAngle = 50.0f;
    spot->innerSpotAngle = 30.0f;
    spot->shadowBias = 1.5f;

    auto* volumeObject = eng::GameObject::Create("Look");
    auto* volume = volumeObject->AddComponent<eng::Volume>();
    auto profile = std::make_shared<eng::VolumeProfile>("Golden Look");
    auto& bloom = profile->Add<vantrel::Bloom>();
    bloom.intensity.Override(0.6f);
    bloom.threshold.Override(1.0f);
    bloom.maxIterations.Override(3);
    bloom.ignoreRenderScale.Override(false);
    bloom.quantization.Override(8);
    auto& adjustments = profile->Add<vantrel::ColorAdjustments>();
    adjustments.contrast.Override(10.0f);
    adjustments.saturation.Override(10.0f);
    profile->Add<vantrel::WhiteBalance>().temperature.Override(10.0f);
    profile->Add<vantrel::Tonemapping>().mode.Override(vantrel::TonemappingMode::Neutral);
    volume->sharedProfile = profile;
    ExpectMatchesGolden(*camera, "lit-shadowed-bloomed");
}

// The lamp's mask word against the renderer's layers: with masking off every light reaches every layer (the
// point light's unmasked word 0x80000001 names no layer of this renderer, and still lights it); with masking
// on, only a light sharing a layer with the renderer does.
TEST_F(GoldenImageTest, MaskWordsDecideWhichLayersALampLightsOnlyWhileMaskingIsOn) {
    eng::Camera* camera = OrthographicCamera({0.0f, 10.0f, 0.0f}, 90.0f, 0.0f, eng::Color(0, 0, 0, 1));
    eng::GameObject* ground = AddRenderer("Ground", Plane(30.0f, eng::Color(1, 1, 1, 1)),
                                          MaterialOf("Vantrel/Lit", eng::Color(0.5f, 0.5f, 0.5f, 1.0f)));
    ground->GetComponent<eng::MeshRenderer>()->renderingLayerMask = 4u;
    auto* lampObject = eng::GameObject::Create("Lamp");
    lampObject->transform()->SetPosition({0.0f, 1.5f, 0.0f});
    auto* lamp = lampObject->AddComponent<eng::Light>();
    lamp->type = eng::LightType::Point;
    lamp->color = eng::Color(1.0f, 0.2f, 0.2f, 1.0f);
    lamp->intensity = 2.0f;
    lamp->range = 6.0f;
    auto* data = camera->GetComponent<vantrel::VantrelAdditionalCameraData>();
    struct Case {
        const char* name;
        bool maskLights;
        uint32_t lampLayers;
        bool lit;
    };
    for (const Case c : {Case{"masking off", false, 1u, true}, Case{"masked, other layer", true, 1u, false},
                         Case{"masked, shared layer", true, 4u | 1u, true}}) {
        data->renderSettings.maskLights = c.maskLights;
        lamp->renderingLayerMask = c.lampLayers;
        eng::RenderPipelineManager::RenderFrame();
        std::vector<eng::Color32> texels;
        ASSERT_TRUE(camera->targetTexture->ReadPixels(texels));
        const eng::Color32 centre = texels[static_cast<std::size_t>(kHeight / 2 * kWidth + kWidth / 2)];
        // The lamp adds red: lit, red clearly exceeds green.
        EXPECT_EQ(centre.r > centre.g + 40, c.lit) << c.name << ": " << int(centre.r) << "," << int(centre.g);
    }
    EXPECT_TRUE(errors.empty());
}

// A water plane over a 16 × 16 oil grid: two areas (clean and half-dirty) and a painted oil blob, read
// through the grid's globals as the oil-grid manager publishes them (cells stored turned by a half turn).
TEST_F(GoldenImageTest, WaterWithAPaintedOilGrid) {
    eng::Camera* camera =
        OrthographicCamera({0.0f, 12.0f, -9.0f}, 50.0f, 0.0f, eng::Color(0.1f, 0.1f, 0.1f, 1.0f));
    constexpr int kCells = 16;
    constexpr float kGridSize = 16.0f;
    auto grid = std::make_shared<eng::Texture2D>(kCells, kCells, eng::GraphicsFormat::R8G8B8A8_UNorm);
    for (int cz = 0; cz < kCells; ++cz) {
        for (int cx = 0; cx < kCells; ++cx) {
            const int area = cx < kCells / 2 ? 0 : 1;
            const float dx = static_cast<float>(cx) - 9.5f;
            const float dz = static_cast<float>(cz) - 7.0f;
            const bool oily = dx * dx + dz * dz * 2.0f < 16.0f || (cx == 2 && cz >= 10 && cz <= 12);
            grid->SetPixel32(kCells - 1 - cx, kCells - 1 - cz,
                             eng::Color32(oily ? 255 : 0, static_cast<uint8_t>(area + 1), 0, 255));
        }
    }
    grid->Apply();
    eng::Shader::SetGlobalTexture(eng::Shader::PropertyToID("_WorldGridRenderTexture"), grid);
    eng::Shader::SetGlobalVector(eng::Shader::PropertyToID("_WorldGridRenderTextureTexelSize"),
                                 {1.0f / kCells, 1.0f / kCells, kCells, kCells});
    eng::Shader::SetGlobalVector(eng::Shader::PropertyToID("_WorldGridRect"),
                                 {-kGridSize / 2, -kGridSize / 2, kGridSize, kGridSize});
    eng::Shader::SetGlobalInt(eng::Shader::PropertyToID("_WorldGridRenderOil"), 1);
    // Per area: dirtiness, opaqueness, temperature.
    const std::vector<eng::Vector4> areas{{0.0f, 0.0f, 0.5f, 0.0f}, {0.5f, 0.0f, 0.9f, 0.0f}};
    eng::Shader::SetGlobalVectorArray(eng::Shader::PropertyToID("_WorldGridAreaWaterSettings"), areas);
    eng::Shader::SetGlobalFloat(eng::Shader::PropertyToID("_CleanWaterEffectAreaIndex"), -1.0f);
    eng::Shader::SetGlobalVector(eng::Shader::PropertyToID("_Time"), {0.05f, 1.0f, 2.0f, 3.0f});

    auto water = std::make_shared<eng::Material>(eng::Shader::Find("Vantrel/Water"));
    ASSERT_NE(water->shader(), nullptr);
    AddRenderer("Water", Plane(kGridSize, eng::Color(1, 1, 1, 1)), water);
    ExpectMatchesGolden(*camera, "oil-water");
}

// Coins in flight: mesh particles along an arc over a ground plane, each turned a step further in its spin,
// placed by hand so the picture does not depend on the simulation.
TEST_F(GoldenImageTest, CoinsInFlight) {
    eng::Camera* camera =
        OrthographicCamera({0.0f, 10.0f, -12.0f}, 35.0f, 0.0f, eng::Color(0.2f, 0.45f, 0.65f, 1.0f));
    AddRenderer("Ground", Plane(30.0f, eng::Color(1, 1, 1, 1)),
                MaterialOf("Vantrel/Lit", eng::Color(0.25f, 0.45f, 0.6f, 1.0f)));
    // Coins: flat gold boxes along an arc, each turned a step further.
    MeshData coin;
    {
        const eng::Color gold(0.9f, 0.62f, 0.12f, 1.0f);
        const float h = 0.5f, t = 0.12f;
        coin.Quad({-h, t, -h}, {-h, t, h}, {h, t, h}, {h, t, -h}, {0, 1, 0}, gold);
        coin.Quad({-h, -t, h}, {-h, -t, -h}, {h, -t, -h}, {h, -t, h}, {0, -1, 0}, gold * 0.7f);
        coin.Quad({-h, -t, -h}, {-h, t, -h}, {h, t, -h}, {h, -t, -h}, {0, 0, -1}, gold * 0.8f);
        coin.Quad({h, -t, h}, {h, t, h}, {-h, t, h}, {-h, -t, h}, {0, 0, 1}, gold * 0.8f);
        coin.Quad({-h, -t, h}, {-h, t, h}, {-h, t, -h}, {-h, -t, -h}, {-1, 0, 0}, gold * 0.75f);
        coin.Quad({h, -t, -h}, {h, t, -h}, {h, t, h}, {h, -t, h}, {1, 0, 0}, gold * 0.75f);
    }
    eng::ParticleSystem* coins = HandPlacedSystem("Coins", eng::ParticleSystemRenderMode::Mesh,
                                                  MaterialOf("Vantrel/Lit", eng::Color(1, 1, 1, 1)));
    coins->gameObject()->GetComponent<eng::ParticleSystemRenderer>()->mesh = coin.Build("Golden Coin");
    std::vector<eng::Particle> flight;
    for (int i = 0; i < 6; ++i) {
        const float u = static_cast<float>(i) / 5.0f;
        flight.push_back(HandPlaced({-5.0f + 10.0f * u, 1.0f + 4.0f * u * (1.0f - u) * 2.0f, 0.0f}, 0.9f, u,
                                    {90.0f, 45.0f * static_cast<float>(i), 0.0f}));
    }
    coins->SetParticles(flight);

    ExpectMatchesGolden(*camera, "coins-in-flight");
}

// Foam and ripples: camera-facing discs that shrink and dither out with age, and rings lying flat on the
// ground, growing; every kind of billboard the particle pass draws.
TEST_F(GoldenImageTest, FoamAndRipples) {
    eng::Camera* camera =
        OrthographicCamera({0.0f, 10.0f, -12.0f}, 35.0f, 0.0f, eng::Color(0.2f, 0.45f, 0.65f, 1.0f));
    AddRenderer("Ground", Plane(30.0f, eng::Color(1, 1, 1, 1)),
                MaterialOf("Vantrel/Lit", eng::Color(0.25f, 0.45f, 0.6f, 1.0f)));
    // Foam: camera-facing discs that fade (dither out) and shrink with age.
    auto foamMaterial = MaterialOf("Vantrel/Particle", eng::Color(1, 1, 1, 1));
    foamMaterial->SetInt("_Shape", 0);
    eng::ParticleSystem* foam =
        HandPlacedSystem("Foam", eng::ParticleSystemRenderMode::Billboard, foamMaterial);
    foam->sizeOverLifetime = {true, 1.0f, 0.4f};
    foam->colorOverLifetime = {true, eng::Color(1, 1, 1, 1), eng::Color(1, 1, 1, 0)};
    std::vector<eng::Particle> blobs;
    for (int i = 0; i < 5; ++i)
        blobs.push_back(HandPlaced({-4.0f + 2.0f * static_cast<float>(i), 0.5f, -3.0f}, 1.4f,
                                   0.2f * static_cast<float>(i), eng::Vector3::zero()));
    foam->SetParticles(blobs);

    // Ripples: rings flat on the ground, growing.
    auto ringMaterial = MaterialOf("Vantrel/Particle", eng::Color(0.85f, 0.95f, 1.0f, 1.0f));
    ringMaterial->SetInt("_Shape", 1);
    ringMaterial->SetFloat("_RingWidth", 0.2f);
    eng::ParticleSystem* ripples =
        HandPlacedSystem("Ripples", eng::ParticleSystemRenderMode::HorizontalBillboard, ringMaterial);
    ripples->sizeOverLifetime = {true, 0.8f, 2.0f};
    ripples->SetParticles(std::vector<eng::Particle>{HandPlaced({-3.0f, 0.02f, 3.0f}, 2.0f, 0.1f, {}),
                                                     HandPlaced({3.0f, 0.02f, 3.5f}, 1.6f, 0.5f, {})});
    ExpectMatchesGolden(*camera, "foam-and-ripples");
}

// A dressed patch of coast: grass tufts and rocks scattered by two generators from fixed seeds on a ground
// collider, streamed by the instance renderer and drawn with one indirect draw per template and pass.
TEST_F(GoldenImageTest, DressedPatchOfCoast) {
    using namespace vantrel::zizar;
    eng::Physics::ResetForTests();
    eng::Camera* camera =
        OrthographicCamera({-6.0f, 9.0f, -6.0f}, 45.0f, 45.0f, eng::Color(0.55f, 0.7f, 0.85f, 1.0f));
    eng::Shader::SetGlobalVector(eng::Shader::PropertyToID("_Time"), {0.05f, 1.0f, 2.0f, 3.0f});
    eng::GameObject* ground = AddRenderer("Ground", Plane(12.0f, eng::Color(1, 1, 1, 1)),
                                          MaterialOf("Vantrel/Lit", eng::Color(0.75f, 0.65f, 0.4f, 1.0f)));
    ground->AddComponent<eng::BoxCollider>()->size = {12.0f, 0.01f, 12.0f};
    eng::Physics::SyncTransforms();
    // A fixed, well-mixed texel pattern in place of the shipped blue noise.
    auto noise = std::make_shared<eng::Texture2D>(32, 32, eng::GraphicsFormat::R8G8B8A8_UNorm);
    for (int i = 0; i < 32 * 32; ++i) {
        const auto v = static_cast<uint8_t>(eng::StatelessRandom::Hash(5, static_cast<uint32_t>(i)) >> 24);
        noise->GetPixelData32()[static_cast<std::size_t>(i)] = eng::Color32(v, v, 0, 255);
    }
    DaruzOvodoz::SetLoader([noise](std::string_view) { return noise; });

    MeshData blades;
    for (int b = 0; b < 3; ++b) {
        const float a = 1.047f * static_cast<float>(b);
        const eng::Vector3 side{std::cos(a) * 0.12f, 0, std::sin(a) * 0.12f};
        const int first = static_cast<int>(blades.vertices.size());
        for (const eng::Vector3& v : {-side, eng::Vector3(0, 0.5f, 0), side}) {
            blades.vertices.push_back(v);
            blades.normals.push_back({0, 1, 0});
        }
        blades.colors.insert(blades.colors.end(),
                             {eng::Color(0.1f, 0.3f, 0.05f, 0), eng::Color(0.4f, 0.75f, 0.2f, 1),
                              eng::Color(0.1f, 0.3f, 0.05f, 0)});
        for (int i : {0, 1, 2}) blades.triangles.push_back(first + i);
    }
    auto grass = std::make_shared<InstancePrefab>();
    grass->mesh = blades.Build("Golden Tuft");
    grass->material = std::make_shared<eng::Material>(eng::Shader::Find("Vantrel/Zizar Grass"));
    auto rock = std::make_shared<InstancePrefab>();
    rock->mesh = Cube(eng::Color(0.55f, 0.55f, 0.5f, 1));
    rock->material = std::make_shared<eng::Material>(eng::Shader::Find("Vantrel/Zizar Foliage"));
    rock->baseScale = {0.4f, 0.3f, 0.4f};

    auto* root = eng::GameObject::Create("grass");
    root->SetActive(false);
    auto* container = root->AddComponent<InstanceContainer>();
    auto* renderer = root->AddComponent<InstanceRenderer>();
    renderer->center = root->transform();
    root->SetActive(true);
    auto addGenerator = [](const char* name, std::shared_ptr<InstancePrefab> prefab, float grid,
                           int threshold, int seed) {
        auto profile = std::make_shared<InstanceGeneratorProfile>();
        profile->gridSize = grid;
        profile->blueNoiseThreshold = threshold;
        profile->rotateAndScale.yRotationVariance = 360.0f;
        profile->rotateAndScale.yScaleVariance = 0.4f;
        auto* go = eng::GameObject::Create(name);
        go->transform()->SetPosition({0, 1, 0});
        go->SetActive(false);
        auto* g = go->AddComponent<InstanceGenerator>();
        g->_size = {10, 3, 10};
        g->prefab = std::move(prefab);
        g->profile = std::move(profile);
        g->seed = seed;
        go->SetActive(true);
        return g;
    };
    auto* tufts = addGenerator("Grass", grass, 0.25f, 40, 11);
    auto* rocks = addGenerator("Rocks", rock, 1.0f, 20, 12);
    ASSERT_GT(tufts->worldSamples.size(), 100u);
    ASSERT_GT(rocks->worldSamples.size(), 3u);
    container->BuildChunks();
    renderer->Update();
    ASSERT_TRUE(renderer->_isSetup);
    ExpectMatchesGolden(*camera, "dressed-coast");
    DaruzOvodoz::SetLoader(nullptr);
    eng::Physics::ResetForTests();
}

}  // namespace
