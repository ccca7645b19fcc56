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
# Shadows of the directional lights darken the water by one flat shade, and point and spot lights (the
# harbour and station lamps) lay quantised pools of their colour on it.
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
// --- lights and shadows (the lighting pass's globals) ---
uniform int _DirectionalLightCount;
uniform vec4 _DirectionalLightColors[4];
uniform vec4 _DirectionalLightDirectionsAndMasks[4];
uniform vec4 _DirectionalLightShadowData[4];
uniform int _OtherLightCount;
uniform int _LightIndexCount;
uniform vec4 _LightIndices[2];
uniform vec4 _OtherLightColors[64];
uniform vec4 _OtherLightPositions[64];
uniform vec4 _OtherLightDirectionsAndMasks[64];
uniform vec4 _OtherLightSpotAngles[64];
uniform vec4 _OtherLightShadowData[64];
uniform vec4 _OtherLightQuantizationData[64];
uniform float _VantrelMaskLights;
uniform float _ObjectRenderingLayers;
uniform int _CascadeCount;
uniform vec4 _CascadeCullingSpheres[4];
uniform vec4 _CascadeData[4];
uniform mat4 _DirectionalShadowMatrices[16];
uniform mat4 _OtherShadowMatrices[16];
uniform vec4 _OtherShadowTiles[16];
uniform vec4 _ShadowAtlasSize;
uniform vec4 _ShadowDistanceFade;
uniform float _DirectionalShadowSharpness;
uniform float _OtherShadowSharpness;
uniform sampler2DShadow _DirectionalShadowAtlas;
uniform sampler2DShadow _OtherShadowAtlas;
uniform mat4 _MatrixV;
uniform vec4 _WorldSpaceCameraPos;

// With masking off every light reaches every layer (the mask words then carry no layer bits).
bool LightReaches(float maskWord) {
    if (_VantrelMaskLights < 0.5) return true;
    return (floatBitsToUint(maskWord) & floatBitsToUint(_ObjectRenderingLayers)) != 0u;
}

// n x n comparisons around the position, n from the filter keywords (2x2 is one bilinear comparison).
float FilterShadow(sampler2DShadow atlas, vec3 positionSTS, float texel, int taps) {
    if (taps <= 1) return texture(atlas, positionSTS);
    float sum = 0.0;
    float start = -0.5 * float(taps - 1);
    for (int y = 0; y < taps; ++y)
        for (int x = 0; x < taps; ++x)
            sum += texture(atlas, positionSTS + vec3((start + float(x)) * texel, (start + float(y)) * texel, 0.0));
    return sum / float(taps * taps);
}

int DirectionalTaps() {
#if defined(_DIRECTIONAL_PCF7)
    return 4;
#elif defined(_DIRECTIONAL_PCF5)
    return 3;
#elif defined(_DIRECTIONAL_PCF3)
    return 2;
#else
    return 1;
#endif
}

int OtherTaps() {
#if defined(_OTHER_PCF7)
    return 4;
#elif defined(_OTHER_PCF5)
    return 3;
#elif defined(_OTHER_PCF3)
    return 2;
#else
    return 1;
#endif
}

// Pixel-art shadows stay crisp: sharpness above 1 pulls the filtered edge towards a hard step.
float Sharpen(float shadow, float sharpness) {
    return clamp((shadow - 0.5) * max(sharpness, 0.001) + 0.5, 0.0, 1.0);
}

// 1 lit, 0 fully shadowed by directional light i.
float DirectionalShadow(int i, vec3 positionWS, vec3 normalWS) {
    vec4 data = _DirectionalLightShadowData[i];
    if (data.x <= 0.0 || _CascadeCount <= 0) return 1.0;
    float depth = -(_MatrixV * vec4(positionWS, 1.0)).z;
    float fade = clamp((1.0 - depth * _ShadowDistanceFade.x) * _ShadowDistanceFade.y, 0.0, 1.0);
    int cascade = _CascadeCount;
    for (int c = 0; c < _CascadeCount; ++c) {
        vec3 d = positionWS - _CascadeCullingSpheres[c].xyz;
        if (dot(d, d) < _CascadeCullingSpheres[c].w) {
            cascade = c;
            break;
        }
    }
    if (cascade >= _CascadeCount) return 1.0;
    if (cascade == _CascadeCount - 1) {
        vec3 d = positionWS - _CascadeCullingSpheres[cascade].xyz;
        fade *= clamp((1.0 - dot(d, d) * _CascadeData[cascade].x) * _ShadowDistanceFade.z, 0.0, 1.0);
    }
    float strength = data.x * fade;
    if (strength <= 0.0) return 1.0;
    vec3 offset = normalWS * (data.z * _CascadeData[cascade].y);
    int tile = int(data.y) + cascade;
    vec4 sts = _DirectionalShadowMatrices[tile] * vec4(positionWS + offset, 1.0);
    float shadow = FilterShadow(_DirectionalShadowAtlas, sts.xyz, _ShadowAtlasSize.y, DirectionalTaps());
    shadow = Sharpen(shadow, _DirectionalShadowSharpness);
    return mix(1.0, shadow, strength);
}

