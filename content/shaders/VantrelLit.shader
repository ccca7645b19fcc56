# Lit surfaces in a clean pixel-art style: the base colour (tint x base map x vertex colour, vertex colours
# being linear) lit in a few flat bands plus ambient by the directional lights (with their cascaded shadows)
# and the point and spot lights (quantised rings, spot cones and their shadows) of the lighting pass. Without
# any directional light a fixed sun lights the scene. The opaque pre-pass writes normals and a segment id, and
# the rendering layer mask, for the pipeline's buffers; the shadow-caster pass draws depth into the shadow
# atlases (flattening casters in front of a directional light's near plane onto it).
shader Vantrel/Lit

property _BaseMap texture white "Base map"
property _Tint color 1 1 1 1 "Tint"
property _Cutoff range 0 1 0.5 "Alpha cut-off"
property _EmissionColor color 0 0 0 1 "Emission"
property _Emission color 0 0 0 1 "Per-object emission"
property _Dither range 0 1 0 "Dither fade"
property _DyeIndex0 int 0 "Dye set"
property _LightBands float 4 "Light bands"
property _Segment float 0 "Segment id"
property _RenderingLayer float 1 "Rendering layer"
property _ObjectRenderingLayers float 0

glsl common
uniform mat4 _ObjectToWorld;
uniform mat4 _WorldToObject;
uniform mat4 _MatrixVP;
#ifdef SHADER_STAGE_VERTEX
uniform float _ShadowPancaking;
layout(location = 0) in vec3 inPosition;
layout(location = 1) in vec3 inNormal;
layout(location = 3) in vec4 inColor;
layout(location = 4) in vec4 inUV;
out vec3 vWorldPos;
out vec3 vNormal;
out vec4 vColor;
out vec2 vUV;
void main() {
    vec4 world = _ObjectToWorld * vec4(inPosition, 1.0);
    vWorldPos = world.xyz;
    vNormal = normalize(transpose(mat3(_WorldToObject)) * inNormal);
    vColor = inColor;
    vUV = inUV.xy;
    gl_Position = _MatrixVP * world;
#ifdef LIGHTMODE_ShadowCaster
    // Casters in front of a directional light's near plane are flattened onto it instead of clipped.
    if (_ShadowPancaking > 0.5) gl_Position.z = max(gl_Position.z, -gl_Position.w);
#endif
}
#endif
#ifdef SHADER_STAGE_FRAGMENT
in vec3 vWorldPos;
in vec3 vNormal;
in vec4 vColor;
in vec2 vUV;
uniform sampler2D _BaseMap;
uniform vec4 _Tint;
uniform float _Cutoff;
uniform float _Dither;
// The 4x4 ordered-dither threshold of pixel p: the matrix (0 8 2 10 / 12 4 14 6 / 3 11 1 9 / 15 7 13 5) by
// bits rather than a table, which the software rasterizer would read lane by lane.
float Bayer4(vec2 p) {
    ivec2 i = ivec2(mod(p, 4.0));
    int x = i.x ^ i.y;
    int m = ((x & 1) << 3) | ((i.y & 1) << 2) | (x & 2) | ((i.y >> 1) & 1);
    return (float(m) + 0.5) / 16.0;
}
vec4 BaseColor() {
    vec4 c = texture(_BaseMap, vUV) * _Tint * vColor;
#ifdef _ALPHA_CLIP
    if (c.a < _Cutoff) discard;
#endif
    // A dithered fade-out (the occlusion fader) drops pixels in an ordered pattern.
    if (_Dither > 0.0 && Bayer4(gl_FragCoord.xy) < _Dither) discard;
    return c;
}
#endif
endglsl

pass VantrelLit
    tag LightMode VantrelLit
    multi_compile _ _LIGHTS_PER_OBJECT
    multi_compile _ _DIRECTIONAL_PCF3 _DIRECTIONAL_PCF5 _DIRECTIONAL_PCF7
    multi_compile _ _OTHER_PCF3 _OTHER_PCF5 _OTHER_PCF7
    shader_feature _ALPHA_CLIP
    shader_feature _EMISSION
    shader_feature _OBJECT_ORIGIN_LIGHTING
    glsl vertex
    endglsl
    glsl fragment
uniform vec4 _AmbientLight;
uniform vec4 _EmissionColor;
uniform vec4 _Emission;
uniform float _LightBands;
uniform int _LightIndexCount;
uniform vec4 _LightIndices[2];
out vec4 outColor;
// --- lights and shadows (the lighting pass's globals) ---
uniform int _DirectionalLightCount;
uniform vec4 _DirectionalLightColors[4];
uniform vec4 _DirectionalLightDirectionsAndMasks[4];
uniform vec4 _DirectionalLightShadowData[4];
uniform int _OtherLightCount;
uniform vec4 _OtherLightColors[64];
uniform vec4 _OtherLightPositions[64];
uniform vec4 _OtherLightDirectionsAndMasks[64];
uniform vec4 _OtherLightSpotAngles[64];
uniform vec4 _OtherLightShadowData[64];
uniform vec4 _OtherLightQuantizationData[64];
uniform float _VantrelMaskLights;
uniform float _ObjectRenderingLayers;
uniform int _CascadeCount;
uniform vec4 _CascadeCullingSpheres[4];
uniform vec4 _CascadeData[4];
uniform mat4 _DirectionalShadowMatrices[16];
uniform mat4 _OtherShadowMatrices[16];
uniform vec4 _OtherShadowTiles[16];
uniform vec4 _ShadowAtlasSize;
uniform vec4 _ShadowDistanceFade;
uniform float _DirectionalShadowSharpness;
uniform float _OtherShadowSharpness;
uniform sampler2DShadow _DirectionalShadowAtlas;
uniform sampler2DShadow _OtherShadowAtlas;
uniform mat4 _MatrixV;
uniform vec4 _WorldSpaceCameraPos;

