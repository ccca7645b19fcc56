# Realistic lit surfaces: base colour lit smoothly (no bands) with a specular highlight whose size follows
# "_Smoothness" and whose colour tends to the base colour with "_Metallic", plus emission.
shader Vantrel/Realistic Lit

property _BaseColor color 1 1 1 1 "Base colour"
property _Cutoff range 0 1 0.5 "Alpha cut-off"
property _Metallic range 0 1 0 "Metallic"
property _Smoothness range 0 1 0.5 "Smoothness"
property _EmissionColor color 0 0 0 1 "Emission"

pass VantrelLit
    tag LightMode VantrelLit
    shader_feature _ALPHA_CLIP
    glsl vertex
uniform mat4 _ObjectToWorld;
uniform mat4 _WorldToObject;
uniform mat4 _MatrixVP;
layout(location = 0) in vec3 inPosition;
layout(location = 1) in vec3 inNormal;
layout(location = 3) in vec4 inColor;
out vec3 vWorldPos;
out vec3 vNormal;
out vec4 vColor;
void main() {
    vec4 world = _ObjectToWorld * vec4(inPosition, 1.0);
    vWorldPos = world.xyz;
    vNormal = normalize(transpose(mat3(_WorldToObject)) * inNormal);
    vColor = inColor;
    gl_Position = _MatrixVP * world;
}
    endglsl
    glsl fragment
uniform vec4 _BaseColor;
uniform float _Cutoff;
uniform float _Metallic;
uniform float _Smoothness;
uniform vec4 _EmissionColor;
uniform vec4 _WorldSpaceCameraPos;
uniform int _DirectionalLightCount;
uniform vec4 _DirectionalLightColors[4];
uniform vec4 _DirectionalLightDirectionsAndMasks[4];
uniform vec4 _AmbientLight;
in vec3 vWorldPos;
in vec3 vNormal;
in vec4 vColor;
out vec4 outColor;
void main() {
    vec4 base = _BaseColor * vColor;
#ifdef _ALPHA_CLIP
    if (base.a < _Cutoff) discard;
#endif
    vec3 n = normalize(vNormal);
    vec3 v = normalize(_WorldSpaceCameraPos.xyz - vWorldPos);
    vec3 spec = mix(vec3(0.04), base.rgb, _Metallic);
    float power = exp2(10.0 * _Smoothness + 1.0);
    vec3 color = base.rgb * (vec3(0.3) + _AmbientLight.rgb) * (1.0 - _Metallic * 0.5);
    int count = _DirectionalLightCount;
    for (int i = 0; i < 4; ++i) {
        vec3 l = i < count ? normalize(_DirectionalLightDirectionsAndMasks[i].xyz) : normalize(vec3(0.35, 0.8, -0.45));
        vec3 c = i < count ? _DirectionalLightColors[i].rgb : vec3(1.0, 0.96, 0.88);
        if (i >= max(count, 1)) break;
        float ndl = max(dot(n, l), 0.0);
        vec3 h = normalize(l + v);
        color += c * (base.rgb * ndl * (1.0 - _Metallic) + spec * pow(max(dot(n, h), 0.0), power) * ndl);
    }
    outColor = vec4(color + _EmissionColor.rgb, base.a);
}
    endglsl
end
