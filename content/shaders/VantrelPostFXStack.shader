# The post-effect stack. Every pass draws one full-screen triangle; the pass numbers are the pipeline's
# contract (0 copy, 1-8 bloom, 9-13 colour LUT writers, 14 apply grading, 15 final rescale, 16 vignette).
shader Vantrel/Post FX Stack

property _PostFXSource texture black "Source"
property _PostFXSource2 texture black "Second source"
property _ColorGradingLUT texture black "Colour LUT"
property _FinalSrcBlend float 1
property _FinalDstBlend float 0

glsl common
#ifdef SHADER_STAGE_VERTEX
out vec2 uv;
void main() {
    vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2));
    uv = p;
    gl_Position = vec4(p * 2.0 - 1.0, 0.0, 1.0);
}
#endif
#ifdef SHADER_STAGE_FRAGMENT
uniform sampler2D _PostFXSource;
uniform sampler2D _PostFXSource2;
uniform vec4 _PostFXSource_TexelSize;
uniform float _BloomIntensity;
uniform vec4 _BloomThreshold;
uniform float _BloomBicubicUpsampling;
uniform float _BloomSamplerBlackBorder;
uniform float _BloomDither;
uniform float _BloomQuantization;
uniform float _BloomQuantizationCurve;
in vec2 uv;
out vec4 outColor;
vec4 SourceTexel(vec2 coord) {
    ivec2 size = textureSize(_PostFXSource, 0);
    return texelFetch(_PostFXSource, clamp(ivec2(floor(coord)), ivec2(0), size - 1), 0);
}
vec4 PassThrough() { return texture(_PostFXSource, uv); }

float Bayer4(vec2 p) {
    ivec2 i = ivec2(mod(p, 4.0));
    int m[16] = int[16](0, 8, 2, 10, 12, 4, 14, 6, 3, 11, 1, 9, 15, 7, 13, 5);
    return (float(m[i.y * 4 + i.x]) + 0.5) / 16.0;
}

// Bloom samples: outside the picture they are black with the black border on, else clamped to the edge.
vec3 BloomSample(vec2 coord) {
    vec3 c = texture(_PostFXSource, coord).rgb;
    if (_BloomSamplerBlackBorder > 0.5 && (any(lessThan(coord, vec2(0.0))) || any(greaterThan(coord, vec2(1.0)))))
        return vec3(0.0);
    return c;
}

// Four bilinear taps that together make a bicubic B-spline filter of the lower level.
vec3 BloomUpsample(vec2 coord) {
    if (_BloomBicubicUpsampling < 0.5) return BloomSample(coord);
    vec2 size = _PostFXSource_TexelSize.zw;
    vec2 texel = _PostFXSource_TexelSize.xy;
    vec2 p = coord * size - 0.5;
    vec2 f = fract(p);
    vec2 i = floor(p);
    vec2 w0 = (1.0 / 6.0) * (-f * f * f + 3.0 * f * f - 3.0 * f + 1.0);
    vec2 w1 = (1.0 / 6.0) * (3.0 * f * f * f - 6.0 * f * f + 4.0);
    vec2 w2 = (1.0 / 6.0) * (-3.0 * f * f * f + 3.0 * f * f + 3.0 * f + 1.0);
    vec2 w3 = (1.0 / 6.0) * (f * f * f);
    vec2 g0 = w0 + w1;
    vec2 g1 = w2 + w3;
    vec2 h0 = (i - 1.0 + w1 / g0 + 0.5) * texel;
    vec2 h1 = (i + 1.0 + w3 / g1 + 0.5) * texel;
    return g0.y * (g0.x * BloomSample(vec2(h0.x, h0.y)) + g1.x * BloomSample(vec2(h1.x, h0.y))) +
           g1.y * (g0.x * BloomSample(vec2(h0.x, h1.y)) + g1.x * BloomSample(vec2(h1.x, h1.y)));
}

// The soft-knee threshold: (t, tk - t, 2tk, 0.25 / tk) in _BloomThreshold.
vec3 ApplyBloomThreshold(vec3 color) {
    float brightness = max(color.r, max(color.g, color.b));
    float soft = clamp(brightness + _BloomThreshold.y, 0.0, _BloomThreshold.z);
    soft = soft * soft * _BloomThreshold.w;
    float contribution = max(soft, brightness - _BloomThreshold.x) / max(brightness, 0.00001);
    return color * contribution;
}

// The bloom light in a few flat steps (curved towards the dark end), dithered between steps, so that it
// reads as pixel-art bands rather than a smooth glow.
vec3 QuantizeBloom(vec3 bloom) {
    if (_BloomQuantization <= 0.0) return bloom;
    float curve = max(_BloomQuantizationCurve, 1.0);
    vec3 x = pow(max(bloom, vec3(0.0)), vec3(1.0 / curve)) * _BloomQuantization;
    // Rounded to the nearest step; the dither moves the rounding point by at most a quarter step either way,
    // so light below a quarter step never shows as scattered dots.
    float d = (Bayer4(gl_FragCoord.xy) - 0.5) * 0.5 * _BloomDither + 0.5;
    x = floor(x + d) / _BloomQuantization;
    return pow(x, vec3(curve));
}

// The last bloom draw works at the picture's size (its second source is the picture itself); only there is
// the bloom quantised, so the levels above blend smoothly and the steps fall on the art pixels.
uniform vec4 _CameraBufferSize;
bool FinalBloomDraw() {
    return ivec2(textureSize(_PostFXSource2, 0)) == ivec2(_CameraBufferSize.zw + 0.5);
}

float Luminance(vec3 c) { return dot(c, vec3(0.2126729, 0.7151522, 0.0721750)); }

// The colour grading: a colour through the LUT strip, read between its two nearest slices.
uniform sampler2D _ColorGradingLUT;
uniform vec4 _ColorGradingLUTParameters;
uniform float _ColorGradingLUTInLogC;
// LogC (an exposure-index-800 log encoding): HDR colours fit the LUT's 0..1 cube.
vec3 LinearToLogC(vec3 x) {
    return 0.244161 * log(5.555556 * x + 0.047996) / log(10.0) + 0.386036;
}
vec3 ApplyColorGradingLUT(vec3 color) {
    vec3 uvw = _ColorGradingLUTInLogC > 0.5 ? clamp(LinearToLogC(max(color, vec3(0.0))), 0.0, 1.0)
                                             : clamp(color, 0.0, 1.0);
    vec3 p = _ColorGradingLUTParameters.xyz;
    uvw.z *= p.z;
    float shift = floor(uvw.z);
    vec2 coord = uvw.xy * p.z * p.xy + 0.5 * p.xy;
    coord.x += shift * p.y;
    vec3 a = texture(_ColorGradingLUT, coord).rgb;
    vec3 b = texture(_ColorGradingLUT, coord + vec2(p.y, 0.0)).rgb;
    return mix(a, b, uvw.z - shift);
}

