#pragma once
// Shared helpers of the oil grid tests: a fresh world per test, small painted grids and log capture.

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/PlayerLoop.h"
#include "engine/core/Transform.h"
#include "engine/gfx/RenderTexture.h"
#include "engine/gfx/Shader.h"
#include "gameplay/OilGridTexel.h"
#include "gameplay/UpgradeStation.h"
#include "gameplay/WorldGridData.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace oiltest {

class WorldTest : public ::testing::Test {
protected:
    void SetUp() override {
        eng::PlayerLoop::ResetForTests();
        eng::PlayerLoop::SetFixedFrameTime(0.02);
        eng::Shader::ResetGlobals();
        UpgradeStation::ResetEconomy();
        eng::Log::SetQuiet(true);
        logToken_ = eng::Log::AddListener([this](eng::LogLevel level, std::string_view message) {
            if (level == eng::LogLevel::Warning) warnings.emplace_back(message);
            if (level == eng::LogLevel::Error) errors.emplace_back(message);
            if (level == eng::LogLevel::Info) infos.emplace_back(message);
        });
    }
    void TearDown() override {
        eng::PlayerLoop::ResetForTests();
        eng::PlayerLoop::SetFixedFrameTime(0.0);
        eng::RenderTexture::ClearTemporaryPool();
        UpgradeStation::ResetEconomy();
        eng::Log::RemoveListener(logToken_);
        eng::Log::SetQuiet(false);
    }

    // True when some captured line contains `part`.
    static bool Contains(const std::vector<std::string>& lines, const std::string& part) {
        for (const auto& l : lines) {
            if (l.find(part) != std::string::npos) return true;
        }
        return false;
    }

    std::vector<std::string> warnings;
    std::vector<std::string> errors;
    std::vector<std::string> infos;

private:
    int logToken_ = 0;
};

// A w x h grid of cell size 1 at the origin; every cell carries `areaGreen`; no oil.
inline std::shared_ptr<WorldGridData> MakeGrid(int w, int h, std::uint8_t areaGreen = 0,
                                               float cellSize = 1.0f) {
    auto data = WorldGridData::Create("Test", eng::Rect(0, 0, w * cellSize, h * cellSize), cellSize);
    for (eng::Color32& t : data->texture->GetPixelData32()) t = eng::Color32(0, areaGreen, 0, 255);
    return data;
}

// Paints the oil of one cell (cell coordinates: the texel is the half-turned one).
inline void PaintCell(WorldGridData& data, eng::Vector2Int cell, std::uint8_t green, std::uint8_t red = 255,
                      std::uint8_t blue = 5, std::uint8_t alpha = 250) {
    const eng::Vector2Int t = OilGridTexel::CellToTexel(cell, data.cellDimensions);
    data.texture->SetPixel32(t.x, t.y, eng::Color32(red, green, blue, alpha));
}

inline eng::Color32 CellTexel(const WorldGridData& data, eng::Vector2Int cell) {
    const eng::Vector2Int t = OilGridTexel::CellToTexel(cell, data.cellDimensions);
    return data.texture->GetPixel32(t.x, t.y);
}

}  // namespace oiltest
