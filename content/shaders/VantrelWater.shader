# The oil-spill water. Each fragment finds its oil-grid cell from the world position ("_WorldGridRect",
# "_WorldGridRenderTextureTexelSize"); cells are stored turned by a half turn (cell x, y at texel w-1-x,
# h-1-y). Red of the drawn oil ("_WorldGridRenderTexture") is the oil as it fades; green codes the area
# (round(g * 256) - 1), whose look comes from "_WorldGridAreaWaterSettings" (dirtiness, opaqueness,
# temperature). Clean water takes its colours from the palette's clean colour sets (cold, temperate, warm by
# the area's temperature), murky water from the dirty set; the murk lies in broad patches that shrink as the
# area's dirtiness falls, so an area visibly clears as it is cleaned. The water volumes set
# the sets, the shade bands and the waves: two octaves of value noise drifting with "_Time", stepped five
# times a second as a pixel-art animation would be, so the picture holds still between steps. The oil is
# blended across its cells and cut with a dithered, frayed edge: a dark slick with a brown rim and streaks
# of purple sheen. Dithers and noise are anchored to the world's art-pixel grid ("_PixelOffset"), so nothing
# crawls while the camera pans. A cleaned area flashes in "_CleanWaterEffectColor" for
# "_CleanWaterEffectDuration" seconds from "_CleanWaterEffectStartTime".
shader Vantrel/Water

property _CleanColor color 0.18 0.46 0.58 1 "Fallback clean water"
property _DirtyColor color 0.24 0.26 0.18 1 "Fallback dirty water"
property _OilColor color 0.06 0.05 0.045 1 "Fallback oil"
property _OilSheenColor color 0.22 0.16 0.26 1 "Fallback oil sheen"
property _FoamColor color 0.75 0.88 0.9 1 "Fallback wave crest"
property _OilColorSet int -1 "Palette colour set of the oil (dark, rim, sheen)"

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
uniform vec4 _PixelOffset;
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
uniform int _OilColorSet;

// Colour `index` (0 darkest) of a palette colour set, or the fallback shaded by the index when the set has
// no ramp colours. `count` is how many colours the set has (1 without a palette).
vec3 SetColor(int set, int index, vec3 fallback, out int count) {
    vec4 data = _ColorSetData[clamp(set, 0, 255)];
    int ramp = clamp(int(data.x), 0, 63);
    int colors = min(int(_ColorRampData[ramp].x), 15);
    if (set < 0 || colors <= 0 || data.z <= 0.0) {
        count = 5;
        return fallback * (0.7 + 0.12 * float(clamp(index, 0, 4)));
    }
    count = colors;
    int i = clamp(int(data.y) + index, 0, colors - 1);
    return _ColorRampColors[ramp * 15 + i].rgb;
}

// The art pixel under this fragment, counted from the world origin's art pixel: the same world point keeps
// the same number while the camera moves by whole art pixels.
vec2 ArtPixel() { return floor(gl_FragCoord.xy - _PixelOffset.xy); }

// The 4x4 ordered-dither threshold of pixel p: the matrix (0 8 2 10 / 12 4 14 6 / 3 11 1 9 / 15 7 13 5) by
// bits rather than a table, which the software rasterizer would read lane by lane.
float Bayer4(vec2 p) {
    ivec2 i = ivec2(mod(p, 4.0));
    int x = i.x ^ i.y;
    int m = ((x & 1) << 3) | ((i.y & 1) << 2) | (x & 2) | ((i.y >> 1) & 1);
    return (float(m) + 0.5) / 16.0;
}

float Hash(vec2 p) {
    p = fract(p * vec2(123.34, 456.21));
    p += dot(p, p + 45.32);
    return fract(p.x * p.y);
}

float ValueNoise(vec2 p) {
    vec2 i = floor(p);
    vec2 f = fract(p);
    vec2 u = f * f * (3.0 - 2.0 * f);
    return mix(mix(Hash(i), Hash(i + vec2(1.0, 0.0)), u.x), mix(Hash(i + vec2(0.0, 1.0)), Hash(i + 1.0), u.x), u.y);
}

// Game time in steps of a fifth of a second.
float SteppedTime() { return floor(_Time.y * 5.0) / 5.0; }

// 0..1: a long swell and a finer chop drifting across it.
float Waves(vec2 p) {
    float t = SteppedTime() * _WaterWaveNoiseSpeed;
    vec2 f = max(_WaterWaveNoiseScale.xy, vec2(1e-3)) * 0.25;
    float lacunarity = max(_WaterWaveNoiseScale.z, 1.0);
    float persistence = clamp(_WaterWaveNoiseScale.w, 0.0, 1.0);
    float v = ValueNoise(p * f + vec2(0.3, 1.0) * t * 0.35);
    v += persistence * ValueNoise(p * f * lacunarity + vec2(-0.6, 0.8) * t * 0.6 + 17.0);
    return v / (1.0 + persistence);
}

// The oil's cover of the cell under p, 0..1: the oil value of a cell, or 0 outside the grid.
float CellOil(ivec2 cell, vec2 dims) {
    if (cell.x < 0 || cell.y < 0 || cell.x >= int(dims.x) || cell.y >= int(dims.y)) return 0.0;
    vec4 s = texelFetch(_WorldGridRenderTexture, ivec2(dims) - 1 - cell, 0);
    return smoothstep(0.05, 0.214, s.r);
}