// The last bloom draw may grade its result as well (_BLOOM_COLOR_GRADING), so the picture needs no draw of
// its own for the grading. The bloomed colour is first rounded as the half-float bloom texture would have
// stored it, so the graded picture is the same either way.
vec4 FinishBloom(vec4 color) {
#ifdef _BLOOM_COLOR_GRADING
    vec3 stored = vec3(unpackHalf2x16(packHalf2x16(color.rg)), unpackHalf2x16(packHalf2x16(vec2(color.b, 0.0))).x);
    return vec4(ApplyColorGradingLUT(stored), color.a);
#else
    return color;
#endif
}
#endif
endglsl

# 0 Copy
pass Copy
    cull off
    zwrite off
    ztest always
    glsl vertex
    endglsl
    glsl fragment
void main() { outColor = PassThrough(); }
    endglsl
end

# 1 BloomHorizontal: a 9-tap Gaussian across, at twice the source texel (it may halve the size).
pass BloomHorizontal
    cull off
    zwrite off
    ztest always
    glsl vertex
    endglsl
    glsl fragment
void main() {
    const float weights[9] = float[9](0.01621622, 0.05405405, 0.12162162, 0.19459459, 0.22702703, 0.19459459,
                                      0.12162162, 0.05405405, 0.01621622);
    vec3 c = vec3(0.0);
    for (int i = 0; i < 9; ++i)
        c += BloomSample(uv + vec2(float(i - 4) * 2.0 * _PostFXSource_TexelSize.x, 0.0)) * weights[i];
    outColor = vec4(c, 1.0);
}
    endglsl
end

# 2 BloomVertical: the same Gaussian down, in five bilinear taps.
pass BloomVertical
    cull off
    zwrite off
    ztest always
    glsl vertex
    endglsl
    glsl fragment
void main() {
    const float offsets[5] = float[5](-3.23076923, -1.38461538, 0.0, 1.38461538, 3.23076923);
    const float weights[5] = float[5](0.07027027, 0.31621622, 0.22702703, 0.31621622, 0.07027027);
    vec3 c = vec3(0.0);
    for (int i = 0; i < 5; ++i)
        c += BloomSample(uv + vec2(0.0, offsets[i] * _PostFXSource_TexelSize.y)) * weights[i];
    outColor = vec4(c, 1.0);
}
    endglsl
end

# 3 BloomAdd: the lower level upsampled, times the intensity, over the higher one (_PostFXSource2); graded
# with _BLOOM_COLOR_GRADING when it is the last draw onto the picture.
pass BloomAdd
    multi_compile _ _BLOOM_COLOR_GRADING
    cull off
    zwrite off
    ztest always
    glsl vertex
    endglsl
    glsl fragment
void main() {
    vec3 low = BloomUpsample(uv);
    vec4 high = texture(_PostFXSource2, uv);
    vec3 added = low * _BloomIntensity;
    if (FinalBloomDraw()) added = QuantizeBloom(added);
    outColor = FinishBloom(vec4(added + high.rgb, high.a));
}
    endglsl
end

# 4 BloomAddFinal (kept for the numbering; the additive mode ends with pass 3).
pass BloomAddFinal
    cull off
    zwrite off
    ztest always
    glsl vertex
    endglsl
    glsl fragment
void main() {
    vec3 low = BloomUpsample(uv);
    vec4 high = texture(_PostFXSource2, uv);
    outColor = vec4(low * _BloomIntensity + high.rgb, high.a);
}
    endglsl
end

# 5 BloomPrefilter: the bright part of the picture at half size.
pass BloomPrefilter
    cull off
    zwrite off
    ztest always
    glsl vertex
    endglsl
    glsl fragment
void main() { outColor = vec4(ApplyBloomThreshold(BloomSample(uv)), 1.0); }
    endglsl
end

# 6 BloomPrefilterFireflies: as 5, averaging five taps weighted against their brightness, so that a single
# very bright pixel does not flicker as a large blob.
pass BloomPrefilterFireflies
    cull off
    zwrite off
    ztest always
    glsl vertex
    endglsl
    glsl fragment
void main() {
    const vec2 offsets[5] = vec2[5](vec2(0.0), vec2(-1.0, -1.0), vec2(-1.0, 1.0), vec2(1.0, -1.0), vec2(1.0, 1.0));
    vec3 c = vec3(0.0);
    float weightSum = 0.0;
    for (int i = 0; i < 5; ++i) {
        vec3 s = ApplyBloomThreshold(BloomSample(uv + offsets[i] * _PostFXSource_TexelSize.xy * 2.0));
        float w = 1.0 / (Luminance(s) + 1.0);
        c += s * w;
        weightSum += w;
    }
    outColor = vec4(c / weightSum, 1.0);
}
    endglsl
end

# 7 BloomScatter: the higher level towards the upsampled lower one by the scatter.
pass BloomScatter
    cull off
    zwrite off
    ztest always
    glsl vertex
    endglsl
    glsl fragment
void main() {
    vec3 low = BloomUpsample(uv);
    vec4 high = texture(_PostFXSource2, uv);
    outColor = vec4(mix(high.rgb, low, _BloomIntensity), high.a);
}
    endglsl
end

# 8 BloomScatterFinal: as 7 onto the picture, giving back the light the threshold took away.
pass BloomScatterFinal
    multi_compile _ _BLOOM_COLOR_GRADING
    cull off
    zwrite off
    ztest always
    glsl vertex
    endglsl
    glsl fragment
void main() {
    vec3 low = BloomUpsample(uv);
    vec4 high = texture(_PostFXSource2, uv);
    low += high.rgb - ApplyBloomThreshold(high.rgb);
    vec3 scattered = mix(high.rgb, low, _BloomIntensity);
    outColor = FinishBloom(vec4(high.rgb + QuantizeBloom(max(scattered - high.rgb, vec3(0.0))) - max(high.rgb - scattered, vec3(0.0)), high.a));
}
    endglsl
end

# 9-13 write the colour LUT strip: the graded colour of each texel's input, then the tonemapping.
# 9 None
pass ColorGradingNone
    cull off
    zwrite off
    ztest always
    glsl vertex
    endglsl
    glsl fragment
uniform vec4 _ColorAdjustments;
uniform vec4 _ColorFilter;
uniform vec4 _WhiteBalance;
uniform vec4 _SplitToningShadows;
uniform vec4 _SplitToningHighlights;
uniform vec4 _ChannelMixerRed;
uniform vec4 _ChannelMixerGreen;
uniform vec4 _ChannelMixerBlue;
uniform vec4 _SMHShadows;
uniform vec4 _SMHMidtones;
uniform vec4 _SMHHighlights;
uniform vec4 _SMHRange;

