/*
 * Builds the sound, weather and harbour dressing of the coast scene. BuildAmbience is the entry
 * point: it calls the other builders in turn, wires their components together by pointer and
 * returns the main objects. MusicCatalogue supplies the tracks for the music player, and
 * WeatherOfArea supplies the strengths that BuildVolumes places along the coast. The rain and snow
 * systems and their sound loops start without output and are handed to WeatherSystem.
 */
#include "content/AmbienceWorld.h"

#include "content/CoastWorld.h"
#include "content/GameAudio.h"
#include "content/GeneratedMusic.h"
#include "content/GeneratedSounds.h"
#include "content/Palette.h"
#include "content/ProceduralMeshes.h"
#include "content/WorldBuilder.h"
#include "content/WorldLayout.h"
#include "engine/anim/Animator.h"
#include "engine/anim/ParticleSystem.h"
#include "engine/anim/ParticleSystemRenderer.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/gfx/Material.h"
#include "engine/gfx/Shader.h"
#include "engine/gfx/scene/Camera.h"
#include "engine/gfx/scene/Renderer.h"
#include "engine/gfx/volume/Volume.h"
#include "gameplay/LevelManager.h"
#include "render/pipeline/VantrelAdditionalCameraData.h"
#include "render/pipeline/volumes/WeatherVolumeComponent.h"
#include "render/pipeline/volumes/Wind.h"
#include "shell/DelayAnimation.h"
#include "shell/Glow.h"
#include "shell/MusicManager.h"
#include "shell/MusicSettings.h"
#include "shell/OcclusionFader.h"
#include "shell/SoundManager.h"
#include "shell/WeatherSystem.h"

#include <array>
#include <string>

