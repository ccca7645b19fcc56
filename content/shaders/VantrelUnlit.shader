# Unlit surfaces: tint x base map x vertex colour (vertex colours are linear), no lighting.
shader Vantrel/Unlit

property _BaseMap texture white "Base map"
property _Tint color 1 1 1 1 "Tint"
property _Cutoff range 0 1 0.5 "Alpha cut-off"

pass VantrelUnlit
    tag LightMode VantrelUnlit
    shader_feature _ALPHA_CLIP
    glsl vertex
uniform mat4 _ObjectToWorld;
uniform mat4 _MatrixVP;
layout(location = 0) in vec3 inPosition;
layout(location = 3) in vec4 inColor;
layout(location = 4) in vec4 inUV;
out vec4 vColor;
out vec2 vUV;
void main() {
    vColor = inColor;
    vUV = inUV.xy;
    gl_Position = _MatrixVP * (_ObjectToWorld * vec4(inPosition, 1.0));
}
    endglsl
    glsl fragment
uniform sampler2D _BaseMap;
uniform vec4 _Tint;
uniform float _Cutoff;
in vec4 vColor;
in vec2 vUV;
out vec4 outColor;
void main() {
    vec4 c = texture(_BaseMap, vUV) * _Tint * vColor;
#ifdef _ALPHA_CLIP
    if (c.a < _Cutoff) discard;
#endif
    outColor = c;
}
    endglsl
end
