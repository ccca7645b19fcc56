#pragma once
// The default world's water look: the palette ramps of clean water (warm, temperate, cold), murky water and
// the oil slick, and the water volumes that give every area its own look (colour sets, shading, waves). The
// water shader mixes an area's clean and dirty look by the area's dirtiness, so the water visibly clears as
// the area is cleaned.

#include "content/Palette.h"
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

    // The ramps, dark to light, sRGB.
    static constexpr std::array<eng::Color, 5> kCleanWarm = {Rgb(0x1B5A86), Rgb(0x24709F), Rgb(0x2F86B8),
                                                             Rgb(0x52A3CF), Rgb(0xC4EAF4)};
    static constexpr std::array<eng::Color, 5> kCleanTemperate = {Rgb(0x1A4A78), Rgb(0x215E92), Rgb(0x2A73A8),
                                                                  Rgb(0x478DBF), Rgb(0xB9DCEE)};
    static constexpr std::array<eng::Color, 5> kCleanCold = {Rgb(0x173E63), Rgb(0x1D507B), Rgb(0x276592),
                                                             Rgb(0x417EA8), Rgb(0xCFE6F1)};
    static constexpr std::array<eng::Color, 5> kDirty = {Rgb(0x2B3223), Rgb(0x39402A), Rgb(0x474C30),
                                                         Rgb(0x585B36), Rgb(0x76754A)};
    // Black, then the brown of the slick's rim, then the sheen's purple and blue.
    static constexpr std::array<eng::Color, 5> kOil = {Rgb(0x0C0A09), Rgb(0x17120E), Rgb(0x3B2A1E),
                                                       Rgb(0x4E3F5C), Rgb(0x5F6E86)};
};

// Appends the five water ramps with one colour set each; the palette must hold exactly the seven material
// sets before (std::logic_error otherwise, as the volumes name the sets by index).
void AddWaterRamps(vantrel::ColorPalette& palette);

// One global water volume with the common look and one local volume per area band, evaluated where the boat
// is. Returns the volumes' parent object.
eng::GameObject* BuildWaterVolumes(eng::Scene& scene);

}  // namespace content
