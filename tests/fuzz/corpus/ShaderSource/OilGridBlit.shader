# The oil as drawn on the water follows the grid's data texture softly: every physics step each channel of
# the previous drawn texel moves at most _SlurpTime towards the data texel. A cleaned cell's oil (red) fades
# out over the manager's slurpFadeTime; the area code (green) never changes in the data, so it stays exactly
# as it is. Both textures are sRGB: the step works on linear values, and the unchanged green is written back
# to the same byte.
shader Morvane/OilGridBlit

property _MainTex texture black "Drawn oil (previous step)"
property _DataTex texture black "Oil grid data"
property _SlurpTime float 1 "Largest change per step"

pass OilGridBlit
    cull off
    zwrite off
    ztest always
    glsl vertex
out vec2 uv;

void main() {
    // One triangle covering the whole target; texture coordinates 0..1 across it.
    vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2));
    uv = p;
    gl_Position = vec4(p * 2.0 - 1.0, 0.0, 1.0);
}
    endglsl
    glsl fragment
uniform sampler2D _MainTex;
uniform sampler2D _DataTex;
uniform float _SlurpTime;

in vec2 uv;
out vec4 outColor;

void main() {
    // Same size as the target: read texels, never filtered neighbours.
    ivec2 texel = ivec2(gl_FragCoord.xy);
    vec4 previous = texelFetch(_MainTex, texel, 0);
    vec4 target = texelFetch(_DataTex, texel, 0);
    float maxChange = clamp(_SlurpTime, 0.0, 1.0);
    outColor = previous + clamp(target - previous, -maxChange, maxChange);
}
    endglsl
end