// LogC (an exposure-index-800 log encoding): HDR colours fit the LUT's 0..1 cube (LinearToLogC is shared).
vec3 LogCToLinear(vec3 x) {
    return (pow(vec3(10.0), (x - 0.386036) / 0.244161) - 0.047996) / 5.555556;
}
// Linear sRGB <-> LMS cone space (through CIE XYZ and the CAT02 matrix).
vec3 LinearToLMS(vec3 c) {
    const mat3 m = mat3(0.390473, 0.070926, 0.023143, 0.549904, 0.963107, 0.128012, 0.008902, 0.001358, 0.936052);
    return m * c;
}
vec3 LMSToLinear(vec3 c) {
    const mat3 m = mat3(2.858311, -0.210435, -0.041890, -1.628708, 1.158415, -0.118154, -0.024819, 0.000320, 1.068887);
    return m * c;
}
vec3 RgbToHsv(vec3 c) {
    vec4 k = vec4(0.0, -1.0 / 3.0, 2.0 / 3.0, -1.0);
    vec4 p = mix(vec4(c.bg, k.wz), vec4(c.gb, k.xy), step(c.b, c.g));
    vec4 q = mix(vec4(p.xyw, c.r), vec4(c.r, p.yzx), step(p.x, c.r));
    float d = q.x - min(q.w, q.y);
    float e = 1.0e-4;
    return vec3(abs(q.z + (q.w - q.y) / (6.0 * d + e)), d / (q.x + e), q.x);
}
vec3 HsvToRgb(vec3 c) {
    vec3 p = abs(fract(c.xxx + vec3(1.0, 2.0 / 3.0, 1.0 / 3.0)) * 6.0 - 3.0);
    return c.z * mix(vec3(1.0), clamp(p - 1.0, 0.0, 1.0), c.y);
}
vec3 SoftLight(vec3 base, vec3 blend) {
    vec3 r1 = 2.0 * base * blend + base * base * (1.0 - 2.0 * blend);
    vec3 r2 = sqrt(base) * (2.0 * blend - 1.0) + 2.0 * base * (1.0 - blend);
    return mix(r1, r2, step(0.5, blend));
}

// Every adjustment, in order, on a linear colour.
vec3 ColorGrade(vec3 c) {
    c = min(c, vec3(60.0));
    c *= _ColorAdjustments.x;
    c = LMSToLinear(LinearToLMS(c) * _WhiteBalance.rgb);
    // Contrast around middle grey, in the log encoding.
    const float midGrey = 0.4135884;
    c = LogCToLinear((LinearToLogC(max(c, vec3(0.0))) - midGrey) * _ColorAdjustments.y + midGrey);
    c *= _ColorFilter.rgb;
    c = max(c, vec3(0.0));
    // Split toning, blended in gamma space.
    float t = clamp(Luminance(clamp(c, 0.0, 1.0)) + _SplitToningShadows.w, 0.0, 1.0);
    vec3 shadows = mix(vec3(0.5), _SplitToningShadows.rgb, 1.0 - t);
    vec3 highlights = mix(vec3(0.5), _SplitToningHighlights.rgb, t);
    c = pow(c, vec3(1.0 / 2.2));
    c = SoftLight(c, shadows);
    c = SoftLight(c, highlights);
    c = pow(max(c, vec3(0.0)), vec3(2.2));
    c = vec3(dot(c, _ChannelMixerRed.rgb), dot(c, _ChannelMixerGreen.rgb), dot(c, _ChannelMixerBlue.rgb));
    float l = Luminance(c);
    float shadowsWeight = 1.0 - smoothstep(_SMHRange.x, _SMHRange.y, l);
    float highlightsWeight = smoothstep(_SMHRange.z, _SMHRange.w, l);
    float midtonesWeight = 1.0 - shadowsWeight - highlightsWeight;
    c = c * _SMHShadows.rgb * shadowsWeight + c * _SMHMidtones.rgb * midtonesWeight +
        c * _SMHHighlights.rgb * highlightsWeight;
    vec3 hsv = RgbToHsv(max(c, vec3(0.0)));
    hsv.x = fract(hsv.x + _ColorAdjustments.z + 1.0);
    c = HsvToRgb(hsv);
    l = Luminance(c);
    c = (c - l) * _ColorAdjustments.w + l;
    return max(c, vec3(0.0));
}

// The colour that LUT texel (strip x, slice row y) stands for.
vec3 LutInput() {
    vec2 p = uv - _ColorGradingLUTParameters.yz;
    vec3 c;
    c.r = fract(p.x * _ColorGradingLUTParameters.x);
    c.b = p.x - c.r / _ColorGradingLUTParameters.x;
    c.g = p.y;
    c *= _ColorGradingLUTParameters.w;
    return _ColorGradingLUTInLogC > 0.5 ? LogCToLinear(c) : c;
}

vec3 TonemapNeutral(vec3 x) {
    // A filmic curve with a gentle toe and shoulder, white at 5.3.
    const float a = 0.2, b = 0.29, c = 0.24, d = 0.272, e = 0.02, f = 0.3, w = 5.3;
    vec3 y = ((x * (a * x + c * b) + d * e) / (x * (a * x + b) + d * f)) - e / f;
    float white = ((w * (a * w + c * b) + d * e) / (w * (a * w + b) + d * f)) - e / f;
    return clamp(y / white, 0.0, 1.0);
}
vec3 TonemapACES(vec3 x) {
    // A fitted approximation of the reference rendering transform.
    x *= 0.6;
    return clamp((x * (2.51 * x + 0.03)) / (x * (2.43 * x + 0.59) + 0.14), 0.0, 1.0);
}
vec3 TonemapGranTurismo(vec3 x) {
    const float P = 1.0, a = 1.0, m = 0.22, l = 0.4, c = 1.33, b = 0.0;
    float l0 = ((P - m) * l) / a;
    float S0 = m + l0;
    float S1 = m + a * l0;
    float C2 = (a * P) / (P - S1);
    float CP = -C2 / P;
    vec3 w0 = 1.0 - smoothstep(vec3(0.0), vec3(m), x);
    vec3 w2 = step(vec3(m + l0), x);
    vec3 w1 = 1.0 - w0 - w2;
    vec3 T = m * pow(x / m, vec3(c)) + b;
    vec3 S = P - (P - S1) * exp(CP * (x - S0));
    vec3 L = m + a * (x - m);
    return clamp(T * w0 + L * w1 + S * w2, 0.0, 1.0);
}

void main() {
    vec3 c = ColorGrade(LutInput());
    outColor = vec4(clamp(c, 0.0, 1.0), 1.0);
}
    endglsl
end

# 10 Reinhard
pass ColorGradingReinhard
    cull off
    zwrite off
    ztest always
    glsl vertex
    endglsl
    glsl fragment
uniform vec4 _ColorAdjustments;
uniform vec4 _ColorFilter;
uniform vec4 _WhiteBalance;
uniform vec4 _SplitToningShadows;
uniform vec4 _SplitToningHighlights;
uniform vec4 _ChannelMixerRed;
uniform vec4 _ChannelMixerGreen;
uniform vec4 _ChannelMixerBlue;
uniform vec4 _SMHShadows;
uniform vec4 _SMHMidtones;
uniform vec4 _SMHHighlights;
uniform vec4 _SMHRange;

