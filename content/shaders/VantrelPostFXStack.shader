# The post-effect stack. Every pass draws one full-screen triangle; the pass numbers are the pipeline's
# contract (0 copy, 1-8 bloom, 9-13 colour LUT writers, 14 apply grading, 15 final rescale, 16 vignette).
# Bloom and grading pass their source through until those effects are drawn; the final rescale and the
# vignette are complete.
shader Vantrel/Post FX Stack

property _PostFXSource texture black "Source"
property _PostFXSource2 texture black "Second source"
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
in vec2 uv;
out vec4 outColor;
vec4 SourceTexel(vec2 coord) {
    ivec2 size = textureSize(_PostFXSource, 0);
    return texelFetch(_PostFXSource, clamp(ivec2(floor(coord)), ivec2(0), size - 1), 0);
}
vec4 PassThrough() { return texture(_PostFXSource, uv); }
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

# 1 BloomHorizontal
pass BloomHorizontal
    cull off
    zwrite off
    ztest always
    glsl vertex
    endglsl
    glsl fragment
void main() { outColor = PassThrough(); }
    endglsl
end

# 2 BloomVertical
pass BloomVertical
    cull off
    zwrite off
    ztest always
    glsl vertex
    endglsl
    glsl fragment
void main() { outColor = PassThrough(); }
    endglsl
end

# 3 BloomAdd
pass BloomAdd
    cull off
    zwrite off
    ztest always
    glsl vertex
    endglsl
    glsl fragment
void main() { outColor = PassThrough(); }
    endglsl
end

# 4 BloomAddFinal
pass BloomAddFinal
    cull off
    zwrite off
    ztest always
    glsl vertex
    endglsl
    glsl fragment
void main() { outColor = PassThrough(); }
    endglsl
end

# 5 BloomPrefilter
pass BloomPrefilter
    cull off
    zwrite off
    ztest always
    glsl vertex
    endglsl
    glsl fragment
void main() { outColor = PassThrough(); }
    endglsl
end

# 6 BloomPrefilterFireflies
pass BloomPrefilterFireflies
    cull off
    zwrite off
    ztest always
    glsl vertex
    endglsl
    glsl fragment
void main() { outColor = PassThrough(); }
    endglsl
end

# 7 BloomScatter
pass BloomScatter
    cull off
    zwrite off
    ztest always
    glsl vertex
    endglsl
    glsl fragment
void main() { outColor = PassThrough(); }
    endglsl
end

# 8 BloomScatterFinal
pass BloomScatterFinal
    cull off
    zwrite off
    ztest always
    glsl vertex
    endglsl
    glsl fragment
void main() { outColor = PassThrough(); }
    endglsl
end

# 9-13 write the colour LUT strip; until grading is drawn they write the identity LUT.
pass ColorGradingNone
    cull off
    zwrite off
    ztest always
    glsl vertex
    endglsl
    glsl fragment
void main() { outColor = vec4(uv, 0.0, 1.0); }
    endglsl
end

pass ColorGradingReinhard
    cull off
    zwrite off
    ztest always
    glsl vertex
    endglsl
    glsl fragment
void main() { outColor = vec4(uv, 0.0, 1.0); }
    endglsl
end

pass ColorGradingNeutral
    cull off
    zwrite off
    ztest always
    glsl vertex
    endglsl
    glsl fragment
void main() { outColor = vec4(uv, 0.0, 1.0); }
    endglsl
end

pass ColorGradingACES
    cull off
    zwrite off
    ztest always
    glsl vertex
    endglsl
    glsl fragment
void main() { outColor = vec4(uv, 0.0, 1.0); }
    endglsl
end

pass ColorGradingGranTurismo
    cull off
    zwrite off
    ztest always
    glsl vertex
    endglsl
    glsl fragment
void main() { outColor = vec4(uv, 0.0, 1.0); }
    endglsl
end

# 14 ApplyColorGrading: the source through the LUT (passed through until grading is drawn). Texel for texel,
# since source and result share the render resolution.
pass ApplyColorGrading
    cull off
    zwrite off
    ztest always
    glsl vertex
    endglsl
    glsl fragment
void main() { outColor = SourceTexel(gl_FragCoord.xy); }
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
uniform vec4 _CameraBufferSize;

float Bayer4(vec2 p) {
    ivec2 i = ivec2(mod(p, 4.0));
    int m[16] = int[16](0, 8, 2, 10, 12, 4, 14, 6, 3, 11, 1, 9, 15, 7, 13, 5);
    return (float(m[i.y * 4 + i.x]) + 0.5) / 16.0;
}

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
