/*
 * Builds a struct of integer property ids from row lists, so a field and its lookup come from the
 * same row. Each list macro takes another macro and applies it to its rows: here that macro
 * declares an int, and in the definition of Get() it assigns the looked-up id. The global rows
 * become direct fields, while the sky and water rows go into nested structs. The lit and debug
 * fields stand outside the lists and are assigned by hand in Get(). The list macros stay defined
 * after this header because Get() expands them again.
 */
#pragma once
// The global shader properties through which the pipeline talks to its shaders. The names are the contract
// with the shader files; each is turned into a property id once, when the table is first used:
//   ShaderIDs::Get().PixelSize  ==  Shader::PropertyToID("_PixelSize")

namespace vantrel {

// X(member, "name"): one row per global property.
#define VANTREL_SHADER_IDS(X)                                              \
    X(CameraColorTexture, "_CameraColorTexture")                           \
    X(CameraDepthTexture, "_CameraDepthTexture")                           \
    X(CameraNormalSegmentTexture, "_CameraNormalSegmentTexture")           \
    X(CameraDecalTexture, "_CameraDecalTexture")                           \
    X(CameraLineTexture, "_CameraLineTexture")                             \
    X(CameraWaterColorTexture, "_CameraWaterColorTexture")                 \
    X(CameraWaterDepthTexture, "_CameraWaterDepthTexture")                 \
    X(CameraWaterDepthTextureValid, "_CameraWaterDepthTextureValid")       \
    X(CameraRenderingLayerMaskTexture, "_CameraRenderingLayerMaskTexture") \
    X(VantrelInvViewProj, "_VantrelInvViewProj")                           \
    X(PixelSize, "_PixelSize")                                             \
    X(PixelSnapMatrix, "_PixelSnapMatrix")                                 \
    X(PixelSnapMatrixI, "_PixelSnapMatrixI")                               \
    X(PixelOffset, "_PixelOffset")                                         \
    X(ColorRampData, "_ColorRampData")                                     \
    X(ColorRampColors, "_ColorRampColors")                                 \
    X(ColorSetData, "_ColorSetData")                                       \
    X(FogSource, "_FogSource")                                             \
    X(FogOrigin, "_FogOrigin")                                             \
    X(FogStart, "_FogStart")                                               \
    X(FogAccumulation, "_FogAccumulation")                                 \
    X(FogQuantization, "_FogQuantization")                                 \
    X(FogQuantizationCurve, "_FogQuantizationCurve")                       \
    X(FogDither, "_FogDither")                                             \
    X(FogHeightStart, "_FogHeightStart")                                   \
    X(FogHeightAccumulation, "_FogHeightAccumulation")                     \
    X(FogHeightNoiseStrength, "_FogHeightNoiseStrength")                   \
    X(FogHeightNoiseScale, "_FogHeightNoiseScale")                         \
    X(FogHeightNoiseWindFactor, "_FogHeightNoiseWindFactor")               \
    X(FogColor, "_FogColor")                                               \
    X(FogSunColor, "_FogSunColor")                                         \
    X(WindTexture, "_WindTexture")                                         \
    X(WindScale, "_WindScale")                                             \
    X(WindFramerate, "_WindFramerate")                                     \
    X(WindSpeed, "_WindSpeed")                                             \
    X(WindDirection, "_WindDirection")                                     \
    X(WindMagnitude, "_WindMagnitude")                                     \
    X(WindMagnitudeSpriteMultiplier, "_WindMagnitudeSpriteMultiplier")     \
    X(CloudTexture, "_CloudTexture")                                       \
    X(CloudShift, "_CloudShift")                                           \
    X(CloudScale, "_CloudScale")                                           \
    X(CloudQuantization, "_CloudQuantization")                             \
    X(CloudSharpness, "_CloudSharpness")                                   \
    X(CloudFluffiness, "_CloudFluffiness")                                 \
    X(CloudFramerate, "_CloudFramerate")                                   \
    X(CloudDirection, "_CloudDirection")                                   \
    X(ShadowLightData, "_ShadowLightData")                                 \
    X(AmbientLight, "_AmbientLight")

// A list of its own, because Get() must assign these rows through t.skybox. The backslashes join
// the rows into one line before comments are removed, so a // comment after a row would swallow
// the rows below it.
#define VANTREL_SHADER_IDS_SKYBOX(X)                               \
    X(SkySunGradientWeight, "_SkySunGradientWeight")               \
    X(ColorMin, "_ColorMin")                                       \
    X(ColorMid, "_ColorMid")                                       \
    X(ColorMax, "_ColorMax")                                       \
    X(ColorBottom, "_ColorBottom")                                 \
    X(ColorTop, "_ColorTop")                                       \
    X(ColorQuantizationMultiplier, "_ColorQuantizationMultiplier") \
    X(CloudColor, "_CloudColor")

// In the order the water globals are set.
#define VANTREL_SHADER_IDS_WATER(X)                                  \
    X(CleanColdColorSet, "_CleanColdColorSet")                       \
    X(CleanTemperateColorSet, "_CleanTemperateColorSet")             \
    X(CleanWarmColorSet, "_CleanWarmColorSet")                       \
    X(CleanShadeAccumulation, "_CleanShadeAccumulation")             \
    X(CleanAlphaStart, "_CleanAlphaStart")                           \
    X(CleanAlphaAccumulation, "_CleanAlphaAccumulation")             \
    X(CleanOpaqueShadeAccumulation, "_CleanOpaqueShadeAccumulation") \
    X(CleanOpaqueAlphaStart, "_CleanOpaqueAlphaStart")               \
    X(CleanOpaqueAlphaAccumulation, "_CleanOpaqueAlphaAccumulation") \
    X(DirtyColorSet, "_DirtyColorSet")                               \
    X(DirtyShadeAccumulation, "_DirtyShadeAccumulation")             \
    X(DirtyAlphaStart, "_DirtyAlphaStart")                           \
    X(DirtyAlphaAccumulation, "_DirtyAlphaAccumulation")             \
    X(WaterTerrainAlpha, "_WaterTerrainAlpha")                       \
    X(WaterFloraAlpha, "_WaterFloraAlpha")                           \
    X(WaterFaunaAlpha, "_WaterFaunaAlpha")                           \
    X(WaterRocksAlpha, "_WaterRocksAlpha")                           \
    X(WaterSpillageAlpha, "_WaterSpillageAlpha")                     \
    X(WaterBoatsAlpha, "_WaterBoatsAlpha")                           \
    X(WaterShadeQuantization, "_WaterShadeQuantization")             \
    X(WaterAlphaQuantization, "_WaterAlphaQuantization")             \
    X(WaterAlphaQuantizationCurve, "_WaterAlphaQuantizationCurve")   \
    X(WaterFaunaDirtyShadeBoost, "_WaterFaunaDirtyShadeBoost")       \
    X(WaterWaveNoiseScale, "_WaterWaveNoiseScale")                   \
    X(WaterWaveNoiseSpeed, "_WaterWaveNoiseSpeed")                   \
    X(WaterWaveNoiseStrength, "_WaterWaveNoiseStrength")

// Turns the row X(PixelSize, "_PixelSize") into "int PixelSize;" and ignores the text. The
// semicolon is part of the macro, so the list expansions below need none of their own. It is
// undefined at the end of the header to keep it from leaking into the files that include it.
#define VANTREL_DECLARE_ID(member, text) int member;

// A plain aggregate without default values: an instance declared without an initialiser holds
// indeterminate ids. Read the ids through Get(), which starts from a zeroed table and then fills
// it.
struct ShaderIDs {
    // One int per global row, placed directly in the struct, so a row's member must not clash with
    // lit, debug, skybox, water or another global row.
    VANTREL_SHADER_IDS(VANTREL_DECLARE_ID)

