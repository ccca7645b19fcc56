/*
 * Scatters instances over a box and hands them to the container. A generator seeds the random
 * sequence, walks a grid and keeps the cells whose blue-noise value falls in a band, then drops
 * the samples onto the colliders below, filters them and gives them scale and rotation. The
 * finished list stays in the generator, and Register passes it on, so it can be registered again
 * without sampling. Random draws happen in a fixed order, on which the repeatability of a seed
 * depends. The noise texture is loaded on demand and shared until it is released.
 */
#include "render/place/InstanceGenerator.h"

#include "engine/core/Log.h"
#include "engine/core/Reflection.h"
#include "engine/core/Transform.h"
#include "engine/gfx/Texture.h"
#include "engine/math/Mathf.h"
#include "engine/math/Random.h"
#include "engine/platform/Guid.h"
#include "render/meshes/MeshUtil.h"
#include "render/place/InstanceContainer.h"
#include "render/place/TerrainSurface.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace vantrel::zizar {

namespace {
// A static inside a function is created at its first use, so the loader can be set during start-up
// whatever the order in which other statics are initialised.
DaruzOvodoz::Loader& TheLoader() {
    static DaruzOvodoz::Loader loader;
    return loader;
}
int& Loads() {
    static int loads = 0;
    return loads;
}
bool Inside(const eng::Bounds& b, const eng::Vector3& p) {
    const eng::Vector3 lo = b.min(), hi = b.max();
    return p.x >= lo.x && p.x <= hi.x && p.y >= lo.y && p.y <= hi.y && p.z >= lo.z && p.z <= hi.z;
}
// Maps the value's place between lo and hi to 0 to 1. An empty range gives 0 instead of a division
// by zero.
float Fraction(float value, float lo, float hi) {
    const float range = hi - lo;
    if (range == 0.0f) return 0.0f;
    return std::clamp((value - lo) / range, 0.0f, 1.0f);
}
}  // namespace

// ---- settings ----

void VariableDensitySettings::Fields(eng::FieldVisitor& v) {
    v.Asset("map", map.get());
    v.Field("mapSpace", mapSpace);
    v.Field("mapScale", mapScale);
    v.Field("mapOffset", mapOffset);
    v.Field("mapDensityRange", mapDensityRange);
    v.Field("enableRadialFalloff", enableRadialFalloff);
    v.Field("radialFalloffCurve", radialFalloffCurve);
}
void RotateAndScaleSettings::Fields(eng::FieldVisitor& v) {
    v.Field("rotation", rotation);
    v.Field("xRotationVariance", xRotationVariance);
    v.Field("yRotationVariance", yRotationVariance);
    v.Field("zRotationVariance", zRotationVariance);
    v.Field("scale", scale);
    v.Field("xScaleVariance", xScaleVariance);
    v.Field("yScaleVariance", yScaleVariance);
    v.Field("zScaleVariance", zScaleVariance);
}
void GroundingSettings::Fields(eng::FieldVisitor& v) {
    v.Field("enable", enable);
    v.Field("hitMask", hitMask);
    v.Field("maxSlope", maxSlope);
    v.Field("moveAlongHitNormal", moveAlongHitNormal);
    v.Field("alignWithHitNormal", alignWithHitNormal);
    v.Field("terrainLayerFilter", terrainLayerFilter);
}
void DiscardSettings::Fields(eng::FieldVisitor& v) {
    v.Field("enable", enable);
    v.Field("layerMask", layerMask);
    v.Field("radius", radius);
}

// ---- blue-noise texture ----

void DaruzOvodoz::SetLoader(Loader loader) {
    TheLoader() = std::move(loader);
    // Drops a texture obtained through the previous loader, so the next load asks the new one.
    ReleaseBlueNoiseTexture();
}

// The flag is set only when a texture came back, so a failed load is tried again at the next call.
// The counter rises with each attempt, failed ones included, but not when the held texture is
// returned.
std::shared_ptr<eng::Texture2D> DaruzOvodoz::LoadBlueNoiseTexture() {
    if (_BlueNoiseTextureLoadOp) return _BlueNoiseTexture;
    _BlueNoiseTexture = TheLoader() ? TheLoader()(kBlueNoiseKey) : nullptr;
    ++Loads();
    _BlueNoiseTextureLoadOp = _BlueNoiseTexture != nullptr;
    return _BlueNoiseTexture;
}

void DaruzOvodoz::ReleaseBlueNoiseTexture() {
    if (!_BlueNoiseTextureLoadOp) return;
    _BlueNoiseTextureLoadOp = false;
    // Gives up this reference only; a sampler that still holds the shared pointer keeps the
    // texture alive.
    _BlueNoiseTexture.reset();
}