// LogC (an exposure-index-800 log encoding): HDR colours fit the LUT's 0..1 cube (LinearToLogC is shared).
vec3 LogCToLinear(vec3 x) {
    return (pow(vec3(10.0), (x - 0.386036) / 0.244161) - 0.047996) / 5.555556;
}
// Linear sRGB <-> LMS cone space (through CIE XYZ and the CAT02 matrix).
vec3 LinearToLMS(vec3 c) {
    const mat3 m = mat3(0.390473, 0.070926, 0.023143, 0.549904, 0.963107, 0.128012, 0.008902, 0.001358, 0.936052);
    return m * c;
}
vec3 LMSToLinear(vec3 c) {
    const mat3 m = mat3(2.858311, -0.210435, -0.041890, -1.628708, 1.158415, -0.118154, -0.024819, 0.000320, 1.068887);
    return m * c;
}
vec3 RgbToHsv(vec3 c) {
    vec4 k = vec4(0.0, -1.0 / 3.0, 2.0 / 3.0, -1.0);
    vec4 p = mix(vec4(c.bg, k.wz), vec4(c.gb, k.xy), step(c.b, c.g));
    vec4 q = mix(vec4(p.xyw, c.r), vec4(c.r, p.yzx), step(p.x, c.r));
    float d = q.x - min(q.w, q.y);
    float e = 1.0e-4;
    return vec3(abs(q.z + (q.w - q.y) / (6.0 * d + e)), d / (q.x + e), q.x);
}
vec3 HsvToRgb(vec3 c) {
    vec3 p = abs(fract(c.xxx + vec3(1.0, 2.0 / 3.0, 1.0 / 3.0)) * 6.0 - 3.0);
    return c.z * mix(vec3(1.0), clamp(p - 1.0, 0.0, 1.0), c.y);
}
vec3 SoftLight(vec3 base, vec3 blend) {
    vec3 r1 = 2.0 * base * blend + base * base * (1.0 - 2.0 * blend);
    vec3 r2 = sqrt(base) * (2.0 * blend - 1.0) + 2.0 * base * (1.0 - blend);
    return mix(r1, r2, step(0.5, blend));
}

// Every adjustment, in order, on a linear colour.
vec3 ColorGrade(vec3 c) {
    c = min(c, vec3(60.0));
    c *= _ColorAdjustments.x;
    c = LMSToLinear(LinearToLMS(c) * _WhiteBalance.rgb);
    // Contrast around middle grey, in the log encoding.
    const float midGrey = 0.4135884;
    c = LogCToLinear((LinearToLogC(max(c, vec3(0.0))) - midGrey) * _ColorAdjustments.y + midGrey);
    c *= _ColorFilter.rgb;
    c = max(c, vec3(0.0));
    // Split toning, blended in gamma space.
    float t = clamp(Luminance(clamp(c, 0.0, 1.0)) + _SplitToningShadows.w, 0.0, 1.0);
    vec3 shadows = mix(vec3(0.5), _SplitToningShadows.rgb, 1.0 - t);
    vec3 highlights = mix(vec3(0.5), _SplitToningHighlights.rgb, t);
    c = pow(c, vec3(1.0 / 2.2));
    c = SoftLight(c, shadows);
    c = SoftLight(c, highlights);
    c = pow(max(c, vec3(0.0)), vec3(2.2));
    c = vec3(dot(c, _ChannelMixerRed.rgb), dot(c, _ChannelMixerGreen.rgb), dot(c, _ChannelMixerBlue.rgb));
    float l = Luminance(c);
    float shadowsWeight = 1.0 - smoothstep(_SMHRange.x, _SMHRange.y, l);
    float highlightsWeight = smoothstep(_SMHRange.z, _SMHRange.w, l);
    float midtonesWeight = 1.0 - shadowsWeight - highlightsWeight;
    c = c * _SMHShadows.rgb * shadowsWeight + c * _SMHMidtones.rgb * midtonesWeight +
        c * _SMHHighlights.rgb * highlightsWeight;
    vec3 hsv = RgbToHsv(max(c, vec3(0.0)));
    hsv.x = fract(hsv.x + _ColorAdjustments.z + 1.0);
    c = HsvToRgb(hsv);
    l = Luminance(c);
    c = (c - l) * _ColorAdjustments.w + l;
    return max(c, vec3(0.0));
}

// The colour that LUT texel (strip x, slice row y) stands for.
vec3 LutInput() {
    vec2 p = uv - _ColorGradingLUTParameters.yz;
    vec3 c;
    c.r = fract(p.x * _ColorGradingLUTParameters.x);
    c.b = p.x - c.r / _ColorGradingLUTParameters.x;
    c.g = p.y;
    c *= _ColorGradingLUTParameters.w;
    return _ColorGradingLUTInLogC > 0.5 ? LogCToLinear(c) : c;
}

vec3 TonemapNeutral(vec3 x) {
    // A filmic curve with a gentle toe and shoulder, white at 5.3.
    const float a = 0.2, b = 0.29, c = 0.24, d = 0.272, e = 0.02, f = 0.3, w = 5.3;
    vec3 y = ((x * (a * x + c * b) + d * e) / (x * (a * x + b) + d * f)) - e / f;
    float white = ((w * (a * w + c * b) + d * e) / (w * (a * w + b) + d * f)) - e / f;
    return clamp(y / white, 0.0, 1.0);
}
vec3 TonemapACES(vec3 x) {
    // A fitted approximation of the reference rendering transform.
    x *= 0.6;
    return clamp((x * (2.51 * x + 0.03)) / (x * (2.43 * x + 0.59) + 0.14), 0.0, 1.0);
}
vec3 TonemapGranTurismo(vec3 x) {
    const float P = 1.0, a = 1.0, m = 0.22, l = 0.4, c = 1.33, b = 0.0;
    float l0 = ((P - m) * l) / a;
    float S0 = m + l0;
    float S1 = m + a * l0;
    float C2 = (a * P) / (P - S1);
    float CP = -C2 / P;
    vec3 w0 = 1.0 - smoothstep(vec3(0.0), vec3(m), x);
    vec3 w2 = step(vec3(m + l0), x);
    vec3 w1 = 1.0 - w0 - w2;
    vec3 T = m * pow(x / m, vec3(c)) + b;
    vec3 S = P - (P - S1) * exp(CP * (x - S0));
    vec3 L = m + a * (x - m);
    return clamp(T * w0 + L * w1 + S * w2, 0.0, 1.0);
}

void main() {
    vec3 c = ColorGrade(LutInput());
    outColor = vec4(clamp(c / (c + 1.0), 0.0, 1.0), 1.0);
}
    endglsl
end

# 11 Neutral
pass ColorGradingNeutral
    cull off
    zwrite off
    ztest always
    glsl vertex
    endglsl
    glsl fragment
