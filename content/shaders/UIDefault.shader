# The UI: coloured, textured triangles in target pixels, blended in linear space over the picture.
shader UI/Default

property _MainTex texture white "Texture"

pass
    blend src_alpha one_minus_src_alpha one one_minus_src_alpha
    cull off
    zwrite off
    ztest always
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
uniform sampler2D _MainTex;
in vec4 vColor;
in vec2 vUV;
out vec4 outColor;
void main() {
    outColor = texture(_MainTex, vUV) * vColor;
}
    endglsl
end
