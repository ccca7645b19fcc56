# Bushes and rocks of the world dressing: solid low-poly meshes in their vertex colour, lit by their own
# normals (through the instance's inverse transpose) in flat light bands. Under _PLACE_INSTANCING the
# instance comes from the dressing's buffers.
# No opaque pre-pass, like the grass: the geometry pass depth-tests the instances on its own.
shader Vantrel/Zizar Foliage

property _Tint color 1 1 1 1 "Tint"
property _LightBands float 4 "Light bands"

glsl common
uniform mat4 _ObjectToWorld;
uniform mat4 _WorldToObject;
uniform mat4 _MatrixVP;
uniform vec4 _Time;
uniform vec4 _InstanceRendererCenter;
uniform vec4 _InstanceRendererFadeParams;
#ifdef SHADER_STAGE_VERTEX
layout(location = 0) in vec3 inPosition;
layout(location = 1) in vec3 inNormal;
layout(location = 3) in vec4 inColor;
#ifdef _PLACE_INSTANCING
// The instance records of the world dressing, reached through the draw's run of the index list (its float
// copy, 1024 entries to a row): the record texture holds per record the three rows of its local-to-world matrix and its sprite normal, 256
// records to a row.
uniform sampler2D _PlaceIndexTexture;
uniform sampler2D _PlaceInstanceTexture;
uniform float _IndexBufferStart;
// One GPU instance draws a batch of copies of the mesh; UV set 3's x numbers the copy.
layout(location = 7) in vec4 inBatch;
uniform float _PlaceBatchSize;
uniform float _PlaceInstanceCount;
// The draw's first _PlaceNearCount instances are drawn in full, a batch of copies per GPU instance (the
// first _PlaceNearBatches GPU instances, worked out on the CPU: an integer division costs the software
// renderer's vertex stage dearly); the rest
// (chunks in the far band) as one camera-facing triangle each, _PlaceTrianglesPerCopy of them to a copy of
// the template (UV set 3's y = 3 x triangle + corner). Column k of _PlaceFarShape: corner k's offset along
// the camera's right, its height and its sway weight; of _PlaceFarColors: its colour.
uniform float _PlaceNearCount;
uniform float _PlaceNearBatches;
uniform float _PlaceTrianglesPerCopy;
uniform mat4 _PlaceFarShape;
uniform mat4 _PlaceFarColors;
// The dressing instance of this vertex, or -1 for a copy past the draw's instances; farCorner is the corner
// of its far triangle, or -1 where the instance is drawn in full.
int PlaceInstance(out int farCorner) {
    int batch = int(_PlaceBatchSize + 0.5);
    int nearCount = int(_PlaceNearCount + 0.5);
    int nearBatches = int(_PlaceNearBatches + 0.5);
    int copy = int(inBatch.x + 0.5);
    farCorner = -1;
    if (gl_InstanceID < nearBatches) {
        int instance = gl_InstanceID * batch + copy;
        return instance < nearCount ? instance : -1;
    }
    int perCopy = max(int(_PlaceTrianglesPerCopy + 0.5), 1);
    float code = inBatch.y + 0.5;
    int triangle = int(code * (1.0 / 3.0));
    farCorner = int(code) - 3 * triangle;
    int instance = nearCount + ((gl_InstanceID - nearBatches) * batch + copy) * perCopy + triangle;
    return instance < int(_PlaceInstanceCount + 0.5) ? instance : -1;
}
// A far triangle's corner in the world: across the camera's right from the instance's root, up its axis.
vec3 FarCorner(mat4 l2w, int corner) {
    vec4 shape = _PlaceFarShape[corner];
    vec3 right = vec3(_MatrixVP[0][0], 0.0, _MatrixVP[2][0]);
    right = dot(right, right) > 1e-12 ? normalize(right) : vec3(1.0, 0.0, 0.0);
    return l2w[3].xyz + right * (shape.x * length(l2w[0].xyz)) + l2w[1].xyz * shape.y;
}
#endif
out vec3 vWorldPos;
out vec3 vNormal;
out vec4 vColor;
out float vFade;
// False for the copies of the last batch past the draw's instances.
bool InstanceMatrices(out mat4 l2w, out mat4 w2l, out vec3 spriteNormal, out int farCorner) {
    farCorner = -1;
#ifdef _PLACE_INSTANCING
    int instance = PlaceInstance(farCorner);
    if (instance < 0) {
        l2w = mat4(1.0);
        w2l = mat4(1.0);
        spriteNormal = vec3(0.0, 1.0, 0.0);
        return false;
    }
    int slot = int(_IndexBufferStart + 0.5) + instance;
    int entry = int(texelFetch(_PlaceIndexTexture, ivec2(slot & 1023, slot >> 10), 0).r + 0.5);
    ivec2 at = ivec2((entry & 255) * 4, entry >> 8);
    vec4 r0 = texelFetch(_PlaceInstanceTexture, at, 0);
    vec4 r1 = texelFetch(_PlaceInstanceTexture, at + ivec2(1, 0), 0);
    vec4 r2 = texelFetch(_PlaceInstanceTexture, at + ivec2(2, 0), 0);
    l2w = transpose(mat4(r0, r1, r2, vec4(0.0, 0.0, 0.0, 1.0)));
    // The inverse transpose of the linear part, up to its scale (the normal is normalised after): the
    // rows' cofactors, with the determinant's sign.
    vec3 c0 = cross(r1.xyz, r2.xyz);
    vec3 c1 = cross(r2.xyz, r0.xyz);
    vec3 c2 = cross(r0.xyz, r1.xyz);
    float s = dot(r0.xyz, c0) < 0.0 ? -1.0 : 1.0;
    // Columns c0..c2: transpose(mat3(w2l)) below is then the cofactor matrix, rows c0..c2.
    w2l = mat4(vec4(c0 * s, 0.0), vec4(c1 * s, 0.0), vec4(c2 * s, 0.0), vec4(0.0, 0.0, 0.0, 1.0));
    spriteNormal = vec3(0.0, 1.0, 0.0);
#else
    l2w = _ObjectToWorld;
    w2l = _WorldToObject;
    spriteNormal = vec3(0.0, 1.0, 0.0);
#endif
    return true;
}
// 1 inside the fade start, falling to 0 at the render distance (flat distance to the streaming centre).
float DistanceFade(vec3 world) {
    float range = max(_InstanceRendererFadeParams.x, 0.001);
    float start = _InstanceRendererFadeParams.y * range;
    float d = length(world.xz - _InstanceRendererCenter.xz);
    if (_InstanceRendererFadeParams.x <= 0.0) return 1.0;
    return clamp((range - d) / max(range - start, 0.001), 0.0, 1.0);
}
void main() {
    mat4 l2w, w2l;
    vec3 spriteNormal;
    int farCorner;
    if (!InstanceMatrices(l2w, w2l, spriteNormal, farCorner)) {
        // Beyond the far plane: the whole copy is clipped away.
        vWorldPos = vec3(0.0);
        vNormal = vec3(0.0, 1.0, 0.0);
        vColor = vec4(0.0);
        vFade = 0.0;
        gl_Position = vec4(0.0, 0.0, 2.0, 1.0);
        return;
    }
    vec4 world = l2w * vec4(inPosition, 1.0);
    vec3 normal = transpose(mat3(w2l)) * inNormal;
    vec3 rgb = inColor.rgb;
#ifdef _PLACE_INSTANCING
    if (farCorner >= 0) {
        world = vec4(FarCorner(l2w, farCorner), 1.0);
        normal = l2w[1].xyz;
        rgb = _PlaceFarColors[farCorner].rgb;
    }
#endif
    vWorldPos = world.xyz;
    vNormal = normalize(normal);
    vColor = vec4(rgb, 1.0);
    vFade = DistanceFade(world.xyz);
    gl_Position = _MatrixVP * world;
}
#endif
#ifdef SHADER_STAGE_FRAGMENT
in vec3 vWorldPos;
in vec3 vNormal;
in vec4 vColor;
in float vFade;
uniform vec4 _Tint;
float Bayer4(vec2 p) {
    ivec2 i = ivec2(mod(p, 4.0));
    int m[16] = int[16](0, 8, 2, 10, 12, 4, 14, 6, 3, 11, 1, 9, 15, 7, 13, 5);
    return (float(m[i.y * 4 + i.x]) + 0.5) / 16.0;
}
vec4 BaseColor() {
    // Instances far out dissolve in an ordered pattern instead of popping.
    if (Bayer4(gl_FragCoord.xy) >= vFade) discard;
    return _Tint * vColor;
}
#endif
endglsl

