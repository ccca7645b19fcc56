# Preview of an oil grid's data texture, drawn over a whole target: oil in red, the area code as a tint from
# green. Cells are stored turned by a half turn (cell x, y at texel w-1-x, h-1-y), so the preview turns the
# texture back: the target's lower-left corner shows cell (0, 0), the grid's minimum corner.
shader Vantrel/WorldGridEditor

property _WorldGridTexture texture black "Grid data"
property _WaterColor color 0.1 0.25 0.45 1 "Water"
property _OilColor color 0.05 0.04 0.03 1 "Oil"

pass WorldGridEditor
    cull off
    zwrite off
    ztest always
    glsl vertex
out vec2 uv;

void main() {
    vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2));
    uv = p;
    gl_Position = vec4(p * 2.0 - 1.0, 0.0, 1.0);
}
    endglsl
    glsl fragment
uniform sampler2D _WorldGridTexture;
uniform vec4 _WaterColor;
uniform vec4 _OilColor;

in vec2 uv;
out vec4 outColor;

void main() {
    vec4 cell = texture(_WorldGridTexture, vec2(1.0) - uv);
    // Green is sampled linear: area index = round(g * 256) - 1; spread the eight areas over the hue wheel.
    float area = floor(cell.g * 256.0 + 0.5) - 1.0;
    vec3 areaTint = area < 0.0 ? vec3(0.0) : 0.5 + 0.5 * cos(6.2831853 * (area / 8.0 + vec3(0.0, 0.33, 0.67)));
    vec3 water = mix(_WaterColor.rgb, areaTint, area < 0.0 ? 0.0 : 0.35);
    // A cell holds oil when its stored red is at least half (128 of 255), which samples as 0.21404 linear.
    outColor = vec4(cell.r >= 0.21404 ? _OilColor.rgb : water, 1.0);
}
    endglsl
end
