#pragma once
// The scene-wide owner of the oil on the water. At the start of play it makes a working copy of the authored
// grid; every physics step it cleans the oily cells under the boat's collectors (crediting the tank and the
// area, recording the cell, clearing it and reporting it to the full-clean checks), and lets the drawn oil
// follow the data with a soft fade. Every frame it publishes the grid's shader globals.

#include "engine/core/Behaviour.h"
#include "engine/core/Reflection.h"
#include "engine/gfx/Material.h"
#include "engine/gfx/RenderTexture.h"
#include "engine/gfx/Shader.h"
#include "engine/math/Vector4.h"
#include "gameplay/AreaWaterSettings.h"
#include "gameplay/WorldGrid.h"

#include <array>
#include <memory>
#include <vector>

class BoatScript;
class OilGridSlurper;

class OilGridManager : public eng::Behaviour {
    ENG_COMPONENT(OilGridManager)
public:
    static constexpr const char* BlitShaderName = "Morvane/OilGridBlit";
    // Global texture: the oil as drawn.
    static inline const int RenderTextureShaderID = eng::Shader::PropertyToID("_WorldGridRenderTexture");
    // Global vector (1/w, 1/h, w, h).
    static inline const int RenderTextureTexelSizeShaderID =
        eng::Shader::PropertyToID("_WorldGridRenderTextureTexelSize");
    // Global vector: the grid's rectangle in the world (x, z, width, depth).
    static inline const int RectShaderID = eng::Shader::PropertyToID("_WorldGridRect");
    // Global int: 1 draws the oil, 0 hides it.
    static inline const int RenderOilShaderID = eng::Shader::PropertyToID("_WorldGridRenderOil");
    // Fade material texture: the data texture.
    static inline const int DataTextureShaderID = eng::Shader::PropertyToID("_DataTex");
    // Fade material float: fade fraction of this step.
    static inline const int SlurpTimeShaderID = eng::Shader::PropertyToID("_SlurpTime");
    // Global array of 16 four-float vectors.
    static inline const int AreaWaterSettingsID = eng::Shader::PropertyToID("_WorldGridAreaWaterSettings");
    static constexpr int kAreaWaterVectorCount = 16;

    // The scene's manager, set at creation.
    static inline eng::Ref<OilGridManager> instance;

    // The boat whose tank and progress the cleaning credits.
    eng::Ref<BoatScript> boat;
    // The authored grid; its data is never changed.
    eng::Ref<WorldGrid> sourceGrid;
    bool enableOilRendering = true;
    bool enableOilSlurping = true;
    // Seconds for the drawn oil to follow a change of the data.
    float slurpFadeTime = 1.0f;
    // Per-area water look, index = area; entries past the sixteenth never reach the shader.
    std::vector<AreaWaterSettings> areaWaterSettings;
    // The registered collectors, in registration order.
    std::vector<eng::Ref<OilGridSlurper>> slurpers;
    // The working grid: a WorldGrid on this object other than sourceGrid.
    eng::Ref<WorldGrid> grid;

    OilGridManager();
    // A clone starts without GPU objects; its first frame makes its own.
    OilGridManager(const OilGridManager& other);

    void Awake() override;
    void Start() override;
    void Update() override;
    void FixedUpdate() override;
    void Fields(eng::FieldVisitor& visitor) override;

    // A fresh working copy of the authored oil, its drawn copy and the globals. Called at the start of play
    // and again by the save game's loader.
    void InstantiateOilGrid();
    // The drawn oil: a render texture of the data texture's size and format, filled from it.
    void CreateRenderTexture();
    void SetShaderGlobals();
    void SetShaderRect();
    // The preview of the authored grid (editor).
    void SetShaderGlobalsEditor();
    void UpdateWaterShaderGlobals();
    // The cleaning pass over every registered collector.
    void UpdateDataTexture();
    // One fade step of the drawn oil towards the data, by the fraction deltaTime.
    void UpdateRenderTexture(float deltaTime);

    // The drawn oil and the fade material (null before the first frame).
    const std::shared_ptr<eng::RenderTexture>& renderTexture() const { return _rt; }
    const std::shared_ptr<eng::Material>& blitMaterial() const { return _blitMat; }
    // Removes the collector from slurpers (if listed).
    void UnregisterSlurper(const OilGridSlurper* slurper);

private:
    std::array<eng::Vector4, kAreaWaterVectorCount> _areaWaterSettingsVectorArray{};
    std::shared_ptr<eng::RenderTexture> _rt;
    // What the drawn oil last faded towards, and for how many physics steps nothing changed since: once the
    // fade has surely arrived, its blit would copy the picture onto itself and is skipped.
    const eng::Texture2D* fadeData_ = nullptr;
    const eng::RenderTexture* fadeTarget_ = nullptr;
    std::uint64_t fadeApplyCount_ = 0;
    float fadeStep_ = -1.0f;
    long long fadeIdleSteps_ = 0;
    std::shared_ptr<eng::Material> _blitMat;
    // The warnings about scene faults are given once per manager.
    bool warnedAreaOutOfRange_ = false;
    bool warnedNoBoat_ = false;
    bool warnedNoSaveManager_ = false;
};
