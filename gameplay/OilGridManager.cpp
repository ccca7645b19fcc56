#include "gameplay/OilGridManager.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/gfx/Graphics.h"
#include "gameplay/BoatScript.h"
#include "gameplay/FullCleanChecker.h"
#include "gameplay/OilGridSlurper.h"
#include "gameplay/OilGridTexel.h"
#include "gameplay/SaveProgress.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

OilGridManager::OilGridManager() {
    areaWaterSettings.reserve(kAreaWaterVectorCount);
}

OilGridManager::OilGridManager(const OilGridManager& other)
    : Behaviour(other),
      boat(other.boat),
      sourceGrid(other.sourceGrid),
      enableOilRendering(other.enableOilRendering),
      enableOilSlurping(other.enableOilSlurping),
      slurpFadeTime(other.slurpFadeTime),
      areaWaterSettings(other.areaWaterSettings) {}

void OilGridManager::Fields(eng::FieldVisitor& v) {
    v.Field("boat", boat);
    v.Field("sourceGrid", sourceGrid);
    v.Field("enableOilRendering", enableOilRendering);
    v.Field("enableOilSlurping", enableOilSlurping);
    v.Field("slurpFadeTime", slurpFadeTime);
    v.Field("areaWaterSettings", areaWaterSettings);
    v.Field("_areaWaterSettingsVectorArray", _areaWaterSettingsVectorArray);
    v.Field("slurpers", slurpers);
    v.Field("grid", grid);
    v.Field("_rt", _rt);
    v.Field("_blitMat", _blitMat);
}

// ---------------------------------------------------------------------------------------------------------------
// Lifecycle

void OilGridManager::Awake() {
    instance = this;
    slurpers.clear();
}

void OilGridManager::Start() {
    // The working grid must not be the authored one, or play would overwrite the authored texels.
    WorldGrid* working = nullptr;
    for (WorldGrid* candidate : GetComponents<WorldGrid>()) {
        if (candidate != sourceGrid.get()) {
            working = candidate;
            break;
        }
    }
    if (!working) working = gameObject()->AddComponent<WorldGrid>();
    grid = working;
    auto shader = eng::Shader::Find(BlitShaderName);
    if (!shader)
        eng::Log::Error(fmt::format("Shader \"{}\" not found; the drawn oil will not fade.", BlitShaderName));
    _blitMat = std::make_shared<eng::Material>(std::move(shader));
    _blitMat->name = "Oil Grid Blit";
    InstantiateOilGrid();
}

void OilGridManager::Update() {
    UpdateWaterShaderGlobals();
    SetShaderRect();
}

void OilGridManager::FixedUpdate() {
    UpdateDataTexture();
    UpdateRenderTexture(slurpFadeTime > 0.0f ? eng::Time::fixedDeltaTime() / slurpFadeTime : 1.0f);
}

// ---------------------------------------------------------------------------------------------------------------
// The working grid and the globals

void OilGridManager::InstantiateOilGrid() {
    WorldGrid* working = grid.get();
    const WorldGrid* source = sourceGrid.get();
    if (!working) {
        eng::Log::Error("The oil grid manager has no working grid yet; nothing instantiated.", gameObject());
        return;
    }
    if (!source || !source->data) {
        eng::Log::Error("The oil grid manager has no authored grid (sourceGrid with data); there is no oil.",
                        gameObject());
        working->data.reset();
    } else {
        working->data = WorldGridData::Create(*source->data);
        working->newRect = source->data->originalRect;
    }
    CreateRenderTexture();
    SetShaderGlobals();
}

void OilGridManager::CreateRenderTexture() {
    const WorldGrid* working = grid.get();
    if (!working || !working->data || !working->data->texture) return;
    const std::shared_ptr<eng::Texture2D>& data = working->data->texture;
    _rt = std::make_shared<eng::RenderTexture>(
        eng::RenderTextureDescriptor(data->width(), data->height(), data->graphicsFormat(), 0));
    _rt->name = "Oil Grid Render Texture";
    _rt->wrapMode = eng::TextureWrapMode::Clamp;
    _rt->Create();
    eng::Graphics::Blit(data, _rt);
}