    // Per-material dither fade of lit materials (set per renderer by the occlusion fader).
    struct Lit {
        // Outside the row lists, so it needs its own assignment in Get(). A field added here
        // without one would compile and stay 0, as the table starts zeroed.
        int Dither;  // "_Dither"
    } lit;
    // Properties of the editor's gizmo drawing; the run-time pipeline sets neither.
    struct Debug {
        // Assigned by hand in Get(), like the lit field.
        int GizmoAlpha;  // "_GizmoAlpha"
        // Holds the id of the property, not a depth-test mode.
        int GizmoZTest;  // "_GizmoZTest"
    } debug;
    // Set on the pipeline's copy of the procedural sky material.
    struct Skybox {
        // Nesting keeps general names such as ColorMin and CloudColor apart from the global
        // fields: this one is read as Get().skybox.CloudColor.
        VANTREL_SHADER_IDS_SKYBOX(VANTREL_DECLARE_ID)
    } skybox;
    // Kept apart from the global fields for the same reason, and filled through t.water in Get().
    struct Water {
        // Rows are matched by member name, not by position, so reordering the list changes the
        // field layout but not which id a field receives.
        VANTREL_SHADER_IDS_WATER(VANTREL_DECLARE_ID)
    } water;

    // Returns a reference to a function-local static. The first call builds the table, the
    // language makes that initialisation thread-safe, and the reference stays valid until the
    // program's static objects are destroyed, so callers may keep it.
    static const ShaderIDs& Get();
};

#undef VANTREL_DECLARE_ID

}  // namespace vantrel
