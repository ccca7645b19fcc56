# Instanced props of the mesh instancer: instance k of the draw takes its matrices from record k of
# "_TransformBuffer" (local-to-world, world-to-local) and its surface normal and random height from record k
# of "_SpriteBuffer". Lit like the lit surfaces; the height varies the colour a little between instances.
shader Vantrel/Mesh Instanced

property _Tint color 1 1 1 1 "Tint"
property _HeightShade range 0 1 0.25 "Height shading"
property _LightBands float 4 "Light bands"

glsl common
uniform mat4 _MatrixVP;
#ifdef SHADER_STAGE_VERTEX
struct TransformData { mat4 transformMatrix; mat4 transformMatrixInverse; };
struct SpriteData { vec3 normal; float height; };
layout(std430) readonly buffer _TransformBuffer { TransformData transforms[]; };
layout(std430) readonly buffer _SpriteBuffer { SpriteData sprites[]; };
layout(location = 0) in vec3 inPosition;
layout(location = 1) in vec3 inNormal;
layout(location = 3) in vec4 inColor;
out vec3 vNormal;
out vec4 vColor;
out float vHeight;
void main() {
    TransformData t = transforms[gl_InstanceID];
    vec4 world = t.transformMatrix * vec4(inPosition, 1.0);
    vNormal = normalize(transpose(mat3(t.transformMatrixInverse)) * inNormal);
    vColor = inColor;
    vHeight = sprites[gl_InstanceID].height;
    gl_Position = _MatrixVP * world;
}
#endif
endglsl

pass VantrelLit
    tag LightMode VantrelLit
    glsl vertex
    endglsl
    glsl fragment
uniform vec4 _Tint;
uniform float _HeightShade;
uniform float _LightBands;
uniform int _DirectionalLightCount;
uniform vec4 _DirectionalLightColors[4];
uniform vec4 _DirectionalLightDirectionsAndMasks[4];
uniform vec4 _AmbientLight;
in vec3 vNormal;
in vec4 vColor;
in float vHeight;
out vec4 outColor;
float Band(float x) {
    float bands = max(_LightBands, 1.0);
    return floor(clamp(x, 0.0, 1.0) * bands + 0.5) / bands;
}
void main() {
    vec3 n = normalize(vNormal);
    vec3 light = vec3(0.32, 0.36, 0.42) + _AmbientLight.rgb;
    if (_DirectionalLightCount <= 0) light += vec3(1.0, 0.96, 0.88) * Band(dot(n, normalize(vec3(0.35, 0.8, -0.45))));
    for (int i = 0; i < min(_DirectionalLightCount, 4); ++i)
        light += _DirectionalLightColors[i].rgb * Band(dot(n, normalize(_DirectionalLightDirectionsAndMasks[i].xyz)));
    vec3 base = _Tint.rgb * vColor.rgb * (1.0 - _HeightShade + _HeightShade * vHeight * 2.0);
    outColor = vec4(base * light, 1.0);
}
    endglsl
end