void OilGridManager::SetShaderGlobals() {
    eng::Shader::SetGlobalTexture(RenderTextureShaderID, _rt);
    const WorldGrid* working = grid.get();
    if (_blitMat && working && working->data)
        _blitMat->SetTexture(DataTextureShaderID, working->data->texture);
    eng::Vector4 texelSize = eng::Vector4::zero();
    if (_rt && working && working->data) {
        const eng::Vector2Int d = working->data->cellDimensions;
        texelSize = {1.0f / static_cast<float>(d.x), 1.0f / static_cast<float>(d.y), static_cast<float>(d.x),
                     static_cast<float>(d.y)};
    }
    eng::Shader::SetGlobalVector(RenderTextureTexelSizeShaderID, texelSize);
    SetShaderRect();
}

void OilGridManager::SetShaderRect() {
    const WorldGrid* working = grid.get();
    if (!working) return;
    if (!working->data) {
        eng::Shader::SetGlobalVector(RectShaderID, eng::Vector4::zero());
        return;
    }
    const eng::Vector3 t = working->transform()->position();
    const eng::Rect& r = working->data->rect;
    eng::Shader::SetGlobalVector(RectShaderID, {t.x + r.x, t.z + r.y, r.width, r.height});
}

void OilGridManager::SetShaderGlobalsEditor() {
    const WorldGrid* source = sourceGrid.get();
    const WorldGridData* data = source ? source->data.get() : nullptr;
    eng::Shader::SetGlobalTexture(RenderTextureShaderID, data ? data->texture : nullptr);
    eng::Vector4 texelSize = eng::Vector4::zero();
    eng::Vector4 rect = eng::Vector4::zero();
    if (data) {
        const eng::Vector2Int d = data->cellDimensions;
        texelSize = {1.0f / static_cast<float>(d.x), 1.0f / static_cast<float>(d.y), static_cast<float>(d.x),
                     static_cast<float>(d.y)};
        const eng::Vector3 t = source->transform()->position();
        rect = {t.x + data->rect.x, t.z + data->rect.y, data->rect.width, data->rect.height};
    }
    eng::Shader::SetGlobalVector(RenderTextureTexelSizeShaderID, texelSize);
    eng::Shader::SetGlobalVector(RectShaderID, rect);
}

void OilGridManager::UpdateWaterShaderGlobals() {
    for (int i = 0; i < kAreaWaterVectorCount; ++i) {
        const auto index = static_cast<std::size_t>(i);
        _areaWaterSettingsVectorArray[index] = index < areaWaterSettings.size()
                                                   ? areaWaterSettings[index].ToVector()
                                                   : AreaWaterSettings{}.ToVector();
    }
    eng::Shader::SetGlobalVectorArray(AreaWaterSettingsID, _areaWaterSettingsVectorArray);
    eng::Shader::SetGlobalInt(RenderOilShaderID, enableOilRendering ? 1 : 0);
}

// ---------------------------------------------------------------------------------------------------------------
// The cleaning pass

