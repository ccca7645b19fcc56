# Lit surfaces in a clean pixel-art style: the base colour (tint x base map x vertex colour, vertex colours
# being linear) lit by the directional lights in a few flat bands plus ambient. Without any directional light
# a fixed sun lights the scene. The opaque pre-pass writes normals and a segment id, and the rendering layer
# mask, for the pipeline's buffers.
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

glsl common
uniform mat4 _ObjectToWorld;
uniform mat4 _WorldToObject;
uniform mat4 _MatrixVP;
#ifdef SHADER_STAGE_VERTEX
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
    shader_feature _ALPHA_CLIP
    shader_feature _EMISSION
    shader_feature _OBJECT_ORIGIN_LIGHTING
    glsl vertex
    endglsl
    glsl fragment
uniform int _DirectionalLightCount;
uniform vec4 _DirectionalLightColors[4];
uniform vec4 _DirectionalLightDirectionsAndMasks[4];
uniform vec4 _AmbientLight;
uniform vec4 _EmissionColor;
uniform vec4 _Emission;
uniform float _LightBands;
out vec4 outColor;

float Band(float x) {
    float bands = max(_LightBands, 1.0);
    return floor(clamp(x, 0.0, 1.0) * bands + 0.5) / bands;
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
        light += _DirectionalLightColors[i].rgb * Band(dot(n, normalize(_DirectionalLightDirectionsAndMasks[i].xyz)));
    }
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