// With masking off every light reaches every layer (the mask words then carry no layer bits).
bool LightReaches(float maskWord) {
    if (_VantrelMaskLights < 0.5) return true;
    return (floatBitsToUint(maskWord) & floatBitsToUint(_ObjectRenderingLayers)) != 0u;
}

// n x n comparisons around the position, n from the filter keywords (2x2 is one bilinear comparison).
float FilterShadow(sampler2DShadow atlas, vec3 positionSTS, float texel, int taps) {
    if (taps <= 1) return texture(atlas, positionSTS);
    float sum = 0.0;
    float start = -0.5 * float(taps - 1);
    for (int y = 0; y < taps; ++y)
        for (int x = 0; x < taps; ++x)
            sum += texture(atlas, positionSTS + vec3((start + float(x)) * texel, (start + float(y)) * texel, 0.0));
    return sum / float(taps * taps);
}

int DirectionalTaps() {
#if defined(_DIRECTIONAL_PCF7)
    return 4;
#elif defined(_DIRECTIONAL_PCF5)
    return 3;
#elif defined(_DIRECTIONAL_PCF3)
    return 2;
#else
    return 1;
#endif
}

int OtherTaps() {
#if defined(_OTHER_PCF7)
    return 4;
#elif defined(_OTHER_PCF5)
    return 3;
#elif defined(_OTHER_PCF3)
    return 2;
#else
    return 1;
#endif
}

// Pixel-art shadows stay crisp: sharpness above 1 pulls the filtered edge towards a hard step.
float Sharpen(float shadow, float sharpness) {
    return clamp((shadow - 0.5) * max(sharpness, 0.001) + 0.5, 0.0, 1.0);
}

// 1 lit, 0 fully shadowed by directional light i.
float DirectionalShadow(int i, vec3 positionWS, vec3 normalWS) {
    vec4 data = _DirectionalLightShadowData[i];
    if (data.x <= 0.0 || _CascadeCount <= 0) return 1.0;
    float depth = -(_MatrixV * vec4(positionWS, 1.0)).z;
    float fade = clamp((1.0 - depth * _ShadowDistanceFade.x) * _ShadowDistanceFade.y, 0.0, 1.0);
    int cascade = _CascadeCount;
    for (int c = 0; c < _CascadeCount; ++c) {
        vec3 d = positionWS - _CascadeCullingSpheres[c].xyz;
        if (dot(d, d) < _CascadeCullingSpheres[c].w) {
            cascade = c;
            break;
        }
    }
    if (cascade >= _CascadeCount) return 1.0;
    if (cascade == _CascadeCount - 1) {
        vec3 d = positionWS - _CascadeCullingSpheres[cascade].xyz;
        fade *= clamp((1.0 - dot(d, d) * _CascadeData[cascade].x) * _ShadowDistanceFade.z, 0.0, 1.0);
    }
    float strength = data.x * fade;
    if (strength <= 0.0) return 1.0;
    vec3 offset = normalWS * (data.z * _CascadeData[cascade].y);
    int tile = int(data.y) + cascade;
    vec4 sts = _DirectionalShadowMatrices[tile] * vec4(positionWS + offset, 1.0);
    float shadow = FilterShadow(_DirectionalShadowAtlas, sts.xyz, _ShadowAtlasSize.y, DirectionalTaps());
    shadow = Sharpen(shadow, _DirectionalShadowSharpness);
    return mix(1.0, shadow, strength);
}

// 1 lit, 0 fully shadowed by other light i (point lights pick the cube face the light ray leaves through).
float OtherShadow(int i, vec3 positionWS, vec3 normalWS, vec3 toLight) {
    vec4 data = _OtherLightShadowData[i];
    if (data.x <= 0.0) return 1.0;
    int tile = int(data.y);
    if (data.z > 0.5) {
        vec3 a = abs(-toLight);
        vec3 r = -toLight;
        int face = a.x >= a.y && a.x >= a.z ? (r.x > 0.0 ? 0 : 1) : (a.y >= a.z ? (r.y > 0.0 ? 2 : 3) : (r.z > 0.0 ? 4 : 5));
        tile += face;
    }
    vec4 tileData = _OtherShadowTiles[tile];
    vec3 offset = normalWS * tileData.w;
    vec4 sts = _OtherShadowMatrices[tile] * vec4(positionWS + offset, 1.0);
    vec3 p = sts.xyz / max(sts.w, 1e-6);
    p.xy = clamp(p.xy, tileData.xy, tileData.xy + tileData.z);
    float shadow = FilterShadow(_OtherShadowAtlas, p, _ShadowAtlasSize.w, OtherTaps());
    shadow = Sharpen(shadow, _OtherShadowSharpness);
    return mix(1.0, shadow, data.x);
}