void OilGridManager::UpdateDataTexture() {
    // 1. Nothing to do without a working grid, with slurping off, or with no collector.
    WorldGrid* working = grid.get();
    if (!working || !enableOilSlurping || slurpers.empty()) return;
    WorldGridData* data = working->data.get();
    if (!data || !data->texture) return;
    BoatScript* boatScript = boat.get();
    if (!boatScript) {
        if (!warnedNoBoat_)
            eng::Log::Error("The oil grid manager has no boat; no oil is cleaned.", gameObject());
        warnedNoBoat_ = true;
        return;
    }

    // 2. The live texel view: writes go straight into the texture's CPU copy.
    eng::Texture2D& texture = *data->texture;
    const std::span<eng::Color32> texels = texture.GetPixelData32();
    const long long w = data->cellDimensions.x;
    const long long h = data->cellDimensions.y;
    const long long textureWidth = texture.width();
    const long long textureHeight = texture.height();
    const float oilValuePerCell = sourceGrid ? sourceGrid->oilValuePerCell : working->oilValuePerCell;
    SaveProgress* saveManager = boatScript->saveManagerScript.get();
    FullCleanChecker* checker = FullCleanChecker::instance.get();
    boatScript->inGridOil = false;
    bool changed = false;
    bool slurped = false;

    // 3. Every collector in registration order, its cells row by row.
    const std::vector<eng::Ref<OilGridSlurper>> collectors =
        slurpers;  // the pass's callbacks may re-register
    for (const eng::Ref<OilGridSlurper>& ref : collectors) {
        const OilGridSlurper* slurper = ref.get();
        if (!slurper) continue;
        const std::array<eng::Vector3, 4> corners = slurper->GetRectanglePoints();
        for (const eng::Vector2Int& cell : working->GetCellsFromWorldConvexPolygon(corners)) {
            // The cell's texel (the half turn); cells off the texture are skipped.
            const long long tx = w - 1 - cell.x;
            const long long ty = h - 1 - cell.y;
            if (tx < 0 || ty < 0 || tx >= textureWidth || ty >= textureHeight) continue;
            eng::Color32& texel = texels[static_cast<std::size_t>(tx + ty * textureWidth)];
            // No oil here.
            if (!OilGridTexel::HasOil(texel)) continue;
            // Oil is detected even when the tank is full.
            boatScript->inGridOil = true;
            // The tank test is per cell: the cell that fills the tank is still taken whole.
            if (!boatScript->CanSlurpOil()) continue;
            // The area; a code past the last area is treated as no area.
            int area = OilGridTexel::DecodeArea(texel.g);
            if (area >= OilGridTexel::kAreaCount) {
                if (!warnedAreaOutOfRange_) eng::Log::Warning("Grid oil in area 9+ found.", gameObject());
                warnedAreaOutOfRange_ = true;
                area = OilGridTexel::kNoArea;
            }
            // Credit the tank (and the area) with the authored grid's value per cell.
            boatScript->TakeOil(area, oilValuePerCell);
            slurped = true;
            // Record the cell, in cell coordinates.
            if (saveManager) {
                saveManager->RecordOilCell(cell);
            } else if (!warnedNoSaveManager_) {
                eng::Log::Error("The boat has no save manager; cleaned oil cells are not recorded.",
                                gameObject());
                warnedNoSaveManager_ = true;
            }
            // Clear the oil, keep the area code and the rest.
            texel.r = 0;
            changed = true;
            // Report the area to the full-clean checks.
            if (area >= 0 && checker) checker->QueueCheck(area);
        }
    }

    // 4. The boat is in oil from this step on: one reset scheduled for the whole pass, as every cell was
    // taken at the same moment.
    if (slurped) boatScript->MarkInOil();

    // 5. One upload for the whole pass.
    if (changed) texture.Apply(false);
}

void OilGridManager::UpdateRenderTexture(float deltaTime) {
    if (!_rt || !_blitMat) return;
    // Each blit moves every channel of the drawn oil towards the data by up to deltaTime, stored in 8 bits:
    // at least floor(255 * deltaTime) levels, and at least one unless the step is too small to move it at
    // all. So after 255 / that many steps with the same data, the same target and the same step the fade has
    // arrived (or can never move), and a further blit would change nothing: it is skipped.
    const WorldGrid* working = grid.get();
    const eng::Texture2D* data = working && working->data ? working->data->texture.get() : nullptr;
    const std::uint64_t applies = data ? data->applyCount() : 0;
    if (data != fadeData_ || _rt.get() != fadeTarget_ || applies != fadeApplyCount_ ||
        deltaTime != fadeStep_) {
        fadeData_ = data;
        fadeTarget_ = _rt.get();
        fadeApplyCount_ = applies;
        fadeStep_ = deltaTime;
        fadeIdleSteps_ = 0;
    }
    const double levels =
        std::max(1.0, std::floor(255.0 * std::clamp(static_cast<double>(deltaTime), 0.0, 1.0)));
    const long long stepsToArrive = static_cast<long long>(std::ceil(255.0 / levels)) + 2;
    if (fadeIdleSteps_ >= stepsToArrive) return;
    ++fadeIdleSteps_;
    _blitMat->SetFloat(SlurpTimeShaderID, deltaTime);
    std::shared_ptr<eng::RenderTexture> temporary = eng::RenderTexture::GetTemporary(_rt->descriptor());
    eng::Graphics::Blit(_rt, temporary, *_blitMat);
    eng::Graphics::CopyTexture(*temporary, *_rt);
    eng::RenderTexture::ReleaseTemporary(temporary);
}

void OilGridManager::UnregisterSlurper(const OilGridSlurper* slurper) {
    std::erase_if(slurpers, [&](const eng::Ref<OilGridSlurper>& s) { return s.get() == slurper; });
}