uniform vec4 _ColorAdjustments;
uniform vec4 _ColorFilter;
uniform vec4 _WhiteBalance;
uniform vec4 _SplitToningShadows;
uniform vec4 _SplitToningHighlights;
uniform vec4 _ChannelMixerRed;
uniform vec4 _ChannelMixerGreen;
uniform vec4 _ChannelMixerBlue;
uniform vec4 _SMHShadows;
uniform vec4 _SMHMidtones;
uniform vec4 _SMHHighlights;
uniform vec4 _SMHRange;

// LogC (an exposure-index-800 log encoding): HDR colours fit the LUT's 0..1 cube (LinearToLogC is shared).
vec3 LogCToLinear(vec3 x) {
    return (pow(vec3(10.0), (x - 0.386036) / 0.244161) - 0.047996) / 5.555556;
}
// Linear sRGB <-> LMS cone space (through CIE XYZ and the CAT02 matrix).
vec3 LinearToLMS(vec3 c) {
    const mat3 m = mat3(0.390473, 0.070926, 0.023143, 0.549904, 0.963107, 0.128012, 0.008902, 0.001358, 0.936052);
    return m * c;
}
vec3 LMSToLinear(vec3 c) {
    const mat3 m = mat3(2.858311, -0.210435, -0.041890, -1.628708, 1.158415, -0.118154, -0.024819, 0.000320, 1.068887);
    return m * c;
}
vec3 RgbToHsv(vec3 c) {
    vec4 k = vec4(0.0, -1.0 / 3.0, 2.0 / 3.0, -1.0);
    vec4 p = mix(vec4(c.bg, k.wz), vec4(c.gb, k.xy), step(c.b, c.g));
    vec4 q = mix(vec4(p.xyw, c.r), vec4(c.r, p.yzx), step(p.x, c.r));
    float d = q.x - min(q.w, q.y);
    float e = 1.0e-4;
    return vec3(abs(q.z + (q.w - q.y) / (6.0 * d + e)), d / (q.x + e), q.x);
}
vec3 HsvToRgb(vec3 c) {
    vec3 p = abs(fract(c.xxx + vec3(1.0, 2.0 / 3.0, 1.0 / 3.0)) * 6.0 - 3.0);
    return c.z * mix(vec3(1.0), clamp(p - 1.0, 0.0, 1.0), c.y);
}
vec3 SoftLight(vec3 base, vec3 blend) {
    vec3 r1 = 2.0 * base * blend + base * base * (1.0 - 2.0 * blend);
    vec3 r2 = sqrt(base) * (2.0 * blend - 1.0) + 2.0 * base * (1.0 - blend);
    return mix(r1, r2, step(0.5, blend));
}

// Every adjustment, in order, on a linear colour.
vec3 ColorGrade(vec3 c) {
    c = min(c, vec3(60.0));
    c *= _ColorAdjustments.x;
    c = LMSToLinear(LinearToLMS(c) * _WhiteBalance.rgb);
    // Contrast around middle grey, in the log encoding.
    const float midGrey = 0.4135884;
    c = LogCToLinear((LinearToLogC(max(c, vec3(0.0))) - midGrey) * _ColorAdjustments.y + midGrey);
    c *= _ColorFilter.rgb;
    c = max(c, vec3(0.0));
    // Split toning, blended in gamma space.
    float t = clamp(Luminance(clamp(c, 0.0, 1.0)) + _SplitToningShadows.w, 0.0, 1.0);
    vec3 shadows = mix(vec3(0.5), _SplitToningShadows.rgb, 1.0 - t);
    vec3 highlights = mix(vec3(0.5), _SplitToningHighlights.rgb, t);
    c = pow(c, vec3(1.0 / 2.2));
    c = SoftLight(c, shadows);
    c = SoftLight(c, highlights);
    c = pow(max(c, vec3(0.0)), vec3(2.2));
    c = vec3(dot(c, _ChannelMixerRed.rgb), dot(c, _ChannelMixerGreen.rgb), dot(c, _ChannelMixerBlue.rgb));
    float l = Luminance(c);
    float shadowsWeight = 1.0 - smoothstep(_SMHRange.x, _SMHRange.y, l);
    float highlightsWeight = smoothstep(_SMHRange.z, _SMHRange.w, l);
    float midtonesWeight = 1.0 - shadowsWeight - highlightsWeight;
    c = c * _SMHShadows.rgb * shadowsWeight + c * _SMHMidtones.rgb * midtonesWeight +
        c * _SMHHighlights.rgb * highlightsWeight;
    vec3 hsv = RgbToHsv(max(c, vec3(0.0)));
    hsv.x = fract(hsv.x + _ColorAdjustments.z + 1.0);
    c = HsvToRgb(hsv);
    l = Luminance(c);
    c = (c - l) * _ColorAdjustments.w + l;
    return max(c, vec3(0.0));
}

// The colour that LUT texel (strip x, slice row y) stands for.
vec3 LutInput() {
    vec2 p = uv - _ColorGradingLUTParameters.yz;
    vec3 c;
    c.r = fract(p.x * _ColorGradingLUTParameters.x);
    c.b = p.x - c.r / _ColorGradingLUTParameters.x;
    c.g = p.y;
    c *= _ColorGradingLUTParameters.w;
    return _ColorGradingLUTInLogC > 0.5 ? LogCToLinear(c) : c;
}

vec3 TonemapNeutral(vec3 x) {
    // A filmic curve with a gentle toe and shoulder, white at 5.3.
    const float a = 0.2, b = 0.29, c = 0.24, d = 0.272, e = 0.02, f = 0.3, w = 5.3;
    vec3 y = ((x * (a * x + c * b) + d * e) / (x * (a * x + b) + d * f)) - e / f;
    float white = ((w * (a * w + c * b) + d * e) / (w * (a * w + b) + d * f)) - e / f;
    return clamp(y / white, 0.0, 1.0);
}
vec3 TonemapACES(vec3 x) {
    // A fitted approximation of the reference rendering transform.
    x *= 0.6;
    return clamp((x * (2.51 * x + 0.03)) / (x * (2.43 * x + 0.59) + 0.14), 0.0, 1.0);
}
vec3 TonemapGranTurismo(vec3 x) {
    const float P = 1.0, a = 1.0, m = 0.22, l = 0.4, c = 1.33, b = 0.0;
    float l0 = ((P - m) * l) / a;
    float S0 = m + l0;
    float S1 = m + a * l0;
    float C2 = (a * P) / (P - S1);
    float CP = -C2 / P;
    vec3 w0 = 1.0 - smoothstep(vec3(0.0), vec3(m), x);
    vec3 w2 = step(vec3(m + l0), x);
    vec3 w1 = 1.0 - w0 - w2;
    vec3 T = m * pow(x / m, vec3(c)) + b;
    vec3 S = P - (P - S1) * exp(CP * (x - S0));
    vec3 L = m + a * (x - m);
    return clamp(T * w0 + L * w1 + S * w2, 0.0, 1.0);
}

void main() {
    vec3 c = ColorGrade(LutInput());
    outColor = vec4(TonemapNeutral(c), 1.0);
}
    endglsl
end