bool DaruzOvodoz::loaded() {
    return _BlueNoiseTextureLoadOp;
}
int DaruzOvodoz::loadCount() {
    return Loads();
}

// ---- blue-noise sampling ----

PrecomputedBlueNoise2D::PrecomputedBlueNoise2D(const eng::Bounds& box,
                                               const InstanceGeneratorProfile& profile)
    : bounds(box),
      threshold(profile.blueNoiseThreshold),
      thresholdShift(profile.blueNoiseShift),
      cellSize(profile.gridSize),
      variableDensity(profile.variableDensity) {}

// Brings any integer into 0 to step - 1: with step 64, -1 becomes 63 and 64 becomes 0. A step of
// zero or less gives 0, which avoids a modulo by zero.
int PrecomputedBlueNoise2D::Wrap(int x, int step) {
    if (step <= 0) return 0;
    const int r = x % step;
    return r < 0 ? r + step : r;
}

// Texels are stored row by row. The caller makes sure the span is not empty, since even wrapped
// coordinates need a texel to land on.
eng::Color32 PrecomputedBlueNoise2D::GetPixel(std::span<const eng::Color32> texels, int width, int height,
                                              int x, int y) {
    return texels[static_cast<std::size_t>(Wrap(x, width) + Wrap(y, height) * width)];
}

eng::Vector2Int PrecomputedBlueNoise2D::PositionToCellCoordinate(const eng::Vector3& position, float cell) {
    // Halves round to the even integer.
    return {static_cast<int>(std::nearbyint(position.x / cell)),
            static_cast<int>(std::nearbyint(position.z / cell))};
}

// Counts cells as Sample does, with the max cell left out. A box from 0 to 10 by 0 to 5 with cell
// 1 has 50 cells, and a fraction of 0.25 gives 12.5, rounded up to 13.
int PrecomputedBlueNoise2D::GetSampleCountEstimate(const eng::Bounds& box, float fraction, float cell) {
    if (cell <= 0.0f) return 0;
    const eng::Vector2Int lo = PositionToCellCoordinate(box.min(), cell);
    const eng::Vector2Int hi = PositionToCellCoordinate(box.max(), cell);
    const double cells = static_cast<double>(std::max(0, hi.x - lo.x)) * std::max(0, hi.y - lo.y);
    return static_cast<int>(std::ceil(std::clamp(fraction, 0.0f, 1.0f) * cells));
}

float PrecomputedBlueNoise2D::GetDensity(std::span<const eng::Color32> texels, int cellX, int cellY) const {
    const eng::Texture2D* map = variableDensity.map.get();
    if (!map || texels.empty()) return 1.0f;
    const float wx = cellSize * static_cast<float>(cellX);
    const float wz = cellSize * static_cast<float>(cellY);
    float u = wx, v = wz;
    // In bounds space the coordinates run from 0 to 1 across the box, otherwise they are world
    // units. The map scale then turns them into texels: in bounds space a scale of 64 with no
    // offset puts the middle of the box at texel 32.
    if (variableDensity.mapSpace == SampleSpace::Bounds) {
        u = Fraction(wx, bounds.min().x, bounds.max().x);
        v = Fraction(wz, bounds.min().z, bounds.max().z);
    }
    const int w = map->width(), h = map->height();
    const int tx =
        Wrap(static_cast<int>(std::floor(u * variableDensity.mapScale.x + variableDensity.mapOffset.x)), w);
    const int ty =
        Wrap(static_cast<int>(std::floor(v * variableDensity.mapScale.y + variableDensity.mapOffset.y)), h);
    const float red = texels[static_cast<std::size_t>(tx + ty * w)].r;
    const float t = std::min(red / 256.0f, 1.0f);
    const eng::Vector2 range = variableDensity.mapDensityRange;
    const float d = std::clamp(range.x + (range.y - range.x) * t, 0.0f, 1.0f);
    // Squaring makes thinning stronger in the middle tones: red 128 with a range of 0 to 1 gives
    // 0.5, and so a density of 0.25.
    return d * d;
}

