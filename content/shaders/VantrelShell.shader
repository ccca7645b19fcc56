# Shells: copy i of n of a mesh pushed out along its normals by "_ShellLength" × i / n, keeping only the
# strands (cells of "_Density" per unit of the object's own space) that reach that high, so a stack of
# copies reads as moss, fur or grass. Colour runs from "_Tint" at the root to "_TipColor" at the tips, lit in
# the same flat bands as the lit surfaces. Shell 0 is the solid base.
shader Vantrel/Shell

property _Tint color 0.25 0.4 0.18 1 "Root colour"
property _TipColor color 0.6 0.8 0.35 1 "Tip colour"
property _ShellLength float 0.2 "Length"
property _Density float 24 "Strands per unit"
property _Droop float 0.05 "Droop"
property _ShellCount float 16 "Shell count"
property _ShellIndex float 0 "Shell index"
property _LightBands float 4 "Light bands"

glsl common
uniform mat4 _ObjectToWorld;
uniform mat4 _WorldToObject;
uniform mat4 _MatrixVP;
uniform float _ShellCount;
uniform float _ShellIndex;
#ifdef SHADER_STAGE_VERTEX
uniform float _ShellLength;
uniform float _Droop;
layout(location = 0) in vec3 inPosition;
layout(location = 1) in vec3 inNormal;
out vec3 vNormal;
out vec3 vBase;
out float vHeight;
void main() {
    float h = _ShellCount > 0.0 ? _ShellIndex / _ShellCount : 0.0;
    vec3 n = normalize(transpose(mat3(_WorldToObject)) * inNormal);
    vec4 world = _ObjectToWorld * vec4(inPosition, 1.0);
    world.xyz += n * (_ShellLength * h) - vec3(0.0, _Droop * h * h, 0.0);
    vNormal = n;
    vBase = inPosition;
    vHeight = h;
    gl_Position = _MatrixVP * world;
}
#endif
#ifdef SHADER_STAGE_FRAGMENT
uniform vec4 _Tint;
uniform vec4 _TipColor;
uniform float _Density;
uniform float _LightBands;
uniform int _DirectionalLightCount;
uniform vec4 _DirectionalLightColors[4];
uniform vec4 _DirectionalLightDirectionsAndMasks[4];
uniform vec4 _AmbientLight;
in vec3 vNormal;
in vec3 vBase;
in float vHeight;
float Hash(vec3 p) {
    p = fract(p * vec3(0.1031, 0.1030, 0.0973));
    p += dot(p, p.yxz + 33.33);
    return fract((p.x + p.y) * p.z);
}
float Band(float x) {
    float bands = max(_LightBands, 1.0);
    return floor(clamp(x, 0.0, 1.0) * bands + 0.5) / bands;
}
vec3 ShellColor() {
    // A strand as tall as its cell's random number: higher shells keep fewer strands.
    float strand = Hash(floor(vBase * _Density));
    if (_ShellIndex > 0.0 && strand < vHeight) discard;
    vec3 base = mix(_Tint.rgb, _TipColor.rgb, vHeight);
    vec3 n = normalize(vNormal);
    vec3 light = vec3(0.32, 0.36, 0.42) + _AmbientLight.rgb;
    if (_DirectionalLightCount <= 0) light += vec3(1.0, 0.96, 0.88) * Band(dot(n, normalize(vec3(0.35, 0.8, -0.45))));
    for (int i = 0; i < min(_DirectionalLightCount, 4); ++i)
        light += _DirectionalLightColors[i].rgb * Band(dot(n, normalize(_DirectionalLightDirectionsAndMasks[i].xyz)));
    return base * light;
}
#endif
endglsl

pass VantrelLit
    tag LightMode VantrelLit
    glsl vertex
    endglsl
    glsl fragment
out vec4 outColor;
void main() {
    outColor = vec4(ShellColor(), 1.0);
}
    endglsl
end