vec4 WaterColor() {
    vec2 art = ArtPixel();
    float t = SteppedTime();
    // 1. The cell under this fragment, its area, and the oil blended over the four nearest cells.
    vec2 dims = _WorldGridRenderTextureTexelSize.zw;
    vec2 cellSize = _WorldGridRect.zw / max(dims, vec2(1.0));
    vec2 local = (vWorldPos.xz - _WorldGridRect.xy) / max(cellSize, vec2(1e-6));
    bool inside = dims.x > 0.0 && all(greaterThanEqual(local, vec2(0.0))) && all(lessThan(local, dims));
    float oil = 0.0;
    int area = -1;
    if (inside) {
        vec4 s = texelFetch(_WorldGridRenderTexture, ivec2(dims) - 1 - ivec2(floor(local)), 0);
        area = int(floor(s.g * 256.0 + 0.5)) - 1;
        if (_WorldGridRenderOil != 0) {
            vec2 p = local - 0.5;
            ivec2 i = ivec2(floor(p));
            vec2 f = p - floor(p);
            oil = mix(mix(CellOil(i, dims), CellOil(i + ivec2(1, 0), dims), f.x),
                      mix(CellOil(i + ivec2(0, 1), dims), CellOil(i + ivec2(1, 1), dims), f.x), f.y);
        }
    }
    vec4 look = (area >= 0 && area < 16) ? _WorldGridAreaWaterSettings[area] : vec4(0.0, 0.0, 1.0, 0.0);

    // 2. Waves in flat shade bands, with foam flecks on the highest crests of clean water. Each noise and
    // palette look-up below is taken only where its result shows: the rasterizer skips a branch that no
    // fragment of a block takes, and an unused look-up would cost as much as a used one.
    float bands = max(_WaterShadeQuantization, 2.0);
    float strength = max(_WaterWaveNoiseStrength, 0.35);
    float w = clamp(0.5 + (Waves(vWorldPos.xz) - 0.5) * 1.8 * strength, 0.0, 0.999);
    int band = int(floor(w * bands));

    // 3. The murky look where the area is dirty: everywhere at full dirtiness, else in broad patches that
    // shrink towards their middles as the dirtiness falls, with a dithered seam of a few pixels at their
    // edges. The clean look elsewhere, by the area's temperature.
    float dirtiness = clamp(look.x, 0.0, 1.0);
    bool murky = dirtiness >= 1.0;
    if (!murky && dirtiness > 0.0) {
        float patches = ValueNoise(vWorldPos.xz * 0.09 + 31.0) * 0.7 + ValueNoise(vWorldPos.xz * 0.31 + 5.0) * 0.3;
        float murk = dirtiness * 1.1 - 0.05 - patches + (Bayer4(art) - 0.5) * 0.06;
        murky = murk > 0.0;
    }
    int count;
    vec3 color;
    if (murky) {
        int dirtyIndex = band - int(floor(_DirtyShadeAccumulation * 2.0 + 0.5));
        color = SetColor(_DirtyColorSet, dirtyIndex, _DirtyColor.rgb, count);
    } else {
        float temperature = look.z;
        int cleanSet = temperature < 0.33 ? _CleanColdColorSet : (temperature < 0.66 ? _CleanTemperateColorSet : _CleanWarmColorSet);
        int cleanIndex = band - int(floor(_CleanShadeAccumulation * 2.0 + 0.5));
        color = SetColor(cleanSet, cleanIndex, _CleanColor.rgb, count);
        if (w > 0.8) {
            float fleck = ValueNoise(vWorldPos.xz * 1.7 + vec2(t * 0.9, -t * 0.4));
            if (fleck > 0.78) color = SetColor(cleanSet, count - 1, _FoamColor.rgb, count);
        }
    }

    // 4. The slick: a frayed, dithered edge, a brown rim, a black body with streaks of sheen. The fraying
    // noise only moves the edge where the cover is partial.
    float cover = oil;
    if (oil >= 0.01 && oil <= 0.99)
        cover = oil + (ValueNoise(vWorldPos.xz * 1.3) - 0.5) * 0.3 * step(0.01, oil) * step(oil, 0.99);
    float edge = 0.5 + (Bayer4(art) - 0.5) * 0.3;
    if (cover > edge) {
        int oilCount;
        vec3 body = SetColor(_OilColorSet, band > int(bands) / 2 ? 1 : 0, _OilColor.rgb, oilCount);
        if (oilCount < 3) body = _OilColor.rgb;
        vec3 rim = oilCount >= 3 ? SetColor(_OilColorSet, 2, _OilColor.rgb, oilCount) : _OilColor.rgb * 1.6;
        vec3 oilColor = cover < 0.68 ? rim : body;
        if (cover > 0.8) {
            float sheen = ValueNoise(vWorldPos.xz * vec2(0.45, 0.9) + vec2(t * 0.12, t * 0.05));
            if (sheen > 0.66 && sheen < 0.74)
                oilColor = oilCount >= 4 ? SetColor(_OilColorSet, 3, _OilSheenColor.rgb, oilCount) : _OilSheenColor.rgb;
            if (sheen >= 0.74 && sheen < 0.77)
                oilColor = oilCount >= 5 ? SetColor(_OilColorSet, 4, _OilSheenColor.rgb, oilCount) : _OilSheenColor.rgb;
        }
        color = oilColor;
    }

    // 5. The clean-water flash of an area that was just cleaned.
    if (area >= 0 && float(area) == _CleanWaterEffectAreaIndex && _CleanWaterEffectDuration > 0.0) {
        float e = (_Time.y - _CleanWaterEffectStartTime) / _CleanWaterEffectDuration;
        if (e >= 0.0 && e < 1.0 && floor((1.0 - e) * 4.0) / 4.0 * 0.6 > Bayer4(art)) color = _CleanWaterEffectColor.rgb;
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
