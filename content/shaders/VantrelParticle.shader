# Particles: one quad per particle, its vertex colour the particle's linear colour, uv 0..1 across the quad.
# The shape is cut with a hard edge, as everything in the pixel-art picture is: _Shape 0 is a disc, 1 a ring
# whose band is _RingWidth of the radius, 2 the whole square. A particle fades by dithering on the art-pixel
# grid anchored to the world ("_PixelOffset" is the world origin's place in render pixels), so it thins out
# pixel by pixel instead of turning translucent, and the pattern stays put while the camera pans.
shader Vantrel/Particle

property _Tint color 1 1 1 1 "Tint"
property _Shape int 0 "Shape"
property _RingWidth range 0 1 0.3 "Ring width"

pass Particle
    tag LightMode VantrelUnlit
    cull off
    zwrite off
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
uniform vec4 _Tint;
uniform int _Shape;
uniform float _RingWidth;
uniform vec4 _PixelOffset;
in vec4 vColor;
in vec2 vUV;
out vec4 outColor;

float Bayer4(vec2 p) {
    ivec2 i = ivec2(mod(floor(p), 4.0));
    int m[16] = int[16](0, 8, 2, 10, 12, 4, 14, 6, 3, 11, 1, 9, 15, 7, 13, 5);
    return (float(m[i.y * 4 + i.x]) + 0.5) / 16.0;
}

void main() {
    float r = length(vUV * 2.0 - 1.0);
    if (_Shape != 2 && r > 1.0) discard;
    if (_Shape == 1 && r < 1.0 - _RingWidth) discard;
    vec4 c = vColor * _Tint;
    // Four steps of fade, each a clean ordered pattern.
    float a = ceil(clamp(c.a, 0.0, 1.0) * 4.0 - 0.001) / 4.0;
    if (a < Bayer4(gl_FragCoord.xy - _PixelOffset.xy)) discard;
    outColor = vec4(c.rgb, 1.0);
}
    endglsl
end
