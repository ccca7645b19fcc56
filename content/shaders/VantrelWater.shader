# The oil-spill water. Each fragment finds its oil-grid cell from the world position ("_WorldGridRect",
# "_WorldGridRenderTextureTexelSize"); cells are stored turned by a half turn (cell x, y at texel w-1-x,
# h-1-y). Red of the drawn oil ("_WorldGridRenderTexture", sampled linear) is the oil as it fades; green
# codes the area (round(g * 256) - 1), whose look comes from "_WorldGridAreaWaterSettings" (dirtiness,
# opaqueness, temperature). Clean water takes its colours from the palette's clean colour sets (cold,
# temperate, warm by the area's temperature) and dirty water from the dirty set; without a palette it uses
# the fallback colours below. A cleaned area flashes in "_CleanWaterEffectColor" for
# "_CleanWaterEffectDuration" seconds from "_CleanWaterEffectStartTime". Waves are flat, quantised bands.
shader Vantrel/Water

property _CleanColor color 0.18 0.46 0.58 1 "Fallback clean water"
property _DirtyColor color 0.24 0.26 0.18 1 "Fallback dirty water"
property _OilColor color 0.06 0.05 0.045 1 "Oil"
property _OilSheenColor color 0.22 0.16 0.26 1 "Oil sheen"
property _FoamColor color 0.75 0.88 0.9 1 "Wave crest"

glsl common
uniform mat4 _ObjectToWorld;
uniform mat4 _MatrixVP;
#ifdef SHADER_STAGE_VERTEX
layout(location = 0) in vec3 inPosition;
out vec3 vWorldPos;
void main() {
    vec4 world = _ObjectToWorld * vec4(inPosition, 1.0);
    vWorldPos = world.xyz;
    gl_Position = _MatrixVP * world;
}
#endif
#ifdef SHADER_STAGE_FRAGMENT
in vec3 vWorldPos;
uniform sampler2D _WorldGridRenderTexture;
uniform vec4 _WorldGridRenderTextureTexelSize;
uniform vec4 _WorldGridRect;
uniform int _WorldGridRenderOil;
uniform vec4 _WorldGridAreaWaterSettings[16];
uniform float _CleanWaterEffectAreaIndex;
uniform float _CleanWaterEffectStartTime;
uniform float _CleanWaterEffectDuration;
uniform vec4 _CleanWaterEffectColor;
uniform vec4 _Time;
uniform vec4 _ColorSetData[256];
uniform vec4 _ColorRampData[64];
uniform vec4 _ColorRampColors[960];
uniform int _CleanColdColorSet;
uniform int _CleanTemperateColorSet;
uniform int _CleanWarmColorSet;
uniform int _DirtyColorSet;
uniform float _CleanShadeAccumulation;
uniform float _DirtyShadeAccumulation;
uniform float _WaterShadeQuantization;
uniform vec4 _WaterWaveNoiseScale;
uniform float _WaterWaveNoiseSpeed;
uniform float _WaterWaveNoiseStrength;
uniform vec4 _CleanColor;
uniform vec4 _DirtyColor;
uniform vec4 _OilColor;
uniform vec4 _OilSheenColor;
uniform vec4 _FoamColor;

// The colour `shade` (0 lightest) of a palette colour set, or the fallback when the set has no ramp colours.
vec3 SetColor(int set, float shade, vec3 fallback) {
    vec4 data = _ColorSetData[clamp(set, 0, 255)];
    int ramp = clamp(int(data.x), 0, 63);
    int count = int(_ColorRampData[ramp].x);
    if (count <= 0 || data.z <= 0.0) return fallback * (1.0 - 0.18 * shade);
    int index = clamp(int(data.y) + int(shade), 0, min(count, 15) - 1);
    return _ColorRampColors[ramp * 15 + index].rgb;
}

