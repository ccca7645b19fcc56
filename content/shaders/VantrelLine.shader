# Pixel-art lines: ropes, cables and wires drawn as one-pixel line segments of the low-resolution buffer, so
# every line is a whole number of pixels wide however far it is. Colour = tint, shaded by "_ShadeMapShade",
# a touch of the vertex colour ("_VertexColorAmount") and the emission. A mesh whose "_CatenaryMeshData".x is
# positive is a straight line of 2x + 1 vertices along its x axis that is bent into a hanging cable: vertex x
# maps to t = x / 2x_max + 1/2, placed at the object's origin + span × t, lowered by sag × the chain's arc
# (("_CatenaryData") = span xyz, sag w). The line pre-pass writes the same lines into the line buffer.
shader Vantrel/Line

property _Tint color 1 1 1 1 "Tint"
property _Emission color 0 0 0 1 "Emission"
property _ColorSet0 int 0 "Colour set"
property _ShadeMapShade range 0 1 0 "Shade"
property _VertexColorAmount range 0 1 0.15 "Vertex colour"
property _CatenaryData vector 0 0 0 0 "Span and sag"
property _CatenaryMeshData vector -0.5 0 0 0 "Half length in vertices"

glsl common
uniform mat4 _ObjectToWorld;
uniform mat4 _MatrixVP;
#ifdef SHADER_STAGE_VERTEX
uniform vec4 _CatenaryData;
uniform vec4 _CatenaryMeshData;
layout(location = 0) in vec3 inPosition;
layout(location = 3) in vec4 inColor;
out vec4 vColor;
// The arc of a hanging chain at fraction t: 0 at the ends, 1 in the middle (k = 2).
float CatenaryShape(float t) {
    float c = cosh(2.0);
    return (c - cosh(2.0 * (2.0 * clamp(t, 0.0, 1.0) - 1.0))) / (c - 1.0);
}
void main() {
    vec3 world;
    if (_CatenaryMeshData.x > 0.0) {
        float t = inPosition.x / (2.0 * _CatenaryMeshData.x) + 0.5;
        vec3 origin = _ObjectToWorld[3].xyz;
        world = origin + _CatenaryData.xyz * t - vec3(0.0, _CatenaryData.w * CatenaryShape(t), 0.0);
    } else {
        world = (_ObjectToWorld * vec4(inPosition, 1.0)).xyz;
    }
    vColor = inColor;
    gl_Position = _MatrixVP * vec4(world, 1.0);
}
#endif
#ifdef SHADER_STAGE_FRAGMENT
uniform vec4 _Tint;
uniform vec4 _Emission;
uniform float _ShadeMapShade;
uniform float _VertexColorAmount;
in vec4 vColor;
vec4 LineColor() {
    vec3 c = _Tint.rgb * mix(vec3(1.0), vColor.rgb, _VertexColorAmount);
    c *= 1.0 - 0.6 * _ShadeMapShade;
    return vec4(c + _Emission.rgb, _Tint.a);
}
#endif
endglsl

pass VantrelLit
    tag LightMode VantrelLit
    cull off
    glsl vertex
    endglsl
    glsl fragment
out vec4 outColor;
void main() {
    outColor = LineColor();
}
    endglsl
end

pass VantrelLinePrePass
    tag LightMode VantrelLinePrePass
    cull off
    glsl vertex
    endglsl
    glsl fragment
out vec4 outColor;
void main() {
    outColor = LineColor();
}
    endglsl
end