# 12 ACES
pass ColorGradingACES
    cull off
    zwrite off
    ztest always
    glsl vertex
    endglsl
    glsl fragment
uniform vec4 _ColorAdjustments;
uniform vec4 _ColorFilter;
uniform vec4 _WhiteBalance;
uniform vec4 _SplitToningShadows;
uniform vec4 _SplitToningHighlights;
uniform vec4 _ChannelMixerRed;
uniform vec4 _ChannelMixerGreen;
uniform vec4 _ChannelMixerBlue;
uniform vec4 _SMHShadows;
uniform vec4 _SMHMidtones;
uniform vec4 _SMHHighlights;
uniform vec4 _SMHRange;

// LogC (an exposure-index-800 log encoding): HDR colours fit the LUT's 0..1 cube (LinearToLogC is shared).
vec3 LogCToLinear(vec3 x) {
    return (pow(vec3(10.0), (x - 0.386036) / 0.244161) - 0.047996) / 5.555556;
}
// Linear sRGB <-> LMS cone space (through CIE XYZ and the CAT02 matrix).
vec3 LinearToLMS(vec3 c) {
    const mat3 m = mat3(0.390473, 0.070926, 0.023143, 0.549904, 0.963107, 0.128012, 0.008902, 0.001358, 0.936052);
    return m * c;
}
vec3 LMSToLinear(vec3 c) {
    const mat3 m = mat3(2.858311, -0.210435, -0.041890, -1.628708, 1.158415, -0.118154, -0.024819, 0.000320, 1.068887);
    return m * c;
}
vec3 RgbToHsv(vec3 c) {
    vec4 k = vec4(0.0, -1.0 / 3.0, 2.0 / 3.0, -1.0);
    vec4 p = mix(vec4(c.bg, k.wz), vec4(c.gb, k.xy), step(c.b, c.g));
    vec4 q = mix(vec4(p.xyw, c.r), vec4(c.r, p.yzx), step(p.x, c.r));
    float d = q.x - min(q.w, q.y);
    float e = 1.0e-4;
    return vec3(abs(q.z + (q.w - q.y) / (6.0 * d + e)), d / (q.x + e), q.x);
}
vec3 HsvToRgb(vec3 c) {
    vec3 p = abs(fract(c.xxx + vec3(1.0, 2.0 / 3.0, 1.0 / 3.0)) * 6.0 - 3.0);
    return c.z * mix(vec3(1.0), clamp(p - 1.0, 0.0, 1.0), c.y);
}
vec3 SoftLight(vec3 base, vec3 blend) {
    vec3 r1 = 2.0 * base * blend + base * base * (1.0 - 2.0 * blend);
    vec3 r2 = sqrt(base) * (2.0 * blend - 1.0) + 2.0 * base * (1.0 - blend);
    return mix(r1, r2, step(0.5, blend));
}

// Every adjustment, in order, on a linear colour.
vec3 ColorGrade(vec3 c) {
    c = min(c, vec3(60.0));
    c *= _ColorAdjustments.x;
    c = LMSToLinear(LinearToLMS(c) * _WhiteBalance.rgb);
    // Contrast around middle grey, in the log encoding.
    const float midGrey = 0.4135884;
    c = LogCToLinear((LinearToLogC(max(c, vec3(0.0))) - midGrey) * _ColorAdjustments.y + midGrey);
    c *= _ColorFilter.rgb;
    c = max(c, vec3(0.0));
    // Split toning, blended in gamma space.
    float t = clamp(Luminance(clamp(c, 0.0, 1.0)) + _SplitToningShadows.w, 0.0, 1.0);
    vec3 shadows = mix(vec3(0.5), _SplitToningShadows.rgb, 1.0 - t);
    vec3 highlights = mix(vec3(0.5), _SplitToningHighlights.rgb, t);
    c = pow(c, vec3(1.0 / 2.2));
    c = SoftLight(c, shadows);
    c = SoftLight(c, highlights);
    c = pow(max(c, vec3(0.0)), vec3(2.2));
    c = vec3(dot(c, _ChannelMixerRed.rgb), dot(c, _ChannelMixerGreen.rgb), dot(c, _ChannelMixerBlue.rgb));
    float l = Luminance(c);
    float shadowsWeight = 1.0 - smoothstep(_SMHRange.x, _SMHRange.y, l);
    float highlightsWeight = smoothstep(_SMHRange.z, _SMHRange.w, l);
    float midtonesWeight = 1.0 - shadowsWeight - highlightsWeight;
    c = c * _SMHShadows.rgb * shadowsWeight + c * _SMHMidtones.rgb * midtonesWeight +
        c * _SMHHighlights.rgb * highlightsWeight;
    vec3 hsv = RgbToHsv(max(c, vec3(0.0)));
    hsv.x = fract(hsv.x + _ColorAdjustments.z + 1.0);
    c = HsvToRgb(hsv);
    l = Luminance(c);
    c = (c - l) * _ColorAdjustments.w + l;
    return max(c, vec3(0.0));
}

// The colour that LUT texel (strip x, slice row y) stands for.
vec3 LutInput() {
    vec2 p = uv - _ColorGradingLUTParameters.yz;
    vec3 c;
    c.r = fract(p.x * _ColorGradingLUTParameters.x);
    c.b = p.x - c.r / _ColorGradingLUTParameters.x;
    c.g = p.y;
    c *= _ColorGradingLUTParameters.w;
    return _ColorGradingLUTInLogC > 0.5 ? LogCToLinear(c) : c;
}

vec3 TonemapNeutral(vec3 x) {
    // A filmic curve with a gentle toe and shoulder, white at 5.3.
    const float a = 0.2, b = 0.29, c = 0.24, d = 0.272, e = 0.02, f = 0.3, w = 5.3;
    vec3 y = ((x * (a * x + c * b) + d * e) / (x * (a * x + b) + d * f)) - e / f;
    float white = ((w * (a * w + c * b) + d * e) / (w * (a * w + b) + d * f)) - e / f;
    return clamp(y / white, 0.0, 1.0);
}
vec3 TonemapACES(vec3 x) {
    // A fitted approximation of the reference rendering transform.
    x *= 0.6;
    return clamp((x * (2.51 * x + 0.03)) / (x * (2.43 * x + 0.59) + 0.14), 0.0, 1.0);
}
vec3 TonemapGranTurismo(vec3 x) {
    const float P = 1.0, a = 1.0, m = 0.22, l = 0.4, c = 1.33, b = 0.0;
    float l0 = ((P - m) * l) / a;
    float S0 = m + l0;
    float S1 = m + a * l0;
    float C2 = (a * P) / (P - S1);
    float CP = -C2 / P;
    vec3 w0 = 1.0 - smoothstep(vec3(0.0), vec3(m), x);
    vec3 w2 = step(vec3(m + l0), x);
    vec3 w1 = 1.0 - w0 - w2;
    vec3 T = m * pow(x / m, vec3(c)) + b;
    vec3 S = P - (P - S1) * exp(CP * (x - S0));
    vec3 L = m + a * (x - m);
    return clamp(T * w0 + L * w1 + S * w2, 0.0, 1.0);
}