// Distance attenuation, shaped and quantised into a few rings for the pixel-art look.
float OtherAttenuation(int i, float distanceSqr) {
    vec4 q = _OtherLightQuantizationData[i];
    float range = max(_OtherLightPositions[i].w, 1e-4);
    float x = distanceSqr / (range * range);
    float a = clamp(1.0 - x * x, 0.0, 1.0);
    a = a * a / max(distanceSqr, 0.25) * 0.25 + a * 0.75;
    // The powers are the light's own, the same for every fragment: a power of 1 skips its pow.
    a = clamp(a, 0.0, 1.0);
    if (q.x != 1.0) a = pow(a, max(q.x, 0.01));
    if (q.z > 0.0) {
        float steps = q.w > 0.5 ? q.z : max(floor(q.z * range / 4.0 + 0.5), 1.0);
        a = ceil(a * steps - 0.001) / steps;
    }
    a = clamp(a, 0.0, 1.0);
    return q.y != 1.0 ? pow(a, max(q.y, 0.01)) : a;
}

float Band(float x) {
    float bands = max(_LightBands, 1.0);
    return floor(clamp(x, 0.0, 1.0) * bands + 0.5) / bands;
}

vec3 OtherLight(int i, vec3 positionWS, vec3 n) {
    if (!LightReaches(_OtherLightDirectionsAndMasks[i].w)) return vec3(0.0);
    vec3 ray = _OtherLightPositions[i].xyz - positionWS;
    float distanceSqr = max(dot(ray, ray), 1e-5);
    vec3 l = ray * inversesqrt(distanceSqr);
    vec4 spot = _OtherLightSpotAngles[i];
    float cone = clamp(dot(_OtherLightDirectionsAndMasks[i].xyz, l) * spot.x + spot.y, 0.0, 1.0);
    float lit = OtherAttenuation(i, distanceSqr) * cone * cone * Band(dot(n, l) * 0.5 + 0.5);
    if (lit <= 0.0) return vec3(0.0);
    return _OtherLightColors[i].rgb * lit * OtherShadow(i, positionWS, n, ray);
}

void main() {
    vec4 base = BaseColor();
    vec3 n = normalize(vNormal);
#ifdef _OBJECT_ORIGIN_LIGHTING
    n = normalize(vWorldPos - (_ObjectToWorld * vec4(0, 0, 0, 1)).xyz);
#endif
    vec3 light = vec3(0.32, 0.36, 0.42) + _AmbientLight.rgb;
    if (_DirectionalLightCount <= 0) {
        light += vec3(1.0, 0.96, 0.88) * Band(dot(n, normalize(vec3(0.35, 0.8, -0.45))));
    }
    for (int i = 0; i < min(_DirectionalLightCount, 4); ++i) {
        vec4 d = _DirectionalLightDirectionsAndMasks[i];
        if (!LightReaches(d.w)) continue;
        float ndotl = clamp(dot(n, normalize(d.xyz)), 0.0, 1.0);
        float shadow = ndotl > 0.0 ? DirectionalShadow(i, vWorldPos, n) : 1.0;
        light += _DirectionalLightColors[i].rgb * Band(ndotl * shadow);
    }
#ifdef _LIGHTS_PER_OBJECT
    for (int j = 0; j < min(_LightIndexCount, 8); ++j) {
        int i = int(_LightIndices[j / 4][j % 4]);
        if (i >= 0 && i < _OtherLightCount) light += OtherLight(i, vWorldPos, n);
    }
#else
    for (int i = 0; i < min(_OtherLightCount, 64); ++i) light += OtherLight(i, vWorldPos, n);
#endif
    vec3 color = base.rgb * light;
#ifdef _EMISSION
    color += _EmissionColor.rgb;
#endif
    color += _Emission.rgb;
    outColor = vec4(color, base.a);
}
    endglsl
end

pass VantrelOpaquePrePass
    tag LightMode VantrelOpaquePrePass
    shader_feature _ALPHA_CLIP
    glsl vertex
    endglsl
    glsl fragment
uniform float _Segment;
uniform float _RenderingLayer;
layout(location = 0) out vec4 outNormalSegment;
layout(location = 1) out vec4 outRenderingLayer;
void main() {
    BaseColor();
    outNormalSegment = vec4(normalize(vNormal) * 0.5 + 0.5, _Segment);
    outRenderingLayer = vec4(_RenderingLayer, 0.0, 0.0, 1.0);
}
    endglsl
end

pass ShadowCaster
    tag LightMode ShadowCaster
    shader_feature _ALPHA_CLIP
    cull off
    colormask 0
    glsl vertex
    endglsl
    glsl fragment
void main() { BaseColor(); }
    endglsl
end