// Visits each grid cell once and yields at most one sample for it. Throws when the texture is
// missing or empty, or when the cell size is not positive; a band or box without content gives an
// empty list instead.
std::vector<WorldSample> PrecomputedBlueNoise2D::Sample() {
    // 1. The texture.
    _texture = DaruzOvodoz::LoadBlueNoiseTexture();
    if (!_texture) throw std::runtime_error("Loading Blue Noise Texture returned null.");
    // 2.-3. Band and cell size.
    if (threshold <= 0) return {};
    // Written as a negated comparison so that NaN is refused too.
    if (!(cellSize > 0.0f)) throw std::out_of_range("cellSize: Cell Size has to be larger than zero.");
    // 4. Cell range (the max cell excluded).
    const eng::Vector2Int lo = PositionToCellCoordinate(bounds.min(), cellSize);
    const eng::Vector2Int hi = PositionToCellCoordinate(bounds.max(), cellSize);
    // A box from -5 to 5 with cell 1 has the columns -5 to 4. Leaving out the max cell keeps two
    // boxes that share an edge from both filling it.
    const long long columns = hi.x - lo.x, rows = hi.y - lo.y;
    if (columns <= 0 || rows <= 0) return {};
    const long long cells = columns * rows;
    // 5. Texels, channel and offset.
    const std::span<const eng::Color32> texels = std::as_const(*_texture).GetPixelData32();
    const int tw = _texture->width(), th = _texture->height();
    if (texels.empty() || tw <= 0 || th <= 0)
        throw std::runtime_error("Loading Blue Noise Texture returned null.");
    // These three draws choose which channel and which part of the noise is used, so different
    // seeds give different layouts. Adding or reordering draws changes the layout that a stored
    // seed produces.
    const int channel = eng::Random::Range(0, 2);
    const int ox = eng::Random::Range(0, tw);
    const int oy = eng::Random::Range(0, th);
    std::span<const eng::Color32> mapTexels;
    if (variableDensity.map) mapTexels = std::as_const(*variableDensity.map).GetPixelData32();
    // 6. The band.
    const int bandLo = threshold * thresholdShift;
    const int bandHi = bandLo + threshold;
    const bool thinned = variableDensity.map || variableDensity.enableRadialFalloff;
    std::vector<WorldSample> samples;
    samples.reserve(static_cast<std::size_t>(std::min<long long>(cells + cells / 2, MaxPoints)));
    const float top = bounds.max().y;
    // 7. Cells in row order.
    for (long long i = 0; i < cells; ++i) {
        const int cx = lo.x + static_cast<int>(i % columns);
        const int cy = lo.y + static_cast<int>(i / columns);
        const eng::Color32 texel = GetPixel(texels, tw, th, cx + ox, cy + oy);
        const int value = channel == 0 ? texel.r : texel.g;
        int hiValue = bandHi;
        if (thinned) {
            float density = GetDensity(mapTexels, cx, cy);
            if (variableDensity.enableRadialFalloff) {
                const float u =
                    Fraction(static_cast<float>(cx), static_cast<float>(lo.x), static_cast<float>(hi.x));
                const float v =
                    Fraction(static_cast<float>(cy), static_cast<float>(lo.y), static_cast<float>(hi.y));
                const float du = u - 0.5f, dv = v - 0.5f;
                // The distance is 0 at the centre and 1 at the middle of each side, with the
                // corners capped at 1, so the filled area is an ellipse fitted to the box. At u =
                // 0.75, v = 0.5 it is 0.5, and a curve of 2 leaves a quarter of the density.
                const float d = std::min(2.0f * std::sqrt(du * du + dv * dv), 1.0f);
                density *= std::pow(1.0f - d, variableDensity.radialFalloffCurve);
            }
            // Without this exit a density of 0 would still let through values equal to the lower
            // end, as the band includes it.
            if (density <= 0.0f) continue;
            // Density lowers only the upper end: with the band 20 to 30, a density of 0.5 keeps 20
            // to 25. Thinned samples are therefore a subset of the unthinned ones.
            hiValue = bandLo + static_cast<int>(std::nearbyint(density * static_cast<float>(threshold)));
        }
        if (value < bandLo || value > hiValue) continue;
        WorldSample s;
        // Samples start at the top of the box, from where the grounding rays go down.
        s.position = {cellSize * static_cast<float>(cx), top, cellSize * static_cast<float>(cy)};
        samples.push_back(s);
        // Cells are visited row by row towards higher z, so when the limit is reached the rows at
        // that end stay empty.
        if (static_cast<int>(samples.size()) >= MaxPoints) {
            eng::Log::Warning(
                fmt::format("Reached maximum sample count ({}) during Instance Generation.", MaxPoints));
            break;
        }
    }
    samples.shrink_to_fit();
    return samples;
}

// ---- processing ----

