# The UI: coloured, textured triangles in target pixels, blended in linear space over the picture. The
# third texture coordinate is 1 for plain coloured geometry (no texture read), 0 for textured.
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
out vec3 vUV;
void main() {
    vColor = inColor;
    vUV = inUV.xyz;
    gl_Position = _MatrixVP * (_ObjectToWorld * vec4(inPosition, 1.0));
}
    endglsl
    glsl fragment
uniform sampler2D _MainTex;
in vec4 vColor;
in vec3 vUV;
out vec4 outColor;
void main() {
    // A third coordinate of 1 marks plain coloured geometry, which samples nothing.
    vec4 texel = vUV.z > 0.5 ? vec4(1.0) : texture(_MainTex, vUV.xy);
    outColor = texel * vColor;
}
    endglsl
end