namespace content {
namespace {

using namespace layout;

constexpr float kMusicVolume = 0.8f;
constexpr float kBirdVolume = 0.35f;
// Where the footbridge crosses the harbour lane, and how high its deck runs.
constexpr float kBridgeZ = 8.0f;
constexpr float kBridgeDeckY = 3.5f;  // the middle of the deck's side boards
constexpr float kBridgeSpan = 19.0f;

// Makes a new settings object on each call; sharing happens one level up, in MusicCatalogue. The
// name is copied into a string because a view does not own its text.
std::shared_ptr<MusicSettings> Track(std::string_view name, bool loop) {
    auto settings = std::make_shared<MusicSettings>();
    settings->Clip = GeneratedMusic::Get(name);
    settings->Volume = kMusicVolume;
    settings->Loop = loop;
    settings->name = std::string(name);
    return settings;
}

using world::MeshObject;

// The loop plays from the start at the given volume. The weather loops pass 0, so they run unheard
// until their volume is raised, with no start in mid-scene to handle.
eng::AudioSource* LoopSource(eng::GameObject* go, std::shared_ptr<eng::AudioClip> clip, float volume) {
    auto* source = go->AddComponent<eng::AudioSource>();
    source->clip = std::move(clip);
    source->loop = true;
    source->playOnAwake = true;
    source->SetVolume(volume);
    source->outputAudioMixerGroup = GameMixer()->FindGroup("SFX");
    return source;
}

eng::GameObject* BuildMusic(eng::Scene& scene) {
    eng::GameObject* go = scene.CreateGameObject("MusicManager");
    auto* source = go->AddComponent<eng::AudioSource>();
    // No clip is set here, so there is nothing to play on awake. The source is handed to
    // MusicManager below, together with the mixer and the catalogue.
    source->playOnAwake = false;
    source->outputAudioMixerGroup = GameMixer()->FindGroup("Music");
    auto* music = go->AddComponent<MusicManager>();
    music->audioSource = source;
    music->MusicMixer = GameMixer();
    music->SoundsStaticData = MusicCatalogue();
    return go;
}

// Each call makes its own material, so one system's tint can change without touching the others.
std::shared_ptr<eng::Material> ParticleMaterial(const char* name, const eng::Color& tint) {
    auto material = std::make_shared<eng::Material>(eng::Shader::Find("Vantrel/Unlit"));
    material->name = name;
    material->SetColor("_Tint", tint);
    return material;
}

// One falling particle system, emitting downwards out of the weather's box. At full strength the box asks
// for more particles than a CPU system should carry, so each has a cap.
eng::ParticleSystem* Precipitation(eng::Transform* parent, const char* name, float speed, float size,
                                   float lifetime, int maxParticles, const eng::Color& color) {
    eng::GameObject* go = eng::GameObject::Create(name, parent);
    // The box's +Z (its emission direction) points down; its X and Y span the ground.
    go->transform()->SetLocalEulerAngles({90.0f, 0.0f, 0.0f});
    auto* system = go->AddComponent<eng::ParticleSystem>();
    system->main.looping = true;
    system->main.playOnAwake = true;
    // Lifetimes spread over +-20 % so that, once the cap is reached, births and deaths stay even.
    system->main.startLifetime = eng::MinMaxFloat(lifetime * 0.8f, lifetime * 1.2f);
    // Spreads the speed by 15 % either way: rain at 18 falls at 15.3 to 20.7, which keeps the
    // drops from moving as one sheet.
    system->main.startSpeed = eng::MinMaxFloat(speed * 0.85f, speed * 1.15f);
    system->main.startSize = eng::MinMaxFloat(size * 0.7f, size * 1.3f);
    system->main.startColor = eng::MinMaxColor(color);
    // Particles already in the air stay where they are when the emitter moves, instead of being
    // carried along with it.
    system->main.simulationSpace = eng::ParticleSystemSimulationSpace::World;
    // The cap also limits the density that can be kept up: 6000 drops living 1.3 seconds on
    // average allow about 4600 births a second.
    system->main.maxParticles = maxParticles;
    // Looping systems with a rate of 0 emit nothing, so the sky stays clear until a rate is set.
    system->emission.rateOverTime = 0.0f;
    system->shape.shapeType = eng::ParticleSystem::ShapeType::Box;
    system->velocityOverLifetime.enabled = true;
    // World axes matter because the emitter is tilted by 90 degrees: a sideways drift given in
    // local axes would be turned with it.
    system->velocityOverLifetime.space = eng::ParticleSystemSimulationSpace::World;
    system->useAutoRandomSeed = false;
    // A fixed seed taken from the name repeats the same pattern for a system while giving rain and
    // the two snow layers different ones. std::hash may differ between standard libraries, so the
    // pattern is not portable.
    system->randomSeed = static_cast<std::uint32_t>(std::hash<std::string>{}(name));
    auto* renderer = go->AddComponent<eng::ParticleSystemRenderer>();
    renderer->SetSharedMaterial(ParticleMaterial(name, color));
    renderer->shadowCastingMode = eng::ShadowCastingMode::Off;
    return system;
}

// Both boat and camera are dereferenced, so neither may be null.
eng::GameObject* BuildWeather(eng::Scene& scene, eng::GameObject* boat, eng::GameObject* camera) {
    eng::GameObject* go = scene.CreateGameObject("Weather");
    auto* weather = go->AddComponent<WeatherSystem>();
    weather->targetCenter = boat->transform();
    weather->targetCamera = camera->GetComponent<eng::Camera>();
    // Start speed times lifetime sets how far particles fall: about 18 * 1.3 = 23.4 units for
    // rain, 2.2 * 9 = 19.8 for small flakes and 1.6 * 12 = 19.2 for big ones. Change the two
    // together to keep the fall height.
    weather->rain = Precipitation(go->transform(), "Rain", 18.0f, 0.12f, 1.3f, 6000,
                                  eng::Color(0.72f, 0.82f, 0.95f, 1.0f));
    weather->snowSmall = Precipitation(go->transform(), "SnowSmall", 2.2f, 0.12f, 9.0f, 6000, Palette::kSnow);
    weather->snowBig = Precipitation(go->transform(), "SnowBig", 1.6f, 0.25f, 12.0f, 3000, Palette::kWhite);
    weather->rainSound = LoopSource(go, GeneratedSounds::RainLoop(), 0.0f);
    weather->windSound = LoopSource(go, GeneratedSounds::WindLoop(), 0.0f);
    weather->rainSoundBaseVolume = 0.6f;
    weather->windSoundBaseVolume = 0.5f;
    return go;
}

// The wind over the whole coast, and one weather volume per area that has weather.
void BuildVolumes(eng::Scene& scene) {
    eng::GameObject* global = scene.CreateGameObject("Global Volume");
    auto* wind = global->AddComponent<eng::Volume>();
    // A global volume has no box, so the wind needs no position.
    wind->isGlobal = true;
    auto windProfile = std::make_shared<eng::VolumeProfile>("Coast Wind");
    auto& w = windProfile->Add<vantrel::Wind>();
    w.directionAngle.Override(70.0f);
    w.magnitude.Override(1.5f);
    wind->sharedProfile = windProfile;

    for (int area = 0; area < kAreaCount; ++area) {
        const AreaWeather weather = WeatherOfArea(area);
        // Areas 0 and 1 have neither rain nor snow and get no volume. Names count from 1, so the
        // first object made is "Weather Volume3".
        if (weather.rain <= 0.0f && weather.snow <= 0.0f) continue;
        eng::GameObject* go = scene.CreateGameObject("Weather Volume" + std::to_string(area + 1));
        go->transform()->SetPosition(AreaCentre(area));
        auto* volume = go->AddComponent<eng::Volume>();
        volume->isGlobal = false;
        volume->blendDistance = 6.0f;
        volume->priority = 1.0f;
        // The two 6.0f terms stand for blendDistance, one for each end, so that the box and its
        // fades together span kAreaDepth + 0.1. A change to blendDistance needs the same change
        // here, or the weather will reach too far or stop short of the area's edge.
        volume->AddBox(eng::Vector3::zero(), {kGridWidth + 40.0f, 60.0f, kAreaDepth - 2.0f * 6.0f + 0.1f});
        auto profile = std::make_shared<eng::VolumeProfile>("Weather" + std::to_string(area + 1));
        auto& component = profile->Add<vantrel::WeatherVolumeComponent>();
        component.rain.Override(weather.rain);
        component.snow.Override(weather.snow);
        volume->sharedProfile = profile;
    }
}

// A footbridge over the harbour lane, high enough for the boat: it hides the boat from the following
// camera just after the boat has passed under it, so it fades out then.
eng::GameObject* BuildBridge(eng::Scene& scene, eng::GameObject*& lamp) {
    eng::GameObject* bridge = scene.CreateGameObject("Footbridge");
    bridge->transform()->SetPosition({0.0f, 0.0f, kBridgeZ});
    auto material = WorldMaterial();
    // Gathers the renderers that will fade together, so each new part of the bridge has to be
    // added here as well.
    std::vector<eng::Ref<eng::MeshRenderer>> renderers;
    eng::GameObject* deck =
        MeshObject(bridge->transform(), "Deck", {0.0f, kBridgeDeckY, kBridgeZ},
                   ProceduralMeshes::Box({kBridgeSpan, 1.0f, 1.6f}, Palette::kWoodLight), material);
    renderers.emplace_back(deck->GetComponent<eng::MeshRenderer>());
    for (int side = 0; side < 2; ++side) {
        // Sets the piers 0.4 in from the deck's ends, at x = -9.1 and 9.1 for a span of 19.
        const float x = side == 0 ? -kBridgeSpan * 0.5f + 0.4f : kBridgeSpan * 0.5f - 0.4f;
        // The pier height of 3.5 - 0.5 = 3.0 ends at the underside of the deck, which is 1 thick
        // and centred on kBridgeDeckY.
        eng::GameObject* pier = MeshObject(
            bridge->transform(), side == 0 ? "West Pier" : "East Pier", {x, 0.0f, kBridgeZ},
            ProceduralMeshes::Cylinder(0.45f, kBridgeDeckY - 0.5f, 8, Palette::kConcrete), material);
        renderers.emplace_back(pier->GetComponent<eng::MeshRenderer>());
    }
    eng::GameObject* rail =
        MeshObject(bridge->transform(), "Railing", {0.0f, kBridgeDeckY + 0.85f, kBridgeZ - 0.7f},
                   ProceduralMeshes::Box({kBridgeSpan, 0.12f, 0.12f}, Palette::kWoodDark), material);
    renderers.emplace_back(rail->GetComponent<eng::MeshRenderer>());
    // Assigned once the deck, both piers and the railing are in the list. The lamp is made
    // afterwards and is not part of it, so the fader is not given its renderer.
    bridge->AddComponent<OcclusionFader>()->renderersToFade = renderers;

    // A warning lamp over the middle of the lane.
    // Its housing is dark, so the light is the emission.
    lamp = MeshObject(bridge->transform(), "Lamp", {0.0f, kBridgeDeckY + 0.75f, kBridgeZ + 0.3f},
                      ProceduralMeshes::Box({0.5f, 0.5f, 0.5f}, Palette::kRubber), material);
    auto* glow = lamp->AddComponent<Glow>();
    glow->startColor = eng::Color(0.9f, 0.15f, 0.05f, 1.0f);
    glow->endColor = eng::Color(1.0f, 0.7f, 0.1f, 1.0f);
    glow->lerpDuration = 1.2f;
    return bridge;
}

// Little wind turbines on the harbour shore behind the sea wall and on the pier; each rotor starts turning
// after its own delay.
void BuildTurbines(eng::Scene& scene) {
    // The first two spots follow kSeaMinZ and move with the shore; the third is a fixed point.
    const std::array<eng::Vector3, 3> spots = {
        {{-9.0f, 0.8f, kSeaMinZ - 2.5f}, {7.0f, 0.8f, kSeaMinZ - 3.0f}, {16.0f, 0.0f, 4.5f}}};
    eng::GameObject* root = scene.CreateGameObject("Turbines");
    auto material = WorldMaterial();
    int n = 0;
    for (const eng::Vector3& at : spots) {
        const std::string name = "Turbine" + std::to_string(++n);
        MeshObject(root->transform(), name, at, ProceduralMeshes::Cylinder(0.15f, 3.2f, 6, Palette::kWhite),
                   material);
        eng::GameObject* rotor = eng::GameObject::Create(name + " Rotor", root->transform());
        // 3.2 is the tower height used above, and -0.25 sets the rotor in front of the tower. Both
        // blades use this same point, so they cross at the turning axis; a change to one of the
        // three must be made to all.
        rotor->transform()->SetPosition(at + eng::Vector3{0.0f, 3.2f, -0.25f});
        MeshObject(rotor->transform(), "Blade A", at + eng::Vector3{0.0f, 3.2f, -0.25f},
                   ProceduralMeshes::Box({0.18f, 2.6f, 0.06f}, Palette::kHullWhite), material);
        MeshObject(rotor->transform(), "Blade B", at + eng::Vector3{0.0f, 3.2f, -0.25f},
                   ProceduralMeshes::Box({2.6f, 0.18f, 0.06f}, Palette::kHullWhite), material);
        // The animation sits on the rotor object, so the blades turn as its children while the
        // tower stands still.
        rotor->AddComponent<eng::Animator>();
        rotor->AddComponent<DelayAnimation>();
    }
}

}  // namespace

AreaWeather WeatherOfArea(int area) {
    // Clear skies over the harbour and the first area; showers, then steady rain further north, sleet,
    // and snow over the last two areas.
    static constexpr std::array<AreaWeather, kAreaCount> kWeather = {{
        {0.0f, 0.0f},
        {0.0f, 0.0f},
        {0.5f, 0.0f},
        {1.0f, 0.0f},
        {0.8f, 0.0f},
        {0.5f, 0.4f},
        {0.0f, 1.0f},
        {0.0f, 0.8f},
    }};
    // An index outside the table gives clear weather instead of reading past the array.
    return area >= 0 && area < kAreaCount ? kWeather[static_cast<std::size_t>(area)] : AreaWeather{0, 0};
}

// The static keeps only a weak reference. Callers share one catalogue while somebody owns it;
// after the last owner lets go, lock() returns null and the next call builds a new one, so the
// tracks are not held until the program ends.
std::shared_ptr<SoundsStaticData> MusicCatalogue() {
    static std::weak_ptr<SoundsStaticData> shared;
    if (auto catalogue = shared.lock()) return catalogue;
    auto catalogue = std::make_shared<SoundsStaticData>();
    catalogue->name = "Skimmer Music";
    catalogue->UniversalTracks.push_back(Track(GeneratedMusic::kUniversalTrack, false));
    for (int area = 0; area < kAreaCount; ++area) {
        LocationTrackTuple tuple;
        tuple.LocationIndex = area;
        tuple.Clips.push_back(Track(GeneratedMusic::AreaTrackName(area), false));
        catalogue->LocationTracks.push_back(std::move(tuple));
    }
    // The story's track must not loop: while it plays no other change is taken.
    catalogue->StartCutscene = Track(GeneratedMusic::kStoryTrack, false);
    // The boss and credits tracks loop, unlike the area tracks, which play through once.
    catalogue->BossCutscene = Track(GeneratedMusic::kBossTrack, true);
    catalogue->CreditsSong = Track(GeneratedMusic::kCreditsTrack, true);
    shared = catalogue;
    return catalogue;
}

AmbienceWorld BuildAmbience(eng::Scene& scene, eng::GameObject* levelManager, eng::GameObject* boat,
                            eng::GameObject* camera) {
    // levelManager may be null, which leaves SoundManager without one. A null camera leaves out
    // the falling weather only; with a camera, boat must not be null.
    AmbienceWorld world;
    world.music = BuildMusic(scene);

    world.ambience = scene.CreateGameObject("Ambience");
    auto* sounds = world.ambience->AddComponent<SoundManager>();
    sounds->levelManager = levelManager ? levelManager->GetComponent<LevelManager>() : nullptr;
    // The loop starts at the level that is also set as its maximum, so both take the same
    // constant.
    sounds->birdSounds = LoopSource(world.ambience, GeneratedSounds::BirdsLoop(), kBirdVolume);
    sounds->maxBirdSoundsVolume = kBirdVolume;

    if (camera) {
        // Makes the boat the point at which volumes are weighed, so the weather changes when the
        // boat crosses into an area and not when the camera following it does.
        if (auto* data = camera->GetComponent<vantrel::VantrelAdditionalCameraData>())
            data->volumeTrigger = boat->transform();
        world.weather = BuildWeather(scene, boat, camera);
    }
    BuildVolumes(scene);
    // The call also fills world.lamp, which BuildBridge takes by reference.
    world.bridge = BuildBridge(scene, world.lamp);
    BuildTurbines(scene);
    return world;
}

}  // namespace content
