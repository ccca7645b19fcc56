#include "shell/WeatherSystem.h"

#include "engine/core/Reflection.h"
#include "engine/core/Transform.h"
#include "engine/gfx/volume/VolumeStack.h"
#include "render/pipeline/CameraExtensions.h"
#include "render/pipeline/VantrelAdditionalCameraData.h"
#include "render/pipeline/volumes/WeatherVolumeComponent.h"
#include "render/pipeline/volumes/Wind.h"

#include <cmath>

void WeatherSystem::Update() {
    eng::Camera* camera = targetCamera.get();
    if (!camera || !targetCenter || !rain || !snowSmall || !snowBig) return;
    // The camera's own volume stack, brought up to date, holds the weather and the wind where it stands.
    auto* cameraData = vantrel::CameraExtensions::GetVantrelAdditionalCameraData(*camera);
    vantrel::CameraExtensions::UpdateVolumeStack(*camera, cameraData);
    eng::VolumeStack* stack = cameraData ? cameraData->volumeStack() : nullptr;
    if (!stack) return;
    const auto& weather = stack->GetComponent<vantrel::WeatherVolumeComponent>();
    const auto& wind = stack->GetComponent<vantrel::Wind>();
    const eng::Vector2 w =
        vantrel::Wind::GetDirectionVector(wind) * (wind.magnitude.value() * weather.windSensitivity.value());
    Apply(weather.rain.value(), weather.snow.value(), w);
}

void WeatherSystem::Apply(float rainStrength, float snowStrength, const eng::Vector2& wind) {
    eng::Camera* camera = targetCamera.get();
    eng::Transform* centre = targetCenter.get();
    if (!camera || !centre || !rain || !snowSmall || !snowBig) return;
    const eng::Vector3 cam = camera->transform()->position();
    const eng::Vector3 c = centre->position();
    // 1. The far point lies `depth` beyond the centre, away from the camera on the ground plane.
    eng::Vector2 d{c.x - cam.x, c.z - cam.z};
    const float apart = d.magnitude();
    d = apart < 0.00001f ? eng::Vector2{0.0f, 0.0f} : d / apart;
    const eng::Vector2 far{c.x + d.x * depth, c.z + d.y * depth};
    // 2. Above the middle of the stretch from the camera to the far point.
    transform()->SetPosition({(cam.x + far.x) * 0.5f, c.y + height, (cam.z + far.y) * 0.5f});
    // 3. The box: the stretch's length by the view's breadth.
    const float length = std::hypot(far.x - cam.x, far.y - cam.z);
    const float breadth = camera->aspect() * width;
    const float area = length * breadth;
    struct Emitter {
        eng::ParticleSystem* system;
        float rate;
    };
    // 4. Strength enters squared.
    const Emitter emitters[] = {
        {rain.get(), area * rainEmissionPerSqrUnit * rainStrength * rainStrength},
        {snowBig.get(), area * snowBigEmissionPerSqrUnit * snowStrength * snowStrength},
        {snowSmall.get(), area * snowSmallEmissionPerSqrUnit * snowStrength * snowStrength},
    };
    for (const Emitter& e : emitters) {
        e.system->shape.scale = {breadth, length, 1.0f};
        e.system->emission.rateOverTime = e.rate;
        // 5. The wind blows every particle sideways.
        e.system->velocityOverLifetime.x = wind.x;
        e.system->velocityOverLifetime.z = wind.y;
    }
    // 6. Rain drums with the rain; the wind is heard with the snow.
    if (eng::AudioSource* s = rainSound.get()) s->SetVolume(rainSoundBaseVolume * rainStrength);
    if (eng::AudioSource* s = windSound.get()) s->SetVolume(windSoundBaseVolume * snowStrength);
}

void WeatherSystem::Fields(eng::FieldVisitor& v) {
    v.Field("targetCenter", targetCenter);
    v.Field("targetCamera", targetCamera);
    v.Field("rain", rain);
    v.Field("snowSmall", snowSmall);
    v.Field("snowBig", snowBig);
    v.Field("height", height);
    v.Field("depth", depth);
    v.Field("width", width);
    v.Field("rainEmissionPerSqrUnit", rainEmissionPerSqrUnit);
    v.Field("snowSmallEmissionPerSqrUnit", snowSmallEmissionPerSqrUnit);
    v.Field("snowBigEmissionPerSqrUnit", snowBigEmissionPerSqrUnit);
    v.Field("rainSound", rainSound);
    v.Field("windSound", windSound);
    v.Field("rainSoundBaseVolume", rainSoundBaseVolume);
    v.Field("windSoundBaseVolume", windSoundBaseVolume);
}
