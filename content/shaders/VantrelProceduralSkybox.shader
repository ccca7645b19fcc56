# The procedural sky: a gradient from the bottom to the top of the view in a few flat bands, through shadow,
# midtone and highlight colours, brightened towards the sun. Drawn on the sky mesh around the camera at the far
# depth, so it shows only where nothing else was drawn.
shader Vantrel/Procedural Skybox

property _SkySunGradientWeight range 0 1 0.3 "Sun gradient"
property _ColorMin color 0.42 0.6 0.78 1 "Shadow"
property _ColorMid color 0.6 0.78 0.9 1 "Midtone"
property _ColorMax color 0.86 0.94 0.98 1 "Highlight"
property _ColorBottom float 0 "Gradient end"
property _ColorTop float 1 "Gradient start"
property _ColorQuantizationMultiplier float 6 "Bands"
property _CloudColor color 1 1 1 1 "Clouds"

pass Sky
    cull off
    zwrite off
    ztest lequal
    glsl vertex
uniform mat4 _ObjectToWorld;
uniform mat4 _MatrixVP;
layout(location = 0) in vec3 inPosition;
out vec3 vDirection;
void main() {
    vDirection = inPosition;
    vec4 clip = _MatrixVP * (_ObjectToWorld * vec4(inPosition, 1.0));
    gl_Position = clip.xyww;
}
    endglsl
    glsl fragment
uniform float _SkySunGradientWeight;
uniform vec4 _ColorMin;
uniform vec4 _ColorMid;
uniform vec4 _ColorMax;
uniform float _ColorBottom;
uniform float _ColorTop;
uniform float _ColorQuantizationMultiplier;
uniform int _DirectionalLightCount;
uniform vec4 _DirectionalLightDirectionsAndMasks[4];
in vec3 vDirection;
out vec4 outColor;
void main() {
    vec3 d = normalize(vDirection);
    vec3 sun = _DirectionalLightCount > 0 ? normalize(_DirectionalLightDirectionsAndMasks[0].xyz)
                                          : normalize(vec3(0.35, 0.8, -0.45));
    float h = d.y * 0.5 + 0.5;
    float span = max(abs(_ColorTop - _ColorBottom), 1e-3);
    float t = clamp((h - min(_ColorBottom, _ColorTop)) / span, 0.0, 1.0);
    t = mix(t, max(dot(d, sun), 0.0), _SkySunGradientWeight);
    float bands = max(_ColorQuantizationMultiplier, 1.0);
    t = floor(t * bands + 0.5) / bands;
    vec3 c = t < 0.5 ? mix(_ColorMin.rgb, _ColorMid.rgb, t * 2.0) : mix(_ColorMid.rgb, _ColorMax.rgb, t * 2.0 - 1.0);
    outColor = vec4(c, 1.0);
}
    endglsl
end
