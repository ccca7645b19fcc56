/*
 * Prepares the global shader state and scene changes that one camera's pixel-art frame needs.
 * BeforeRender stores the camera, its optional data and the settings, then runs steps that record
 * the pixel grid, palette, environment and water values into one buffer and snap objects on the
 * way; AfterRender undoes the snapping. The steps read the stored pointers, so they must not run
 * ahead of BeforeRender. The palette arrays, the sky material and the skylight registry are static
 * and carry over from camera to camera.
 */
#include "render/pipeline/PixelArt.h"

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/gfx/Material.h"
#include "engine/gfx/Texture.h"
#include "engine/gfx/graph/RenderGraph.h"
#include "engine/gfx/pipeline/ScriptableRenderContext.h"
#include "engine/gfx/scene/Camera.h"
#include "engine/gfx/scene/Light.h"
#include "engine/gfx/scene/SceneEnvironment.h"
#include "engine/gfx/volume/VolumeManager.h"
#include "engine/math/Quaternion.h"
#include "render/pipeline/ColorPalette.h"
#include "render/pipeline/PixelArtRenderPipeline.h"
#include "render/pipeline/PixelArtRenderPipelineAsset.h"
#include "render/pipeline/PixelArtSnapSettings.h"
#include "render/pipeline/RenderSettings.h"
#include "render/pipeline/ShaderIDs.h"
#include "render/pipeline/Snapping.h"
#include "render/pipeline/VantrelAdditionalCameraData.h"
#include "render/pipeline/VantrelAdditionalLightData.h"
#include "render/pipeline/volumes/Clouds.h"
#include "render/pipeline/volumes/Fog.h"
#include "render/pipeline/volumes/MorvaneWater.h"
#include "render/pipeline/volumes/ProceduralSkybox.h"
#include "render/pipeline/volumes/SkylightOverride.h"
#include "render/pipeline/volumes/Wind.h"

