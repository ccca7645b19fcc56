# The look of objects hidden behind occluders: where the object lies behind the depth drawn so far
# ("_CameraDepthTexture", a copy of the occluders' depth), it shows as a flat silhouette in a checker of
# pixels; where it is in front, nothing is drawn (the non-occluding pass draws it normally).
shader Vantrel/Occluded

property _SilhouetteColor color 0.1 0.12 0.2 1 "Silhouette"

pass Occluded
    zwrite off
    ztest always
    glsl vertex
uniform mat4 _ObjectToWorld;
uniform mat4 _MatrixVP;
layout(location = 0) in vec3 inPosition;
void main() { gl_Position = _MatrixVP * (_ObjectToWorld * vec4(inPosition, 1.0)); }
    endglsl
    glsl fragment
uniform sampler2D _CameraDepthTexture;
uniform vec4 _CameraBufferSize;
uniform vec4 _SilhouetteColor;
out vec4 outColor;
void main() {
    float scene = texelFetch(_CameraDepthTexture, ivec2(gl_FragCoord.xy), 0).r;
    if (gl_FragCoord.z <= scene) discard;
    if (mod(floor(gl_FragCoord.x) + floor(gl_FragCoord.y), 2.0) > 0.5) discard;
    outColor = _SilhouetteColor;
}
    endglsl
end
