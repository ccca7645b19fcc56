# One flat colour, no lighting: signs, stars and markers.
shader Unlit/Color

property _Color color 1 1 1 1 "Colour"

pass
    glsl vertex
uniform mat4 _ObjectToWorld;
uniform mat4 _MatrixVP;
layout(location = 0) in vec3 inPosition;
void main() {
    gl_Position = _MatrixVP * (_ObjectToWorld * vec4(inPosition, 1.0));
}
    endglsl
    glsl fragment
uniform vec4 _Color;
out vec4 outColor;
void main() {
    outColor = _Color;
}
    endglsl
end