float WaveNoise(vec2 p) {
    float t = _Time.y * _WaterWaveNoiseSpeed;
    vec2 f = max(_WaterWaveNoiseScale.xy, vec2(1e-3));
    float v = sin(p.x * f.x + t) * 0.5 + sin(p.y * f.y * 1.3 - t * 0.8) * 0.5;
    v += _WaterWaveNoiseScale.w * sin((p.x + p.y) * f.x * _WaterWaveNoiseScale.z + t * 1.7);
    return v;
}

vec4 WaterColor() {
    // The cell under this fragment.
    vec2 dims = _WorldGridRenderTextureTexelSize.zw;
    vec2 cellSize = _WorldGridRect.zw / max(dims, vec2(1.0));
    vec2 local = (vWorldPos.xz - _WorldGridRect.xy) / max(cellSize, vec2(1e-6));
    bool inside = dims.x > 0.0 && all(greaterThanEqual(local, vec2(0.0))) && all(lessThan(local, dims));
    float oil = 0.0;
    int area = -1;
    if (inside) {
        ivec2 cell = ivec2(floor(local));
        ivec2 texel = ivec2(dims) - 1 - cell;
        vec4 s = texelFetch(_WorldGridRenderTexture, texel, 0);
        oil = _WorldGridRenderOil != 0 ? smoothstep(0.05, 0.214, s.r) : 0.0;
        area = int(floor(s.g * 256.0 + 0.5)) - 1;
    }
    vec4 look = (area >= 0 && area < 16) ? _WorldGridAreaWaterSettings[area] : vec4(0.0, 0.0, 1.0, 0.0);
    // Waves in a few flat shades.
    float bands = max(_WaterShadeQuantization, 3.0);
    float wave = WaveNoise(vWorldPos.xz) * max(_WaterWaveNoiseStrength, 0.35);
    float shade = clamp(floor((wave * 0.5 + 0.5) * bands) , 0.0, bands - 1.0);
    float shadeStep = shade / (bands - 1.0);
    // Clean water by temperature, then towards the dirty set by the area's dirtiness.
    float temperature = look.z;
    int cleanSet = temperature < 0.33 ? _CleanColdColorSet : (temperature < 0.66 ? _CleanTemperateColorSet : _CleanWarmColorSet);
    vec3 clean = SetColor(cleanSet, shadeStep * (1.0 + _CleanShadeAccumulation) * 2.0, _CleanColor.rgb);
    vec3 dirty = SetColor(_DirtyColorSet, shadeStep * (1.0 + _DirtyShadeAccumulation) * 2.0, _DirtyColor.rgb);
    float dirtiness = floor(clamp(look.x, 0.0, 1.0) * 4.0 + 0.5) / 4.0;
    vec3 water = mix(clean, dirty, dirtiness);
    if (shade >= bands - 1.0 && dirtiness < 0.5) water = mix(water, _FoamColor.rgb, 0.35);
    // Oil on top, with a sheen band on the wave crests.
    vec3 oilColor = shade >= bands - 1.0 ? _OilSheenColor.rgb : _OilColor.rgb;
    vec3 color = mix(water, oilColor, step(0.5, oil));
    // The clean-water flash of an area that was just cleaned.
    if (area >= 0 && float(area) == _CleanWaterEffectAreaIndex && _CleanWaterEffectDuration > 0.0) {
        float t = (_Time.y - _CleanWaterEffectStartTime) / _CleanWaterEffectDuration;
        if (t >= 0.0 && t < 1.0) color = mix(color, _CleanWaterEffectColor.rgb, floor((1.0 - t) * 4.0) / 4.0 * 0.6);
    }
    return vec4(color, 1.0);
}
#endif
endglsl

pass Water
    tag LightMode VantrelUnlit
    glsl vertex
    endglsl
    glsl fragment
out vec4 outColor;
void main() { outColor = WaterColor(); }
    endglsl
end

pass WaterPrePass
    tag LightMode VantrelWaterPrePass
    glsl vertex
    endglsl
    glsl fragment
out vec4 outColor;
void main() { outColor = WaterColor(); }
    endglsl
end