void main() {
    vec3 c = ColorGrade(LutInput());
    outColor = vec4(TonemapACES(c), 1.0);
}
    endglsl
end

# 13 Gran Turismo
pass ColorGradingGranTurismo
    cull off
    zwrite off
    ztest always
    glsl vertex
    endglsl
    glsl fragment
uniform vec4 _ColorAdjustments;
uniform vec4 _ColorFilter;
uniform vec4 _WhiteBalance;
uniform vec4 _SplitToningShadows;
uniform vec4 _SplitToningHighlights;
uniform vec4 _ChannelMixerRed;
uniform vec4 _ChannelMixerGreen;
uniform vec4 _ChannelMixerBlue;
uniform vec4 _SMHShadows;
uniform vec4 _SMHMidtones;
uniform vec4 _SMHHighlights;
uniform vec4 _SMHRange;

// LogC (an exposure-index-800 log encoding): HDR colours fit the LUT's 0..1 cube (LinearToLogC is shared).
vec3 LogCToLinear(vec3 x) {
    return (pow(vec3(10.0), (x - 0.386036) / 0.244161) - 0.047996) / 5.555556;
}
// Linear sRGB <-> LMS cone space (through CIE XYZ and the CAT02 matrix).
vec3 LinearToLMS(vec3 c) {
    const mat3 m = mat3(0.390473, 0.070926, 0.023143, 0.549904, 0.963107, 0.128012, 0.008902, 0.001358, 0.936052);
    return m * c;
}
vec3 LMSToLinear(vec3 c) {
    const mat3 m = mat3(2.858311, -0.210435, -0.041890, -1.628708, 1.158415, -0.118154, -0.024819, 0.000320, 1.068887);
    return m * c;
}
vec3 RgbToHsv(vec3 c) {
    vec4 k = vec4(0.0, -1.0 / 3.0, 2.0 / 3.0, -1.0);
    vec4 p = mix(vec4(c.bg, k.wz), vec4(c.gb, k.xy), step(c.b, c.g));
    vec4 q = mix(vec4(p.xyw, c.r), vec4(c.r, p.yzx), step(p.x, c.r));
    float d = q.x - min(q.w, q.y);
    float e = 1.0e-4;
    return vec3(abs(q.z + (q.w - q.y) / (6.0 * d + e)), d / (q.x + e), q.x);
}
vec3 HsvToRgb(vec3 c) {
    vec3 p = abs(fract(c.xxx + vec3(1.0, 2.0 / 3.0, 1.0 / 3.0)) * 6.0 - 3.0);
    return c.z * mix(vec3(1.0), clamp(p - 1.0, 0.0, 1.0), c.y);
}
vec3 SoftLight(vec3 base, vec3 blend) {
    vec3 r1 = 2.0 * base * blend + base * base * (1.0 - 2.0 * blend);
    vec3 r2 = sqrt(base) * (2.0 * blend - 1.0) + 2.0 * base * (1.0 - blend);
    return mix(r1, r2, step(0.5, blend));
}

// Every adjustment, in order, on a linear colour.
vec3 ColorGrade(vec3 c) {
    c = min(c, vec3(60.0));
    c *= _ColorAdjustments.x;
    c = LMSToLinear(LinearToLMS(c) * _WhiteBalance.rgb);
    // Contrast around middle grey, in the log encoding.
    const float midGrey = 0.4135884;
    c = LogCToLinear((LinearToLogC(max(c, vec3(0.0))) - midGrey) * _ColorAdjustments.y + midGrey);
    c *= _ColorFilter.rgb;
    c = max(c, vec3(0.0));
    // Split toning, blended in gamma space.
    float t = clamp(Luminance(clamp(c, 0.0, 1.0)) + _SplitToningShadows.w, 0.0, 1.0);
    vec3 shadows = mix(vec3(0.5), _SplitToningShadows.rgb, 1.0 - t);
    vec3 highlights = mix(vec3(0.5), _SplitToningHighlights.rgb, t);
    c = pow(c, vec3(1.0 / 2.2));
    c = SoftLight(c, shadows);
    c = SoftLight(c, highlights);
    c = pow(max(c, vec3(0.0)), vec3(2.2));
    c = vec3(dot(c, _ChannelMixerRed.rgb), dot(c, _ChannelMixerGreen.rgb), dot(c, _ChannelMixerBlue.rgb));
    float l = Luminance(c);
    float shadowsWeight = 1.0 - smoothstep(_SMHRange.x, _SMHRange.y, l);
    float highlightsWeight = smoothstep(_SMHRange.z, _SMHRange.w, l);
    float midtonesWeight = 1.0 - shadowsWeight - highlightsWeight;
    c = c * _SMHShadows.rgb * shadowsWeight + c * _SMHMidtones.rgb * midtonesWeight +
        c * _SMHHighlights.rgb * highlightsWeight;
    vec3 hsv = RgbToHsv(max(c, vec3(0.0)));
    hsv.x = fract(hsv.x + _ColorAdjustments.z + 1.0);
    c = HsvToRgb(hsv);
    l = Luminance(c);
    c = (c - l) * _ColorAdjustments.w + l;
    return max(c, vec3(0.0));
}

// The colour that LUT texel (strip x, slice row y) stands for.
vec3 LutInput() {
    vec2 p = uv - _ColorGradingLUTParameters.yz;
    vec3 c;
    c.r = fract(p.x * _ColorGradingLUTParameters.x);
    c.b = p.x - c.r / _ColorGradingLUTParameters.x;
    c.g = p.y;
    c *= _ColorGradingLUTParameters.w;
    return _ColorGradingLUTInLogC > 0.5 ? LogCToLinear(c) : c;
}

vec3 TonemapNeutral(vec3 x) {
    // A filmic curve with a gentle toe and shoulder, white at 5.3.
    const float a = 0.2, b = 0.29, c = 0.24, d = 0.272, e = 0.02, f = 0.3, w = 5.3;
    vec3 y = ((x * (a * x + c * b) + d * e) / (x * (a * x + b) + d * f)) - e / f;
    float white = ((w * (a * w + c * b) + d * e) / (w * (a * w + b) + d * f)) - e / f;
    return clamp(y / white, 0.0, 1.0);
}
vec3 TonemapACES(vec3 x) {
    // A fitted approximation of the reference rendering transform.
    x *= 0.6;
    return clamp((x * (2.51 * x + 0.03)) / (x * (2.43 * x + 0.59) + 0.14), 0.0, 1.0);
}
vec3 TonemapGranTurismo(vec3 x) {
    const float P = 1.0, a = 1.0, m = 0.22, l = 0.4, c = 1.33, b = 0.0;
    float l0 = ((P - m) * l) / a;
    float S0 = m + l0;
    float S1 = m + a * l0;
    float C2 = (a * P) / (P - S1);
    float CP = -C2 / P;
    vec3 w0 = 1.0 - smoothstep(vec3(0.0), vec3(m), x);
    vec3 w2 = step(vec3(m + l0), x);
    vec3 w1 = 1.0 - w0 - w2;
    vec3 T = m * pow(x / m, vec3(c)) + b;
    vec3 S = P - (P - S1) * exp(CP * (x - S0));
    vec3 L = m + a * (x - m);
    return clamp(T * w0 + L * w1 + S * w2, 0.0, 1.0);
}