// 1 lit, 0 fully shadowed by other light i (point lights pick the cube face the light ray leaves through).
float OtherShadow(int i, vec3 positionWS, vec3 normalWS, vec3 toLight) {
    vec4 data = _OtherLightShadowData[i];
    if (data.x <= 0.0) return 1.0;
    int tile = int(data.y);
    if (data.z > 0.5) {
        vec3 a = abs(-toLight);
        vec3 r = -toLight;
        int face = a.x >= a.y && a.x >= a.z ? (r.x > 0.0 ? 0 : 1) : (a.y >= a.z ? (r.y > 0.0 ? 2 : 3) : (r.z > 0.0 ? 4 : 5));
        tile += face;
    }
    vec4 tileData = _OtherShadowTiles[tile];
    vec3 offset = normalWS * tileData.w;
    vec4 sts = _OtherShadowMatrices[tile] * vec4(positionWS + offset, 1.0);
    vec3 p = sts.xyz / max(sts.w, 1e-6);
    p.xy = clamp(p.xy, tileData.xy, tileData.xy + tileData.z);
    float shadow = FilterShadow(_OtherShadowAtlas, p, _ShadowAtlasSize.w, OtherTaps());
    shadow = Sharpen(shadow, _OtherShadowSharpness);
    return mix(1.0, shadow, data.x);
}

// Distance attenuation, shaped and quantised into a few rings for the pixel-art look.
float OtherAttenuation(int i, float distanceSqr) {
    vec4 q = _OtherLightQuantizationData[i];
    float range = max(_OtherLightPositions[i].w, 1e-4);
    float x = distanceSqr / (range * range);
    float a = clamp(1.0 - x * x, 0.0, 1.0);
    a = a * a / max(distanceSqr, 0.25) * 0.25 + a * 0.75;
    // The powers are the light's own, the same for every fragment: a power of 1 skips its pow.
    a = clamp(a, 0.0, 1.0);
    if (q.x != 1.0) a = pow(a, max(q.x, 0.01));
    if (q.z > 0.0) {
        float steps = q.w > 0.5 ? q.z : max(floor(q.z * range / 4.0 + 0.5), 1.0);
        a = ceil(a * steps - 0.001) / steps;
    }
    a = clamp(a, 0.0, 1.0);
    return q.y != 1.0 ? pow(a, max(q.y, 0.01)) : a;
}

// The pool of other light i on the flat water, with its shadow.
vec3 WaterPool(int i, vec3 n) {
    if (!LightReaches(_OtherLightDirectionsAndMasks[i].w)) return vec3(0.0);
    vec3 ray = _OtherLightPositions[i].xyz - vWorldPos;
    float distanceSqr = max(dot(ray, ray), 1e-5);
    vec3 l = ray * inversesqrt(distanceSqr);
    vec4 spot = _OtherLightSpotAngles[i];
    float cone = clamp(dot(_OtherLightDirectionsAndMasks[i].xyz, l) * spot.x + spot.y, 0.0, 1.0);
    float lit = OtherAttenuation(i, distanceSqr) * cone * cone * max(l.y, 0.0);
    if (lit <= 0.0) return vec3(0.0);
    return _OtherLightColors[i].rgb * lit * OtherShadow(i, vWorldPos, n, ray);
}

// The sun's shadows and the lamps' light on the flat water (normal up).
vec3 LightWater(vec3 color) {
    vec3 n = vec3(0.0, 1.0, 0.0);
    float shadow = 1.0;
    for (int i = 0; i < min(_DirectionalLightCount, 4); ++i) {
        if (!LightReaches(_DirectionalLightDirectionsAndMasks[i].w)) continue;
        shadow = min(shadow, DirectionalShadow(i, vWorldPos, n));
    }
    // One flat shade darker in shadow: the palette's look stays, the shadow shape reads.
    color *= mix(0.62, 1.0, step(0.5, shadow));
    vec3 pools = vec3(0.0);
#ifdef _LIGHTS_PER_OBJECT
    // Only the lamps whose range meets this tile of the sea: most tiles have none, and every light costs
    // every fragment of the tile its whole calculation.
    for (int j = 0; j < min(_LightIndexCount, 8); ++j) {
        int i = int(_LightIndices[j / 4][j % 4]);
        if (i >= 0 && i < _OtherLightCount) pools += WaterPool(i, n);
    }
#else
    for (int i = 0; i < min(_OtherLightCount, 64); ++i) pools += WaterPool(i, n);
#endif
    return color + color * pools;
}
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
    multi_compile _ _LIGHTS_PER_OBJECT
    multi_compile _ _DIRECTIONAL_PCF3 _DIRECTIONAL_PCF5 _DIRECTIONAL_PCF7
    multi_compile _ _OTHER_PCF3 _OTHER_PCF5 _OTHER_PCF7
    glsl vertex
    endglsl
    glsl fragment
out vec4 outColor;
void main() {
    vec4 c = WaterColor();
    outColor = vec4(LightWater(c.rgb), c.a);
}
    endglsl
end

pass WaterPrePass
    tag LightMode VantrelWaterPrePass
    multi_compile _ _LIGHTS_PER_OBJECT
    multi_compile _ _DIRECTIONAL_PCF3 _DIRECTIONAL_PCF5 _DIRECTIONAL_PCF7
    multi_compile _ _OTHER_PCF3 _OTHER_PCF5 _OTHER_PCF7
    glsl vertex
    endglsl
    glsl fragment
out vec4 outColor;
void main() {
    vec4 c = WaterColor();
    outColor = vec4(LightWater(c.rgb), c.a);
}
    endglsl
end
