#pragma once
// The default world's water look: the palette ramps of clean water (warm, temperate, cold), murky water and
// the oil slick, and the water volumes that give every area its own look (colour sets, shading, waves). The
// water shader mixes an area's clean and dirty look by the area's dirtiness, so the water visibly clears as
// the area is cleaned.

#include "engine/math/Color.h"

#include <array>
#include <memory>

namespace eng {
class Scene;
class GameObject;
}  // namespace eng
namespace vantrel {
class ColorPalette;
}

namespace content {

struct WaterLook {
    // Colour-set indices of the water ramps in the world's palette (after its seven material ramps).
    static constexpr int kCleanWarmSet = 7;
    static constexpr int kCleanTemperateSet = 8;
    static constexpr int kCleanColdSet = 9;
    static constexpr int kDirtySet = 10;
    static constexpr int kOilSet = 11;
    static constexpr int kShadeBands = 4;

    // Dark to light, sRGB.
    static const std::array<eng::Color, 5>& CleanWarm();
    static const std::array<eng::Color, 5>& CleanTemperate();
    static const std::array<eng::Color, 5>& CleanCold();
    static const std::array<eng::Color, 5>& Dirty();
    static const std::array<eng::Color, 5>& Oil();
};

// Appends the five water ramps with one colour set each; the palette must hold exactly the seven material
// sets before (std::logic_error otherwise, as the volumes name the sets by index).
void AddWaterRamps(vantrel::ColorPalette& palette);

// One global water volume with the common look and one local volume per area band, evaluated where the boat
// is. Returns the volumes' parent object.
eng::GameObject* BuildWaterVolumes(eng::Scene& scene);

}  // namespace content