bool WorldSampleProcessor::GroundSample(WorldSample& sample, const eng::RaycastHit& hit, float minDot) const {
    if (!hit.collider) return false;
    if (minDot > 0.0f && eng::Vector3::Dot(hit.normal, eng::Vector3::up()) < minDot) return false;
    sample.position = hit.point;
    sample.hitNormal = hit.normal;
    eng::Vector3 renderNormal;
    float u = 0, v = 0;
    if (TerrainSurface::Find(*hit.collider, hit.point, u, v)) {
        const TerrainSurface* terrain = TerrainSurface::Of(*hit.collider);
        // A negative filter accepts every terrain layer.
        if (grounding.terrainLayerFilter >= 0 && terrain->DominantLayer(u, v) != grounding.terrainLayerFilter)
            return false;
        renderNormal = terrain->GetInterpolatedNormal(u, v);
    } else {
        renderNormal = vantrel::MeshUtil::GetInterpolatedNormalFromRaycastHit(hit);
    }
    sample.hitRenderNormal = renderNormal;
    if (grounding.alignWithHitNormal > 0.0f) {
        // The weight blends from the present rotation to one that turns up onto the surface
        // normal: 0.5 stops halfway, 1 aligns fully.
        const eng::Quaternion to = eng::Quaternion::FromToRotation(eng::Vector3::up(), sample.hitNormal);
        sample.rotation = eng::Quaternion::Slerp(sample.rotation, to, grounding.alignWithHitNormal);
    }
    return true;
}

// Rejected samples are only flagged until the end, so indices stay valid through the steps. The
// order matters: overlaps are tested at the grounded position, and the last offset needs both the
// surface normal and the final scale.
void WorldSampleProcessor::ProcessPoints(std::vector<WorldSample>& samples, const InstancePrefab& prefab) {
    // 1. Box test (inclusive).
    for (WorldSample& s : samples)
        if (!Inside(bounds, s.position)) s.invalid = true;
    // 2. Grounding: one batch of downward rays.
    if (grounding.enable) {
        std::vector<eng::Physics::RaycastCommand> commands;
        std::vector<std::size_t> owners;
        const float bottom = bounds.min().y;
        for (std::size_t i = 0; i < samples.size(); ++i) {
            if (samples[i].invalid) continue;
            // The ray reaches down to the bottom of the box but is at least 1 unit long, so a flat
            // box still finds the ground.
            commands.push_back({samples[i].position, eng::Vector3::down(),
                                std::max(samples[i].position.y - bottom, 1.0f), grounding.hitMask});
            // Invalid samples get no ray, so this list leads from a ray's index back to its
            // sample; hits are read in the order of the commands.
            owners.push_back(i);
        }
        std::vector<eng::RaycastHit> hits;
        eng::Physics::RaycastBatch(commands, hits);
        // A maximum slope of 90 gives 0, which switches the slope test in GroundSample off.
        const float minDot = std::clamp(1.0f - grounding.maxSlope / 90.0f, 0.0f, 1.0f);
        for (std::size_t k = 0; k < owners.size(); ++k) {
            WorldSample& s = samples[owners[k]];
            if (!GroundSample(s, hits[k], minDot)) s.invalid = true;
        }
    }
    // 3. Discard overlaps.
    if (discard.enable && discard.layerMask > 0) {
        for (WorldSample& s : samples) {
            if (s.invalid) continue;
            if (!eng::Physics::OverlapSphere(s.position, discard.radius, discard.layerMask).empty())
                s.invalid = true;
        }
    }
    // 4. Scale and rotation, drawn in sample order.
    const RotateAndScaleSettings& rs = rotateAndScale;
    const bool scaleVar = rs.xScaleVariance > 0 || rs.yScaleVariance > 0 || rs.zScaleVariance > 0;
    const bool rotVar = rs.xRotationVariance > 0 || rs.yRotationVariance > 0 || rs.zRotationVariance > 0;
    const eng::Quaternion fixedRotation = eng::Quaternion::Euler(rs.rotation);
    for (WorldSample& s : samples) {
        if (s.invalid) continue;
        s.scale = eng::Vector3::Scale(s.scale, prefab.baseScale);
        s.scale = eng::Vector3::Scale(s.scale, rs.scale);
        if (scaleVar) {
            // The limits are reciprocals, so shrinking and growing have the same reach: a variance
            // of 1 gives factors from 0.5 to 2, and 0 gives exactly 1. All three axes are drawn as
            // soon as one of them varies.
            const float fx = eng::Random::Range(1.0f / (1.0f + rs.xScaleVariance), 1.0f + rs.xScaleVariance);
            const float fy = eng::Random::Range(1.0f / (1.0f + rs.yScaleVariance), 1.0f + rs.yScaleVariance);
            const float fz = eng::Random::Range(1.0f / (1.0f + rs.zScaleVariance), 1.0f + rs.zScaleVariance);
            s.scale = eng::Vector3::Scale(s.scale, {fx, fy, fz});
        }
        // Quaternion products depend on order: the alignment from grounding stands first, then the
        // profile's rotation, then the random one.
        s.rotation = s.rotation * fixedRotation;
        if (rotVar) {
            // The variance is the full width of the range: 30 gives angles from -15 to 15 degrees.
            const float ex = eng::Random::Range(-rs.xRotationVariance / 2, rs.xRotationVariance / 2);
            const float ey = eng::Random::Range(-rs.yRotationVariance / 2, rs.yRotationVariance / 2);
            const float ez = eng::Random::Range(-rs.zRotationVariance / 2, rs.zRotationVariance / 2);
            s.rotation = s.rotation * eng::Quaternion::Euler(ex, ey, ez);
        }
    }
    // 5. Offset along the surface normal.
    if (grounding.enable && grounding.moveAlongHitNormal != 0.0f) {
        for (WorldSample& s : samples)
            if (!s.invalid) s.position += s.hitNormal * (grounding.moveAlongHitNormal * s.scale.y);
    }
    // 6. Drop the invalid ones, keeping order.
    std::erase_if(samples, [](const WorldSample& s) { return s.invalid; });
}

