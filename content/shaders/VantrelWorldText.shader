# The world-text overlay (render/pipeline/WorldText.h): one full-screen triangle that lays the overlay's
# opaque texels over the colour buffer, texel for pixel, and leaves the rest of the picture as it is.
shader Hidden/Vantrel/World Text

property _WorldTextTexture texture clear "Overlay"

pass WorldText
    blend off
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
uniform sampler2D _WorldTextTexture;
in vec2 uv;
out vec4 outColor;
void main() {
    vec4 texel = texelFetch(_WorldTextTexture, ivec2(uv * vec2(textureSize(_WorldTextTexture, 0))), 0);
    if (texel.a < 0.5) discard;
    outColor = vec4(texel.rgb, 1.0);
}
    endglsl
end