pass VantrelLit
    tag LightMode VantrelLit
    multi_compile _ _PLACE_INSTANCING
    glsl vertex
    endglsl
    glsl fragment
uniform int _DirectionalLightCount;
uniform vec4 _DirectionalLightColors[4];
uniform vec4 _DirectionalLightDirectionsAndMasks[4];
uniform vec4 _AmbientLight;
uniform float _LightBands;
out vec4 outColor;
float Band(float x) {
    float bands = max(_LightBands, 1.0);
    return floor(clamp(x, 0.0, 1.0) * bands + 0.5) / bands;
}
void main() {
    vec4 base = BaseColor();
    vec3 n = normalize(vNormal);
    vec3 light = vec3(0.32, 0.36, 0.42) + _AmbientLight.rgb;
    if (_DirectionalLightCount <= 0) light += vec3(1.0, 0.96, 0.88) * Band(dot(n, normalize(vec3(0.35, 0.8, -0.45))));
    for (int i = 0; i < min(_DirectionalLightCount, 4); ++i)
        light += _DirectionalLightColors[i].rgb * Band(dot(n, normalize(_DirectionalLightDirectionsAndMasks[i].xyz)));
    outColor = vec4(base.rgb * light, 1.0);
}
    endglsl
end

pass ShadowCaster
    tag LightMode ShadowCaster
    multi_compile _ _PLACE_INSTANCING
    colormask 0
    glsl vertex
    endglsl
    glsl fragment
void main() {
    BaseColor();
}
    endglsl
end