// ---- generator ----

const std::string& InstanceGenerator::id() {
    // The id is made at the first request and then kept, so the container can recognise the
    // generator when it registers again.
    if (_id.empty()) _id = eng::NewGuidText();
    return _id;
}

eng::Bounds InstanceGenerator::bounds() const {
    return eng::Bounds(transform()->position(), _size);
}

void InstanceGenerator::SampleAndDistribute() {
    // 1. Nothing to do without a container or settings.
    if (!InstanceContainer::Instance || !profile) return;
    // 2. Seed; the gameplay's random sequence is put back afterwards.
    const eng::Random::State saved = eng::Random::GetState();
    // The destructor puts the state back on every way out, including the return without a prefab
    // and an exception thrown by the sampler.
    struct Restore {
        eng::Random::State state;
        ~Restore() { eng::Random::SetState(state); }
    } restore{saved};
    eng::Random::InitState(seed);
    // 3. No prefab: no samples.
    if (!prefab) {
        worldSamples.clear();
        return;
    }
    // 4. Sample the box.
    PrecomputedBlueNoise2D sampler(bounds(), *profile);
    // If the sampler throws, the assignment is not reached and the earlier samples remain.
    worldSamples = sampler.Sample();
    // 5. Ground, filter, scale and rotate.
    WorldSampleProcessor processor(bounds());
    processor.grounding = profile->grounding;
    processor.discard = profile->discard;
    processor.rotateAndScale = profile->rotateAndScale;
    processor.ProcessPoints(worldSamples, *prefab);
}

void InstanceGenerator::Register() {
    InstanceContainer* container = InstanceContainer::Instance.get();
    if (!container || !profile) return;
    // An empty list is passed on too, since that is how a generator withdraws from the container.
    container->RegisterGenerator(*this, worldSamples);
}

void InstanceGenerator::Generate() {
    SampleAndDistribute();
    Register();
}

void InstanceGenerator::RandomizeSeedAndGenerate() {
    // Drawn from the running random sequence before SampleAndDistribute saves it, so repeated
    // calls go on to new seeds.
    seed = eng::Random::Range(-2147483647, 2147483647);
    Generate();
}

void InstanceGenerator::OnValidate() {
    // Records are grouped by prefab, so a new prefab means registering again; the existing samples
    // are reused.
    if (prefab != _previousPrefab) {
        Register();
        _previousPrefab = prefab;
    }
}

void InstanceGenerator::OnEnable() {
    SampleAndDistribute();
    Register();
}

void InstanceGenerator::OnDisable() {
    // Clearing before registering turns the call into a withdrawal: the container removes the old
    // entries and stops at the empty list.
    worldSamples.clear();
    Register();
}

void InstanceGenerator::Fields(eng::FieldVisitor& v) {
    v.Field("_size", _size);
    v.Asset("prefab", prefab.get());
    v.Field("seed", seed);
    v.Asset("profile", profile.get());
    int count = static_cast<int>(worldSamples.size());
    v.Field("worldSampleCount", count);
}

}  // namespace vantrel::zizar
