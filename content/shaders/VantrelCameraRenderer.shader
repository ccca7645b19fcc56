# The pipeline's copy shader. Both passes draw one full-screen triangle over the viewport and read
# _SourceTexture across it: pass 0 copies colour, pass 1 writes the source's depth into the target's depth
# buffer (no colour), so a low-resolution scene depth can be stretched over a full-resolution target.
shader Hidden/Vantrel/Camera Renderer

property _SourceTexture texture black "Source"

glsl common
#ifdef SHADER_STAGE_VERTEX
out vec2 uv;
void main() {
    vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2));
    uv = p;
    gl_Position = vec4(p * 2.0 - 1.0, 0.0, 1.0);
}
#endif
endglsl

pass CopyColor
    cull off
    zwrite off
    ztest always
    glsl vertex
    endglsl
    glsl fragment
uniform sampler2D _SourceTexture;
in vec2 uv;
out vec4 outColor;
void main() { outColor = texture(_SourceTexture, uv); }
    endglsl
end

pass CopyDepth
    cull off
    zwrite on
    ztest always
    colormask 0
    glsl vertex
    endglsl
    glsl fragment
uniform sampler2D _SourceTexture;
in vec2 uv;
void main() { gl_FragDepth = texture(_SourceTexture, uv).r; }
    endglsl
end
