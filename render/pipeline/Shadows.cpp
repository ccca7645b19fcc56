/*
 * Reserves shadow atlas tiles for a camera's lights, draws the casters into those tiles and
 * publishes the data that lit shaders sample them with. Setup() comes first and resets the
 * counters; the Reserve calls then hand out tiles and return the vector describing each light's
 * shadow; Render() draws what was reserved. Tile numbers tie the steps together: the number
 * returned at reservation also selects the viewport, the matrix and the tile data. Commands gather
 * in one buffer that is executed and cleared at each step. The matrix and tile arrays are static,
 * so all instances share them.
 */
#include "render/pipeline/Shadows.h"

#include "engine/gfx/Shader.h"
#include "engine/gfx/graph/RenderGraph.h"
#include "engine/gfx/graph/RendererList.h"
#include "engine/gfx/pipeline/ScriptableRenderContext.h"
#include "engine/gfx/scene/Light.h"
#include "engine/math/Mathf.h"

#include <cmath>

namespace vantrel {

// Packed by the cascade count in use, not by maxCascades: light l and cascade c use entry l *
// cascadeCount + c. With two cascades the second light starts at entry 2.
std::array<eng::Matrix4x4, Shadows::maxShadowedDirectionalLightCount * Shadows::maxCascades>
    Shadows::dirShadowMatrices{};
// One entry per tile, not per light: a point light fills six consecutive entries, a spot light
// one.
std::array<eng::Matrix4x4, Shadows::maxShadowedOtherLightCount> Shadows::otherShadowMatrices{};
// Centre in xyz and squared radius in w, so a shader can compare squared distances without a
// square root.
std::array<eng::Vector4, Shadows::maxCascades> Shadows::cascadeCullingSpheres{};
// x is one over the squared sphere radius, y the filter width along a texel's diagonal; z and w
// stay zero.
std::array<eng::Vector4, Shadows::maxCascades> Shadows::cascadeData{};
std::array<eng::Vector4, Shadows::maxShadowedOtherLightCount> Shadows::otherShadowTiles{};
// Directional atlas in x (edge) and y (1 / edge), the other atlas in z and w. Each half is written
// when its atlas is drawn, and SetOtherTileData() reads w.
eng::Vector4 Shadows::atlasSizes{};

namespace {

struct Ids {
    int dirAtlas = eng::Shader::PropertyToID("_DirectionalShadowAtlas");
    int dirMatrices = eng::Shader::PropertyToID("_DirectionalShadowMatrices");
    int otherAtlas = eng::Shader::PropertyToID("_OtherShadowAtlas");
    int otherMatrices = eng::Shader::PropertyToID("_OtherShadowMatrices");
    int otherTiles = eng::Shader::PropertyToID("_OtherShadowTiles");
    int cascadeCount = eng::Shader::PropertyToID("_CascadeCount");
    int cascadeSpheres = eng::Shader::PropertyToID("_CascadeCullingSpheres");
    int cascadeData = eng::Shader::PropertyToID("_CascadeData");
    int atlasSize = eng::Shader::PropertyToID("_ShadowAtlasSize");
    int distanceFade = eng::Shader::PropertyToID("_ShadowDistanceFade");
    int pancaking = eng::Shader::PropertyToID("_ShadowPancaking");
    int dirSharpness = eng::Shader::PropertyToID("_DirectionalShadowSharpness");
    int otherSharpness = eng::Shader::PropertyToID("_OtherShadowSharpness");
    // The lookups run on the first call rather than during static initialisation, and only once.
    static const Ids& Get() {
        static const Ids ids;
        return ids;
    }
};

// Plain shadow mask or distance shadow mask: what the project's quality settings would choose.
constexpr bool kDistanceShadowMask = true;

// Accepts just the listed sizes, since an asset may hold any integer cast to the enum; anything
// else becomes 1024. This also keeps the edge from being zero where it is used as a divisor.
ShadowSettings::TextureSize ValidSize(ShadowSettings::TextureSize size) {
    using S = ShadowSettings::TextureSize;
    for (S s : {S::_256, S::_512, S::_1024, S::_2048, S::_4096, S::_8192})
        if (s == size) return size;
    return S::_1024;
}

// Limits the value to 0..3, because it later serves as a keyword index and as a factor in the
// filter width.
ShadowSettings::FilterMode ValidFilter(ShadowSettings::FilterMode filter) {
    const int f = static_cast<int>(filter);
    return static_cast<ShadowSettings::FilterMode>(eng::Mathf::Clamp(f, 0, 3));
}

// Keeps fades within 0.001..1. DistanceFade() divides by them, and a cascade fade of 0 would make
// its 1 - f * f zero. NaN is caught first, being the one value that differs from itself.
float ValidFade(float fade) {
    if (!(fade == fade)) return 0.001f;  // NaN
    return eng::Mathf::Clamp(fade, 0.001f, 1.0f);
}

}  // namespace

// Stands in when a camera has no settings, so that the code after Setup() can read settings_
// without null checks.
const ShadowSettings& Shadows::DisabledSettings() {
    static const ShadowSettings settings = [] {
        ShadowSettings s;
        s.name = "Vantrel Disabled Shadow Settings";
        s.enable = false;
        s.directional.atlasSize = ShadowSettings::TextureSize::_256;
        s.other.atlasSize = ShadowSettings::TextureSize::_256;
        return s;
    }();
    return settings;
}

// Works on a copy, leaving the asset as it was authored. Cascade ratios and sharpness pass through
// unchanged.
ShadowSettings Shadows::Sanitized(const ShadowSettings& in) {
    ShadowSettings s;
    s.name = in.name;
    s.enable = in.enable;
    // Written as a >= test so that NaN, which fails every comparison, also ends up at 0.001.
    // DistanceFade() divides by this value.
    s.maxDistance = in.maxDistance >= 0.001f ? in.maxDistance : 0.001f;
    s.distanceFade = ValidFade(in.distanceFade);
    s.directional = in.directional;
    s.directional.atlasSize = ValidSize(in.directional.atlasSize);
    s.directional.filter = ValidFilter(in.directional.filter);
    s.directional.cascadeCount = eng::Mathf::Clamp(in.directional.cascadeCount, 1, maxCascades);
    s.directional.cascadeFade = ValidFade(in.directional.cascadeFade);
    s.other = in.other;
    s.other.atlasSize = ValidSize(in.other.atlasSize);
    s.other.filter = ValidFilter(in.other.filter);
    return s;
}

// Must run before the camera's lights are reserved: it drops the previous reservations and the
// shadow mask flag. Shadows are on only if the caller allows them, settings were given and those
// settings enable them.
void Shadows::Setup(const eng::CullingResults& cullingResults, const ShadowSettings* settings, bool enabled) {
    cullingResults_ = cullingResults;
    settings_ = Sanitized(settings ? *settings : DisabledSettings());
    enabled_ = enabled && settings != nullptr && settings_.enable;
    shadowedDirLightCount_ = 0;
    shadowedOtherLightCount_ = 0;
    useShadowMask_ = false;
}

// Besides returning the channel, this switches on the shadow mask for the whole camera as soon as
// one mixed light uses it. Render() reads that flag, so lights have to be reserved before it runs.
// A channel of -1 means the light has no mask.
int Shadows::ShadowMaskChannel(const eng::Light& light) {
    const eng::LightBakingOutput& baking = light.bakingOutput;
    if (baking.lightmapBakeType == eng::LightmapBakeType::Mixed &&
        baking.mixedLightingMode == eng::MixedLightingMode::Shadowmask) {
        useShadowMask_ = true;
        return baking.occlusionMaskChannel;
    }
    return -1;
}

// Returns strength, first matrix index, normal bias and mask channel. The index is the light's
// slot times the cascade count: with four cascades the second light gets 4 and owns entries 4 to
// 7.
eng::Vector4 Shadows::ReserveDirectionalShadows(const eng::Light& light, int visibleLightIndex) {
    // Shadows off for this camera: the light casts none, so nothing samples an atlas that is never drawn.
    if (!enabled_) return {0.0f, 0.0f, 0.0f, -1.0f};
    // The negated test on the strength also turns away NaN.
    if (shadowedDirLightCount_ >= maxShadowedDirectionalLightCount ||
        light.shadows == eng::LightShadows::None || !(light.shadowStrength > 0.0f))
        return {0.0f, 0.0f, 0.0f, -1.0f};
    const float channel = static_cast<float>(ShadowMaskChannel(light));
    eng::Bounds bounds;
    // Without casters in view no tile is spent. The strength comes back negative, which tells this
    // case apart from both a reserved light and an unshadowed one, and the mask channel is kept.
    if (!cullingResults_.GetShadowCasterBounds(visibleLightIndex, bounds))
        return {-light.shadowStrength, 0.0f, 0.0f, channel};
    shadowedDirectionalLights_[static_cast<std::size_t>(shadowedDirLightCount_)] = {
        visibleLightIndex, light.shadowBias, light.shadowNearPlane};
    const int first = shadowedDirLightCount_ * settings_.directional.cascadeCount;
    ++shadowedDirLightCount_;
    return {light.shadowStrength, static_cast<float>(first), light.shadowNormalBias, channel};
}

// Returns strength, first tile, a point-light flag and mask channel. A point light needs six tiles
// in a row, one per cube face, so it is taken whole or not at all.
eng::Vector4 Shadows::ReserveOtherShadows(const eng::Light& light, int visibleLightIndex, bool isPoint) {
    if (!enabled_) return {0.0f, 0.0f, 0.0f, -1.0f};
    if (light.shadows == eng::LightShadows::None || !(light.shadowStrength > 0.0f))
        return {0.0f, 0.0f, 0.0f, -1.0f};
    const float channel = static_cast<float>(ShadowMaskChannel(light));
    const int tiles = isPoint ? 6 : 1;
    eng::Bounds bounds;
    if (shadowedOtherLightCount_ + tiles > maxOtherTilesInUse ||
        !cullingResults_.GetShadowCasterBounds(visibleLightIndex, bounds))
        return {-light.shadowStrength, 0.0f, 0.0f, channel};
    // Only the first of a point light's six slots is filled. With three tiles taken, a point light
    // is stored at 3 and the count becomes 9; RenderOtherShadows() steps from 3 to 9 in the same
    // way.
    shadowedOtherLights_[static_cast<std::size_t>(shadowedOtherLightCount_)] = {
        visibleLightIndex, light.shadowBias, light.shadowNormalBias, isPoint};
    const eng::Vector4 data{light.shadowStrength, static_cast<float>(shadowedOtherLightCount_),
                            isPoint ? 1.0f : 0.0f, channel};
    shadowedOtherLightCount_ += tiles;
    return data;
}

// When no atlas is needed the graph's default shadow texture is returned, so the shader globals
// still have a valid handle to bind.
eng::TextureHandle Shadows::MakeAtlas(eng::RenderGraph& renderGraph, bool needed,
                                      ShadowSettings::TextureSize size, const char* name) {
    if (!needed) return renderGraph.defaultShadowTexture();
    const int edge = static_cast<int>(size);
    eng::TextureDesc desc(edge, edge);
    desc.depthBufferBits = eng::DepthBits::Depth32;
    desc.isShadowMap = true;
    desc.filterMode = eng::FilterMode::Bilinear;
    desc.name = name;
    return renderGraph.CreateTexture(desc);
}

// Tiles per atlas edge, as a power of two so that the power-of-two atlas sizes divide evenly. Five
// tiles already need a 4 × 4 grid, which holds at most 16.
int Shadows::SplitFor(int tileCount) {
    return tileCount <= 1 ? 1 : tileCount <= 4 ? 2 : 4;
}

// Column and row of a tile, counted row by row: tile 6 in a grid of 4 is column 2, row 1.
eng::Vector2 Shadows::TileOffset(int index, int split) {
    return {static_cast<float>(index % split), static_cast<float>(index / split)};
}

// Returns the offset it used, so that the caller builds the atlas matrix for the same tile it
// draws into.
eng::Vector2 Shadows::SetTileViewport(int index, int split, float tileSize) {
    const eng::Vector2 offset = TileOffset(index, split);
    buffer_.SetViewport(eng::Rect(offset.x * tileSize, offset.y * tileSize, tileSize, tileSize));
    return offset;
}

// Makes a matrix that leads from world space straight to atlas coordinates. For column 1 of a 2 ×
// 2 grid, clip x from -w to w becomes 0 to w, then w to 2w with the offset, then 0.5w to w with
// the scale of 0.5.
eng::Matrix4x4 Shadows::ConvertToAtlasMatrix(eng::Matrix4x4 m, eng::Vector2 offset, float scale) {
    // GL conventions: depth is not reversed, so the third row keeps its sign.
    const eng::Vector4 r0 = m.GetRow(0);
    const eng::Vector4 r1 = m.GetRow(1);
    const eng::Vector4 r2 = m.GetRow(2);
    const eng::Vector4 r3 = m.GetRow(3);
    // The offset is multiplied by the w row because the shift has to survive the later division by
    // w.
    auto row = [&](const eng::Vector4& r, float o, float s) {
        return eng::Vector4((0.5f * (r.x + r3.x) + o * r3.x) * s, (0.5f * (r.y + r3.y) + o * r3.y) * s,
                            (0.5f * (r.z + r3.z) + o * r3.z) * s, (0.5f * (r.w + r3.w) + o * r3.w) * s);
    };
    m.SetRow(0, row(r0, offset.x, scale));
    m.SetRow(1, row(r1, offset.y, scale));
    // Depth is only remapped from -w..w to 0..w; tiles do not affect it. Row 3 stays as it was,
    // and the rows above are computed from it.
    m.SetRow(2, row(r2, 0.0f, 1.0f));
    return m;
}

// Shrinks the sphere by the filter width so that samples near its rim stay inside the tile. A
// radius of 32 in a 1024 tile gives texels of 0.0625; PCF5x5 counts three of them, 0.1875, leaving
// a radius of 31.8125.
void Shadows::SetCascadeData(int index, const eng::Vector4& cullingSphere, float tileSize) {
    const float texelSize = 2.0f * cullingSphere.w / tileSize;
    const float filterSize = texelSize * (static_cast<float>(settings_.directional.filter) + 1.0f);
    const float radius = cullingSphere.w - filterSize;
    const float squared = radius * radius;
    cascadeCullingSpheres[static_cast<std::size_t>(index)] = {cullingSphere.x, cullingSphere.y,
                                                              cullingSphere.z, squared};
    cascadeData[static_cast<std::size_t>(index)] = {1.0f / squared, filterSize * 1.4142136f, 0.0f, 0.0f};
}

void Shadows::SetOtherTileData(int index, eng::Vector2 offset, float scale, float bias) {
    const float border = atlasSizes.w * 0.5f;
    otherShadowTiles[static_cast<std::size_t>(index)] = {offset.x * scale + border, offset.y * scale + border,
                                                         scale - border - border, bias};
}

// Stores reciprocals so that shaders multiply instead of dividing. The cascade term works on
// squared distances: a fade of 0.1 gives f = 0.9 and 1 / (1 - 0.81), about 5.26.
eng::Vector4 Shadows::DistanceFade(const ShadowSettings& settings) {
    const float f = 1.0f - settings.directional.cascadeFade;
    return {1.0f / settings.maxDistance, 1.0f / settings.distanceFade, 1.0f / (1.0f - f * f), 0.0f};
}

// Writes every keyword of the group, so one left on by an earlier camera is switched off. An index
// of -1 turns the whole group off.
void Shadows::SetKeywords(const std::string_view* keywords, int count, int enabledIndex) {
    for (int i = 0; i < count; ++i) buffer_.SetKeyword(keywords[i], i == enabledIndex);
}

// Clearing after execution is what keeps recorded commands from running again with the next batch.
void Shadows::ExecuteBuffer(eng::RenderGraphContext& context) {
    context.renderContext.ExecuteCommandBuffer(buffer_);
    buffer_.Clear();
}

// Runs even when no light was reserved, because the keywords and globals must still be set for
// this camera. The atlases are drawn first, as that step also updates atlasSizes.
void Shadows::Render(eng::RenderGraphContext& context) {
    const Ids& ids = Ids::Get();
    // 1. The maps.
    if (enabled_) {
        if (shadowedDirLightCount_ > 0) RenderDirectionalShadows(context);
        if (shadowedOtherLightCount_ > 0) RenderOtherShadows(context);
    }
    // 2. Shadow mask.
    const int maskIndex = useShadowMask_ ? (kDistanceShadowMask ? 1 : 0) : -1;
    SetKeywords(shadowMaskKeywords.data(), static_cast<int>(shadowMaskKeywords.size()), maskIndex);
    // 3. Globals read by every lit draw of the camera.
    buffer_.SetGlobalInt(ids.cascadeCount,
                         shadowedDirLightCount_ > 0 ? settings_.directional.cascadeCount : 0);
    buffer_.SetGlobalVector(ids.distanceFade, DistanceFade(settings_));
    buffer_.SetGlobalTexture(ids.dirAtlas, directionalAtlas_);
    buffer_.SetGlobalTexture(ids.otherAtlas, otherAtlas_);
    buffer_.SetGlobalVector(ids.atlasSize, atlasSizes);
    ExecuteBuffer(context);
}

// Binds a depth-only target and clears the whole atlas once, before any tile is drawn. The sample
// stays open: the caller has to end it with the same name.
void Shadows::BeginAtlas(eng::RenderGraphContext& context, const eng::TextureHandle& atlas, float pancaking,
                         const char* sample) {
    const std::array<eng::RenderTargetIdentifier, 0> noColors{};
    buffer_.SetRenderTarget(noColors, atlas);
    buffer_.ClearRenderTarget(true, false, eng::Color::clear());
    buffer_.SetGlobalFloat(Ids::Get().pancaking, pancaking);
    buffer_.BeginSample(sample);
    ExecuteBuffer(context);
}

void Shadows::RenderDirectionalShadows(eng::RenderGraphContext& context) {
    const Ids& ids = Ids::Get();
    // 1. The atlas, depth cleared; casters behind the near plane are flattened onto it.
    const int atlasSize = static_cast<int>(settings_.directional.atlasSize);
    BeginAtlas(context, directionalAtlas_, 1.0f, "Directional Shadows");
    atlasSizes.x = static_cast<float>(atlasSize);
    atlasSizes.y = 1.0f / static_cast<float>(atlasSize);
    // 2. The tiles.
    const int cascadeCount = settings_.directional.cascadeCount;
    const int tiles = shadowedDirLightCount_ * cascadeCount;
    const int split = SplitFor(tiles);
    const int tileSize = atlasSize / split;
    const eng::Vector3 ratios = settings_.directional.CascadeRatios();
    // A wider cascade fade lowers the factor, so fewer casters are left out of the next cascade:
    // 0.1 gives 0.7. Above 0.8 it stays at 0.
    const float cullingFactor = eng::Mathf::Max(0.0f, 0.8f - settings_.directional.cascadeFade);
    // 3. Each light's cascades.
    for (int l = 0; l < shadowedDirLightCount_; ++l) {
        const ShadowedDirectionalLight& light = shadowedDirectionalLights_[static_cast<std::size_t>(l)];
        eng::ShadowDrawingSettings drawing(cullingResults_, light.visibleLightIndex);
        drawing.useRenderingLayerMaskTest = true;
        for (int c = 0; c < cascadeCount; ++c) {
            eng::Matrix4x4 view, projection;
            eng::ShadowSplitData split_data;
            if (!cullingResults_.ComputeDirectionalShadowMatricesAndCullingPrimitives(
                    light.visibleLightIndex, c, cascadeCount, ratios, tileSize, light.nearPlaneOffset, view,
                    projection, split_data))
                continue;
            split_data.shadowCascadeBlendCullingFactor = cullingFactor;
            drawing.splitData = split_data;
            drawing.useCullingMatrix = true;
            drawing.cullingMatrix = projection * view;
            // The spheres of the first light serve all directional lights, so only one set is
            // stored.
            if (l == 0) SetCascadeData(c, split_data.cullingSphere, static_cast<float>(tileSize));
            const int tile = l * cascadeCount + c;
            const eng::Vector2 offset = SetTileViewport(tile, split, static_cast<float>(tileSize));
            dirShadowMatrices[static_cast<std::size_t>(tile)] =
                ConvertToAtlasMatrix(projection * view, offset, 1.0f / static_cast<float>(split));
            buffer_.SetViewProjectionMatrices(view, projection);
            // The slope bias applies to this tile's casters alone; it is reset right after the
            // draw so that later draws do not inherit it.
            buffer_.SetGlobalDepthBias(0.0f, light.slopeScaleBias);
            buffer_.DrawRendererList(eng::RendererList::CreateShadowList(drawing));
            buffer_.SetGlobalDepthBias(0.0f, 0.0f);
            ExecuteBuffer(context);
        }
    }
    // 4. Globals and the filter.
    buffer_.SetGlobalVectorArray(ids.cascadeSpheres, cascadeCullingSpheres);
    buffer_.SetGlobalVectorArray(ids.cascadeData, cascadeData);
    buffer_.SetGlobalMatrixArray(ids.dirMatrices, dirShadowMatrices);
    buffer_.SetGlobalFloat(ids.dirSharpness, settings_.directional.sharpness);
    // The enum value minus one is the keyword index: PCF5x5 selects index 1, while PCF2x2 gives -1
    // and leaves all filter keywords off.
    SetKeywords(directionalFilterKeywords.data(), static_cast<int>(directionalFilterKeywords.size()),
                static_cast<int>(settings_.directional.filter) - 1);
    buffer_.EndSample("Directional Shadows");
    ExecuteBuffer(context);
}

void Shadows::RenderOtherShadows(eng::RenderGraphContext& context) {
    const Ids& ids = Ids::Get();
    const int atlasSize = static_cast<int>(settings_.other.atlasSize);
    BeginAtlas(context, otherAtlas_, 0.0f, "Other Shadows");
    // Set before the lights are drawn, since their tile data reads the texel size from w.
    atlasSizes.z = static_cast<float>(atlasSize);
    atlasSizes.w = 1.0f / static_cast<float>(atlasSize);
    const int split = SplitFor(shadowedOtherLightCount_);
    const int tileSize = atlasSize / split;
    // The loop has no fixed step, because slots 1 to 5 of a point light hold no record and must be
    // skipped.
    for (int i = 0; i < shadowedOtherLightCount_;) {
        if (shadowedOtherLights_[static_cast<std::size_t>(i)].isPoint) {
            RenderPointShadows(context, i, split, tileSize);
            i += 6;
        } else {
            RenderSpotShadows(context, i, split, tileSize);
            i += 1;
        }
    }
    buffer_.SetGlobalMatrixArray(ids.otherMatrices, otherShadowMatrices);
    buffer_.SetGlobalVectorArray(ids.otherTiles, otherShadowTiles);
    buffer_.SetGlobalFloat(ids.otherSharpness, settings_.other.sharpness);
    SetKeywords(otherFilterKeywords.data(), static_cast<int>(otherFilterKeywords.size()),
                static_cast<int>(settings_.other.filter) - 1);
    buffer_.EndSample("Other Shadows");
    ExecuteBuffer(context);
}

void Shadows::RenderSpotShadows(eng::RenderGraphContext& context, int index, int split, int tileSize) {
    const ShadowedOtherLight& light = shadowedOtherLights_[static_cast<std::size_t>(index)];
    eng::ShadowDrawingSettings drawing(cullingResults_, light.visibleLightIndex);
    drawing.useRenderingLayerMaskTest = true;
    eng::Matrix4x4 view, projection;
    eng::ShadowSplitData splitData;
    if (!cullingResults_.ComputeSpotShadowMatricesAndCullingPrimitives(light.visibleLightIndex, view,
                                                                       projection, splitData))
        return;
    drawing.splitData = splitData;
    drawing.useCullingMatrix = true;
    drawing.cullingMatrix = projection * view;
    // Texel size at distance 1 from the light; the shader side has to scale it with distance. A 90
    // degree cone has projection(0, 0) = 1, which gives the same 2 / tileSize as a point light's
    // face.
    const float texelSize = 2.0f / (projection(0, 0) * static_cast<float>(tileSize));
    const float filterSize = texelSize * (static_cast<float>(settings_.other.filter) + 1.0f);
    // The square root of 2 covers the worst case, an offset along the texel's diagonal.
    const float bias = light.normalBias * filterSize * 1.4142136f;
    const eng::Vector2 offset = SetTileViewport(index, split, static_cast<float>(tileSize));
    const float tileScale = 1.0f / static_cast<float>(split);
    SetOtherTileData(index, offset, tileScale, bias);
    otherShadowMatrices[static_cast<std::size_t>(index)] =
        ConvertToAtlasMatrix(projection * view, offset, tileScale);
    buffer_.SetViewProjectionMatrices(view, projection);
    buffer_.SetGlobalDepthBias(0.0f, light.slopeScaleBias);
    buffer_.DrawRendererList(eng::RendererList::CreateShadowList(drawing));
    buffer_.SetGlobalDepthBias(0.0f, 0.0f);
    ExecuteBuffer(context);
}

void Shadows::RenderPointShadows(eng::RenderGraphContext& context, int index, int split, int tileSize) {
    const ShadowedOtherLight& light = shadowedOtherLights_[static_cast<std::size_t>(index)];
    eng::ShadowDrawingSettings drawing(cullingResults_, light.visibleLightIndex);
    drawing.useRenderingLayerMaskTest = true;
    const float texelSize = 2.0f / static_cast<float>(tileSize);
    const float filterSize = texelSize * (static_cast<float>(settings_.other.filter) + 1.0f);
    const float bias = light.normalBias * filterSize * 1.4142136f;
    const float tileScale = 1.0f / static_cast<float>(split);
    // Each face widened so that filtering near its edge still finds texels of the same face.
    const float fovBias = std::atan(1.0f + bias + filterSize) * eng::Mathf::Rad2Deg * 2.0f - 90.0f;
    for (int face = 0; face < 6; ++face) {
        eng::Matrix4x4 view, projection;
        eng::ShadowSplitData splitData;
        if (!cullingResults_.ComputePointShadowMatricesAndCullingPrimitives(
                light.visibleLightIndex, static_cast<eng::CubemapFace>(face), fovBias, view, projection,
                splitData))
            continue;
        // Back from the cube-map face convention to an upright 2D tile.
        view(1, 1) = -view(1, 1);
        view(1, 2) = -view(1, 2);
        view(1, 3) = -view(1, 3);
        drawing.splitData = splitData;
        drawing.useCullingMatrix = true;
        drawing.cullingMatrix = projection * view;
        const int tile = index + face;
        const eng::Vector2 offset = SetTileViewport(tile, split, static_cast<float>(tileSize));
        SetOtherTileData(tile, offset, tileScale, bias);
        otherShadowMatrices[static_cast<std::size_t>(tile)] =
            ConvertToAtlasMatrix(projection * view, offset, tileScale);
        buffer_.SetViewProjectionMatrices(view, projection);
        buffer_.SetGlobalDepthBias(0.0f, light.slopeScaleBias);
        buffer_.DrawRendererList(eng::RendererList::CreateShadowList(drawing));
        buffer_.SetGlobalDepthBias(0.0f, 0.0f);
        ExecuteBuffer(context);
    }
}

}  // namespace vantrel