namespace vantrel {

// The sky picked by the latest environment step: the volume-driven copy or the scene's own skybox.
std::shared_ptr<eng::Material> PixelArt::skyboxMaterial;
// The three palette arrays are null until the first palette step, and a null one forces a rebuild.
std::unique_ptr<std::vector<eng::Vector4>> PixelArt::_colorRampColors;
std::unique_ptr<std::vector<eng::Vector4>> PixelArt::_colorRampData;
std::unique_ptr<std::vector<eng::Vector4>> PixelArt::_colorSetData;
int PixelArt::_lastKnownPaletteInstanceId = 0;
std::shared_ptr<eng::Material> PixelArt::_ProceduralSkyboxMaterial;
// Id of the material the sky copy was cloned from, so that a different source is noticed.
int PixelArt::_ProceduralSkyboxMaterialParentId = 0;

namespace {

// Alpha is taken from the input, so only the three colour channels are converted, whatever gamma()
// does with alpha.
eng::Color ToGamma(const eng::Color& c) {
    const eng::Color g = c.gamma();
    return {g.r, g.g, g.b, c.a};
}

// A texture of the volumes, or black when none is set.
eng::RenderTargetIdentifier TextureOrBlack(const std::shared_ptr<eng::Texture2D>& texture) {
    if (texture) return eng::RenderTargetIdentifier(std::static_pointer_cast<eng::Texture>(texture));
    return eng::RenderTargetIdentifier(eng::RenderGraph::DefaultColorTexture());
}

}  // namespace

// Built on first use, so registration does not depend on the order in which other statics are
// initialised. Keying by instance id keeps a light from being listed twice.
std::map<int, eng::Ref<VantrelAdditionalLightData>>& PixelArt::Skylights() {
    static std::map<int, eng::Ref<VantrelAdditionalLightData>> skylights;
    return skylights;
}

// Registering the same light again has no effect, because try_emplace leaves an existing entry
// alone. The light is not checked on entry: one that fails the skylight test is dropped by the
// next prune.
void PixelArt::TryRegisterSkylight(VantrelAdditionalLightData& lightData) {
    RemoveInvalidSkylights();
    Skylights().try_emplace(lightData.GetInstanceID(), eng::Ref<VantrelAdditionalLightData>(&lightData));
}

// Drops entries whose component or light is gone, that are no longer marked as skylights or whose
// light is not directional. The environment step relies on this, since it uses the remaining
// entries without null checks.
void PixelArt::RemoveInvalidSkylights() {
    auto& skylights = Skylights();
    for (auto it = skylights.begin(); it != skylights.end();) {
        VantrelAdditionalLightData* data = it->second.get();
        eng::Light* light = data ? data->baseLight() : nullptr;
        // The order matters: both pointers are tested before anything is read through them.
        const bool valid = data && light && data->isSkylight && light->type == eng::LightType::Directional;
        // An erased iterator cannot be advanced, so the loop continues from the one that erase
        // returns.
        it = valid ? std::next(it) : skylights.erase(it);
    }
}

// Puts the statics back to their initial values, so one test's palette, sky or skylights cannot
// leak into the next.
void PixelArt::ResetStaticsForTests() {
    _colorRampColors.reset();
    _colorRampData.reset();
    _colorSetData.reset();
    _lastKnownPaletteInstanceId = 0;
    _ProceduralSkyboxMaterial.reset();
    _ProceduralSkyboxMaterialParentId = 0;
    skyboxMaterial.reset();
    Skylights().clear();
}

// Keeps pointers rather than copies, so the camera data must stay alive until AfterRender has used
// it. cameraData may be null; the steps that use it check first.
void PixelArt::BeforeRender(eng::ScriptableRenderContext& context, eng::Camera& camera,
                            const RenderSettings& settings, VantrelAdditionalCameraData* cameraData) {
    // 1. This call's camera, data and settings.
    _camera = &camera;
    _additionalCameraData = cameraData;
    _renderSettings = &settings;
    // 2. The pixel-art globals, palette, snapping and environment, recorded in one sample.
    _buffer.BeginSample(BufferName);
    SetPixelArtData();
    ProcessColorPalette();
    ProcessSnappers();
    ProcessEnvironmentData();
    ProcessMorvaneEnvironmentData();
    // 3. Executed at once, before culling.
    _buffer.EndSample(BufferName);
    context.ExecuteCommandBuffer(_buffer);
    // Leaves the buffer empty, so the next camera does not replay these commands.
    _buffer.Clear();
}

// Uploads the pixel grid with each size beside its reciprocal, which lets shaders convert either
// way by multiplying.
void PixelArt::SetPixelArtData() {
    const ShaderIDs& ids = ShaderIDs::Get();
    if (!_additionalCameraData) {
        // Without camera data a pixel spans one world unit, the ratio is 1 and there is no offset.
        // The snap matrices are not written in this case and keep their last values.
        _buffer.SetGlobalVector(ids.PixelSize, {1.0f, 1.0f, 1.0f, 1.0f});
        _buffer.SetGlobalVector(ids.PixelOffset, {0.0f, 0.0f, 0.0f, 0.0f});
        return;
    }
    const VantrelAdditionalCameraData& data = *_additionalCameraData;
    const CameraSnapInput input = Snapping::GetSnapInput(*_camera, data);
    const float upp = data.unitsPerPixel();
    const float ratio = data.pixelRatio();
    // With 0.25 units per pixel and a ratio of 4 this is (4, 0.25, 0.25, 4). Neither input may be
    // 0.
    _buffer.SetGlobalVector(ids.PixelSize, {1.0f / upp, upp, 1.0f / ratio, ratio});
    const eng::Vector2 offset = data.pixelOffsetFromWorldOrigin();
    _buffer.SetGlobalVector(ids.PixelOffset, {offset.x, offset.y, 0.0f, 0.0f});
    _buffer.SetGlobalMatrix(ids.PixelSnapMatrix, input.rotationMatrix);
    _buffer.SetGlobalMatrix(ids.PixelSnapMatrixI, input.rotationMatrixInverted);
}

// Rebuilds the arrays only when the palette is flagged as changed, is a different instance or an
// array is missing, but uploads them on every call.
void PixelArt::ProcessColorPalette() {
    const ShaderIDs& ids = ShaderIDs::Get();
    const ColorPalette* palette = _renderSettings->colorPalette.get();
    if (!palette) {
        // 1. Zero palettes; the id is forgotten as well, so the palette is rebuilt when it comes back.
        eng::Log::Error(MissingPaletteError);
        // All three get 256 entries here. When a palette returns, the ramp data (64) and ramp
        // colours (960) are replaced for their wrong length, while the set data already fits.
        _colorSetData = std::make_unique<std::vector<eng::Vector4>>(256, eng::Vector4::zero());
        _colorRampData = std::make_unique<std::vector<eng::Vector4>>(256, eng::Vector4::zero());
        _colorRampColors = std::make_unique<std::vector<eng::Vector4>>(256, eng::Vector4::zero());
        _lastKnownPaletteInstanceId = 0;
    } else if (palette->hasChanged || palette->GetInstanceID() != _lastKnownPaletteInstanceId ||
               !_colorSetData || !_colorRampData || !_colorRampColors) {
        // 2. Rebuild, reusing the arrays while their lengths fit.
        _lastKnownPaletteInstanceId = palette->GetInstanceID();
        // A missing array starts out empty; that is a wrong length, so the fill below gives it its
        // full zeroed size.
        if (!_colorSetData) _colorSetData = std::make_unique<std::vector<eng::Vector4>>();
        if (!_colorRampData) _colorRampData = std::make_unique<std::vector<eng::Vector4>>();
        if (!_colorRampColors) _colorRampColors = std::make_unique<std::vector<eng::Vector4>>();
        palette->GetColorSetData(*_colorSetData);
        palette->GetColorRampData(*_colorRampData);
        palette->GetColorRampColors(*_colorRampColors);
        // Clearing the flag keeps the next camera from rebuilding the same arrays. The cast is
        // needed because the local pointer is const.
        const_cast<ColorPalette*>(palette)->hasChanged = false;
    }
    // 3. In this order.
    _buffer.SetGlobalVectorArray(ids.ColorSetData, *_colorSetData);
    _buffer.SetGlobalVectorArray(ids.ColorRampData, *_colorRampData);
    _buffer.SetGlobalVectorArray(ids.ColorRampColors, *_colorRampColors);
}

// Snapping needs camera data, the permission in the settings and an orthographic camera. The
// decision and the snap settings are stored, so that AfterRender undoes the snapping with the same
// settings even if the render settings have changed by then.
void PixelArt::ProcessSnappers() {
    _snappingAllowed =
        _additionalCameraData != nullptr && _renderSettings->allowSnapping && _camera->orthographic;
    _snapSettings = _renderSettings->defaultSnapSettings;
    if (_snappingAllowed) Snapping::SnapAllSnappers(_snapSettings, *_additionalCameraData, *_camera);
}

// Reads whatever values the shared volume stack holds at this moment, so the stack must have been
// updated for this camera beforehand. Besides recording globals, it advances the wind drift,
// writes to the registered skylights and chooses the sky material.
void PixelArt::ProcessEnvironmentData() {
    const ShaderIDs& ids = ShaderIDs::Get();
    eng::VolumeStack& stack = eng::VolumeManager::instance().stack();
    // 1. Fog.
    const Fog& fog = stack.GetComponent<Fog>();
    eng::Transform* origin = _camera->transform();
    // The trigger can disappear independently of the camera data, hence the check before it
    // replaces the camera's own transform.
    if (_additionalCameraData && _additionalCameraData->volumeTrigger.alive())
        origin = _additionalCameraData->volumeTrigger.get();
    const FogSource source = fog.source.value();
    // The trigger counts for this one source only; the others use the camera's position.
    const eng::Vector3 fogOrigin = source == FogSource::DistanceFromVolumeTrigger
                                       ? origin->position()
                                       : _camera->transform()->position();
    _buffer.SetGlobalInt(ids.FogSource, static_cast<int>(source));
    _buffer.SetGlobalVector(ids.FogOrigin, {fogOrigin.x, fogOrigin.y, fogOrigin.z, 0.0f});
    _buffer.SetGlobalFloat(ids.FogStart, fog.start.value());
    // Authored in thousandths: a setting of 5 is uploaded as 0.005. The height accumulation below
    // is scaled the same way.
    _buffer.SetGlobalFloat(ids.FogAccumulation, fog.accumulation.value() * 0.001f);
    _buffer.SetGlobalFloat(ids.FogQuantization, static_cast<float>(fog.quantization.value()));
    _buffer.SetGlobalFloat(ids.FogQuantizationCurve, fog.quantizationCurve.value());
    _buffer.SetGlobalFloat(ids.FogDither, fog.dither.value());
    _buffer.SetGlobalFloat(ids.FogHeightStart, fog.heightStart.value());
    _buffer.SetGlobalFloat(ids.FogHeightAccumulation, fog.heightAccumulation.value() * 0.001f);
    _buffer.SetGlobalFloat(ids.FogHeightNoiseStrength, fog.heightNoiseStrength.value());
    // The reciprocal turns a size into a frequency, so a scale of 50 gives 0.02 and a scale of 0
    // has no finite result. The wind and cloud scales are inverted in the same way.
    _buffer.SetGlobalFloat(ids.FogHeightNoiseScale, 1.0f / fog.heightNoiseScale.value());
    _buffer.SetGlobalFloat(ids.FogHeightNoiseWindFactor, fog.heightNoiseWindFactor.value());
    _buffer.SetGlobalColor(ids.FogColor, fog.fogColor.value());
    _buffer.SetGlobalColor(ids.FogSunColor, fog.sunColor.value());
    // 2. Wind.
    const Wind& wind = stack.GetComponent<Wind>();
    const eng::Vector2 d = Wind::GetDirectionVector(wind);
    if (_additionalCameraData) {
        // The drift is summed frame by frame instead of being derived from the total time, so a
        // change of wind bends its path without a jump. Magnitude 2 over 0.016 s adds 0.032 times
        // d, with d.y applied to world z.
        const float step = eng::Time::deltaTime() * wind.magnitude.value();
        _additionalCameraData->environmentState.windOffset += eng::Vector3(d.x, 0.0f, d.y) * step;
    }
    _buffer.SetGlobalTexture(ids.WindTexture, TextureOrBlack(wind.texture.value()));
    _buffer.SetGlobalFloat(ids.WindScale, 1.0f / wind.scale.value());
    _buffer.SetGlobalFloat(ids.WindFramerate, static_cast<float>(wind.framerate.value()));
    _buffer.SetGlobalFloat(ids.WindSpeed, wind.speed.value());
    _buffer.SetGlobalFloat(ids.WindMagnitude, wind.magnitude.value());
    _buffer.SetGlobalFloat(ids.WindMagnitudeSpriteMultiplier, wind.spriteMagnitudeMultiplier.value());
    _buffer.SetGlobalVector(ids.WindDirection, {d.x, d.y, 0.0f, 0.0f});
    // 3. Clouds drift with the wind.
    const Clouds& clouds = stack.GetComponent<Clouds>();
    _buffer.SetGlobalTexture(ids.CloudTexture, TextureOrBlack(clouds.texture.value()));
    _buffer.SetGlobalFloat(ids.CloudScale, 1.0f / clouds.scale.value());
    _buffer.SetGlobalFloat(ids.CloudQuantization, static_cast<float>(clouds.quantization.value()));
    _buffer.SetGlobalFloat(ids.CloudSharpness, clouds.sharpness.value());
    _buffer.SetGlobalFloat(ids.CloudFluffiness, clouds.fluffiness.value());
    _buffer.SetGlobalFloat(ids.CloudFramerate, static_cast<float>(clouds.framerate.value()));
    // Maps coverage 0..1 to a shift of 1..-1, so more coverage means a lower shift: 0.5 gives 0
    // and 0.75 gives -0.5.
    _buffer.SetGlobalFloat(ids.CloudShift, (clouds.coverage.value() - 0.5f) * -2.0f);
    _buffer.SetGlobalVector(ids.CloudDirection, {d.x, d.y, 0.0f, 0.0f});
    // 4. Shadow light and ambient.
    const SkylightOverride& sky = stack.GetComponent<SkylightOverride>();
    // Rotating the forward axis turns the Euler angles into a direction vector; the intensity
    // travels in w.
    const eng::Vector3 shadowDir =
        eng::Quaternion::Euler(sky.shadowLightRotation.value()) * eng::Vector3::forward();
    _buffer.SetGlobalVector(ids.ShadowLightData,
                            {shadowDir.x, shadowDir.y, shadowDir.z, sky.shadowLightIntensity.value()});
    _buffer.SetGlobalColor(ids.AmbientLight, sky.additiveAmbientLight.value());
    // 5. Every registered skylight follows the override (its defaults when no volume sets it).
    RemoveInvalidSkylights();
    // The prune just above guarantees a live component and light for each entry. The values go
    // straight to the scene's lights, ahead of culling, so this frame's visible lights can already
    // reflect them.
    for (auto& [id, ref] : Skylights()) {
        VantrelAdditionalLightData* data = ref.get();
        eng::Light* light = data->baseLight();
        data->transform()->SetEulerAngles(sky.rotation.value());
        light->color = sky.color.value();
        light->intensity = sky.intensity.value();
        light->shadowStrength = sky.shadowStrength.value();
    }
    // 6. The sky material.
    const ProceduralSkybox& skybox = stack.GetComponent<ProceduralSkybox>();
    // The conditional yields a temporary pointer, whose life the const reference extends to the
    // end of the function.
    const std::shared_ptr<eng::Material>& skySource =
        _renderSettings->pipelineSettings() ? _renderSettings->pipelineSettings()->proceduralSkyboxMaterial
                                            : std::shared_ptr<eng::Material>();
    if (!skySource) eng::Log::Warning(MissingSkyWarning);
    if (skybox.AnyPropertiesIsOverridden() && skySource) {
        // The source is cloned so that volume values are not written into the shared material. The
        // clone is kept for as long as the source's instance id stays the same.
        if (!_ProceduralSkyboxMaterial || _ProceduralSkyboxMaterialParentId != skySource->GetInstanceID()) {
            _ProceduralSkyboxMaterial = std::make_shared<eng::Material>(*skySource);
            _ProceduralSkyboxMaterial->name = ProceduralSkyboxName;
            _ProceduralSkyboxMaterialParentId = skySource->GetInstanceID();
        }
        eng::Material& m = *_ProceduralSkyboxMaterial;
        // Set on every call, even on a reused clone, because the volume values can change from
        // frame to frame.
        m.SetFloat(ids.skybox.SkySunGradientWeight, skybox.skySunGradientWeight.value());
        // The sky colours are converted to gamma space, whereas the fog colours above are handed
        // over as they are.
        m.SetColor(ids.skybox.ColorMin, ToGamma(skybox.skyShadow.value()));
        m.SetColor(ids.skybox.ColorMid, ToGamma(skybox.skyMidtone.value()));
        m.SetColor(ids.skybox.ColorMax, ToGamma(skybox.skyHighlight.value()));
        m.SetFloat(ids.skybox.ColorBottom, skybox.skyColorEnd.value());
        m.SetFloat(ids.skybox.ColorTop, skybox.skyColorStart.value());
        m.SetFloat(ids.skybox.ColorQuantizationMultiplier,
                   static_cast<float>(skybox.skyColorQuantization.value()));
        m.SetColor(ids.skybox.CloudColor, ToGamma(skybox.cloudColor.value()));
        skyboxMaterial = _ProceduralSkyboxMaterial;
    } else {
        // Taken when no sky property is overridden or no source is set. The clone stays cached for
        // the next time an override applies.
        skyboxMaterial = eng::SceneEnvironment::skybox();
    }
}

// Records the water volume's values as globals. It uses neither the camera nor its data and keeps
// no state, so the order of these writes does not matter.
void PixelArt::ProcessMorvaneEnvironmentData() {
    const ShaderIDs::Water& ids = ShaderIDs::Get().water;
    const MorvaneWater& w = eng::VolumeManager::instance().stack().GetComponent<MorvaneWater>();
    _buffer.SetGlobalInt(ids.CleanColdColorSet, w.cleanColdColorSet.value());
    _buffer.SetGlobalInt(ids.CleanTemperateColorSet, w.cleanTemperateColorSet.value());
    _buffer.SetGlobalInt(ids.CleanWarmColorSet, w.cleanWarmColorSet.value());
    _buffer.SetGlobalFloat(ids.CleanShadeAccumulation, w.cleanShadeAccumulation.value());
    _buffer.SetGlobalFloat(ids.CleanAlphaStart, w.cleanAlphaStart.value());
    _buffer.SetGlobalFloat(ids.CleanAlphaAccumulation, w.cleanAlphaAccumulation.value());
    _buffer.SetGlobalFloat(ids.CleanOpaqueShadeAccumulation, w.cleanOpaqueShadeAccumulation.value());
    _buffer.SetGlobalFloat(ids.CleanOpaqueAlphaStart, w.cleanOpaqueAlphaStart.value());
    _buffer.SetGlobalFloat(ids.CleanOpaqueAlphaAccumulation, w.cleanOpaqueAlphaAccumulation.value());
    _buffer.SetGlobalInt(ids.DirtyColorSet, w.dirtyColorSet.value());
    _buffer.SetGlobalFloat(ids.DirtyShadeAccumulation, w.dirtyShadeAccumulation.value());
    _buffer.SetGlobalFloat(ids.DirtyAlphaStart, w.dirtyAlphaStart.value());
    _buffer.SetGlobalFloat(ids.DirtyAlphaAccumulation, w.dirtyAlphaAccumulation.value());
    _buffer.SetGlobalFloat(ids.WaterTerrainAlpha, w.terrainAlpha.value());
    _buffer.SetGlobalFloat(ids.WaterFloraAlpha, w.floraAlpha.value());
    _buffer.SetGlobalFloat(ids.WaterFaunaAlpha, w.faunaAlpha.value());
    _buffer.SetGlobalFloat(ids.WaterRocksAlpha, w.rocksAlpha.value());
    _buffer.SetGlobalFloat(ids.WaterSpillageAlpha, w.spillageAlpha.value());
    _buffer.SetGlobalFloat(ids.WaterBoatsAlpha, w.boatsAlpha.value());
    _buffer.SetGlobalFloat(ids.WaterShadeQuantization, static_cast<float>(w.shadeQuantization.value()));
    _buffer.SetGlobalFloat(ids.WaterAlphaQuantization, static_cast<float>(w.alphaQuantization.value()));
    _buffer.SetGlobalFloat(ids.WaterAlphaQuantizationCurve, w.alphaQuantizationCurve.value());
    _buffer.SetGlobalFloat(ids.WaterFaunaDirtyShadeBoost, w.faunaDirtyShadeBoost.value());
    const eng::Vector2 frequency = w.waveNoiseFrequency.value();
    _buffer.SetGlobalVector(ids.WaterWaveNoiseScale, {frequency.x, frequency.y, w.waveNoiseLacunarity.value(),
                                                      w.waveNoisePersistence.value()});
    _buffer.SetGlobalFloat(ids.WaterWaveNoiseSpeed, w.waveNoiseSpeed.value());
    _buffer.SetGlobalFloat(ids.WaterWaveNoiseStrength, w.waveNoiseAmplitude.value());
}

// Undoes what ProcessSnappers did for this camera. Clearing the flag afterwards makes a second
// call do nothing, so objects are not unsnapped twice.
void PixelArt::AfterRender() {
    if (!_snappingAllowed || !_additionalCameraData) return;
    Snapping::UnsnapAllSnappers(_snapSettings, *_additionalCameraData);
    _snappingAllowed = false;
}

}  // namespace vantrel