void main() {
    vec3 c = ColorGrade(LutInput());
    outColor = vec4(TonemapGranTurismo(c), 1.0);
}
    endglsl
end

# 14 ApplyColorGrading: the source through the LUT strip, texel for texel (source and result share the
# render resolution). The LUT is read between its two nearest slices.
pass ApplyColorGrading
    cull off
    zwrite off
    ztest always
    glsl vertex
    endglsl
    glsl fragment
void main() {
    vec4 source = SourceTexel(gl_FragCoord.xy);
    outColor = vec4(ApplyColorGradingLUT(source.rgb), source.a);
}
    endglsl
end

# 15 FinalRescale: the low-resolution picture onto the camera's pixel rectangle. Screen pixel p shows art
# pixel (p - screen / 2) * (1 / zoom) / ratio + source / 2 + shift, so the visible part sits centred, the
# margin stays off screen and a sub-pixel shift moves the picture by that fraction of a block. Art pixels are
# point sampled; a smoothness of s screen pixels blends across each art-pixel edge over s screen pixels.
# The software rasterizer runs both sides of a branch, so each choice is a variant rather than a branch on a
# uniform: _PIXEL_ART_UPSCALE (on while the camera has camera data; off is a plain stretch) and, inside it,
# _PIXEL_ART_UPSCALE_SMOOTH (the four-tap blend, on whenever the smoothness is above zero).
pass FinalRescale
    multi_compile _ _PIXEL_ART_UPSCALE
    multi_compile _ _PIXEL_ART_UPSCALE_SMOOTH
    blend [_FinalSrcBlend] [_FinalDstBlend]
    cull off
    zwrite off
    ztest always
    glsl vertex
    endglsl
    glsl fragment
uniform vec4 _PixelArtUpscaleData;
uniform vec4 _PixelArtUpscaleResolutions;
uniform float _PixelArtUpscaleSmoothness;

void main() {
#ifndef _PIXEL_ART_UPSCALE
    outColor = texture(_PostFXSource, uv);
#else
    ivec2 size = textureSize(_PostFXSource, 0);
    vec2 source = vec2(size);
    vec2 screen = max(_PixelArtUpscaleResolutions.zw, vec2(1.0));
    float artPerScreen = _PixelArtUpscaleData.z / max(_PixelArtUpscaleData.w, 1e-6);
    vec2 px = uv * screen;
    vec2 art = (px - screen * 0.5) * artPerScreen + source * 0.5 + _PixelArtUpscaleData.xy;
#ifndef _PIXEL_ART_UPSCALE_SMOOTH
    // The texel under the point: truncation equals floor wherever the clamp to 0 does not apply.
    outColor = texelFetch(_PostFXSource, clamp(ivec2(art), ivec2(0), size - 1), 0);
#else
    float smoothness = _PixelArtUpscaleSmoothness;
    if (smoothness <= 0.0) {
        outColor = SourceTexel(art);
        return;
    }
    vec2 t = art - 0.5;
    vec2 i = floor(t);
    vec2 f = clamp((t - i - 0.5) / max(smoothness * artPerScreen, 1e-5) + 0.5, 0.0, 1.0);
    vec4 a = mix(SourceTexel(i + 0.5), SourceTexel(i + vec2(1.5, 0.5)), f.x);
    vec4 b = mix(SourceTexel(i + vec2(0.5, 1.5)), SourceTexel(i + 1.5), f.x);
    outColor = mix(a, b, f.y);
#endif
#endif
}
    endglsl
end

# 16 Vignette: drawn over the target's content. The distance from the centre runs 0 at the centre to 1 at the
# corners (ellipse) or the edges (rectangle), so a start of -1 covers everything at strength 1 and a start of
# 1 or more covers nothing.
pass Vignette
    blend src_alpha one_minus_src_alpha
    cull off
    zwrite off
    ztest always
    glsl vertex
    endglsl
    glsl fragment
uniform vec4 _VignetteColor;
uniform float _VignetteStrength;
uniform float _VignetteStart;
uniform sampler2D _VignetteCenterTexture;
uniform vec4 _VignetteCenterTextureSize;
uniform float _VignetteCurve;
uniform float _VignetteSharpness;
uniform int _VignetteDitherSteps;
uniform int _VignetteShape;
uniform float _VignetteExpandCenter;
uniform float _VignetteAspectRatioMinimum;
uniform float _VignetteAspectRatioMaximum;
uniform float _VignetteNoiseAmplitude1;
uniform vec4 _VignetteNoiseFrequencyAndSpeed1;
uniform float _VignetteNoiseAmplitude2;
uniform vec4 _VignetteNoiseFrequencyAndSpeed2;
uniform vec4 _Time;
// _CameraBufferSize and Bayer4 come from the common block.

void main() {
    // The vignette keeps its shape between the aspect-ratio bounds and stretches with the picture beyond.
    float pictureAspect = _CameraBufferSize.z / max(_CameraBufferSize.w, 1.0);
    float aspect = clamp(pictureAspect, _VignetteAspectRatioMinimum, _VignetteAspectRatioMaximum);
    vec2 d = (uv - 0.5) * 2.0;
    d.x *= aspect / max(pictureAspect, 1e-3);
    float r = _VignetteShape == 1 ? max(abs(d.x), abs(d.y)) : length(d) * 0.70710678;
    r = max(r - _VignetteExpandCenter, 0.0) / max(1.0 - _VignetteExpandCenter, 1e-3);
    float t = _Time.y;
    r += _VignetteNoiseAmplitude1 * sin(dot(uv, _VignetteNoiseFrequencyAndSpeed1.xy) * 6.2831853 +
                                        t * _VignetteNoiseFrequencyAndSpeed1.z);
    r += _VignetteNoiseAmplitude2 * sin(dot(uv, _VignetteNoiseFrequencyAndSpeed2.xy) * 6.2831853 +
                                        t * _VignetteNoiseFrequencyAndSpeed2.w);
    float v = clamp((r - _VignetteStart) * _VignetteStrength, 0.0, 1.0);
    v = pow(v, _VignetteCurve);
    v = mix(v, step(0.5, v), _VignetteSharpness);
    if (_VignetteCenterTextureSize.x > 0.0) v = max(v, texture(_VignetteCenterTexture, uv).r);
    float steps = float(max(_VignetteDitherSteps, 1));
    v = clamp(floor(v * steps + Bayer4(gl_FragCoord.xy)) / steps, 0.0, 1.0);
    outColor = vec4(_VignetteColor.rgb, _VignetteColor.a * v);
}
    endglsl
end
