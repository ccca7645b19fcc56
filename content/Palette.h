#pragma once
// The default world's colours: a small set of named, flat colours chosen to survive the low-resolution
// pixel-art upscale (few hues, clear steps in brightness between neighbours). Values are sRGB as an artist
// picks them; ProceduralMeshes converts them to linear when it writes vertex colours.

#include "engine/math/Color.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace content {

// An opaque colour from 0xRRGGBB (sRGB).
constexpr eng::Color Rgb(std::uint32_t hex) {
    return {static_cast<float>((hex >> 16) & 0xFFu) / 255.0f, static_cast<float>((hex >> 8) & 0xFFu) / 255.0f,
            static_cast<float>(hex & 0xFFu) / 255.0f, 1.0f};
}

struct PaletteEntry {
    std::string_view name;
    eng::Color color;  // sRGB
};

// The colours of one area's coast, from the waterline up.
struct AreaColors {
    eng::Color water;      // shallow water tint near this coast
    eng::Color sand;       // beach band
    eng::Color sandWet;    // the beach's lower, wet edge
    eng::Color cliff;      // the step from beach to land
    eng::Color grass;      // land cap
    eng::Color grassDark;  // second land shade, mixed in per face
    eng::Color rock;       // rocks of this area
};

class Palette {
public:
    // Water
    static constexpr eng::Color kWaterDeep = Rgb(0x1D4E89);
    static constexpr eng::Color kWaterShallow = Rgb(0x2F7FB5);
    static constexpr eng::Color kWaterFoam = Rgb(0xBFE6F2);
    // Oil
    static constexpr eng::Color kOilBlack = Rgb(0x17120E);
    static constexpr eng::Color kOilBrown = Rgb(0x3B2A1E);
    static constexpr eng::Color kOilSheen = Rgb(0x4E3F5C);
    // Land
    static constexpr eng::Color kSand = Rgb(0xE3C98D);
    static constexpr eng::Color kSandWet = Rgb(0xBFA068);
    static constexpr eng::Color kGrassLight = Rgb(0x7DBB4B);
    static constexpr eng::Color kGrassDark = Rgb(0x4F8A36);
    static constexpr eng::Color kDirt = Rgb(0x8A6442);
    static constexpr eng::Color kRockLight = Rgb(0x9C9A92);
    static constexpr eng::Color kRockDark = Rgb(0x676660);
    static constexpr eng::Color kSnow = Rgb(0xF1F5F8);
    static constexpr eng::Color kLeaf = Rgb(0x3E7A3A);
    static constexpr eng::Color kBark = Rgb(0x6B4A2F);
    // Wood and building materials
    static constexpr eng::Color kWoodLight = Rgb(0xB98552);
    static constexpr eng::Color kWoodDark = Rgb(0x7A4E2D);
    static constexpr eng::Color kConcrete = Rgb(0xB5B1A8);
    static constexpr eng::Color kMetal = Rgb(0x8C96A0);
    static constexpr eng::Color kMetalDark = Rgb(0x4A525A);
    static constexpr eng::Color kRubber = Rgb(0x2A2A2C);
    static constexpr eng::Color kGlass = Rgb(0x9FD3E6);
    static constexpr eng::Color kWindow = Rgb(0x2B3F5C);
    // Boat
    static constexpr eng::Color kHullWhite = Rgb(0xEEEEEA);
    static constexpr eng::Color kHullRed = Rgb(0xC8372D);
    static constexpr eng::Color kDeck = Rgb(0xA87A4E);
    static constexpr eng::Color kPropeller = Rgb(0xD9B44A);
    // Signals
    static constexpr eng::Color kWarningYellow = Rgb(0xF2C230);
    static constexpr eng::Color kSignalRed = Rgb(0xD8392B);
    static constexpr eng::Color kWhite = Rgb(0xF7F7F2);
    static constexpr eng::Color kCoinGold = Rgb(0xF4C542);
    // Upgrade stations
    static constexpr eng::Color kStationWall = Rgb(0xEFE6D2);
    static constexpr eng::Color kStationSpeed = Rgb(0xE0662F);
    static constexpr eng::Color kStationTank = Rgb(0x3A86C8);
    static constexpr eng::Color kStationCollector = Rgb(0x5CB85C);
    // Recycling
    static constexpr eng::Color kRecycleGreen = Rgb(0x3F9C6D);
    // Waste and life
    static constexpr eng::Color kPlasticBlue = Rgb(0x6EC6E8);
    static constexpr eng::Color kFireOrange = Rgb(0xF28A2E);
    static constexpr eng::Color kFireYellow = Rgb(0xFBD35A);
    static constexpr eng::Color kAnimalGrey = Rgb(0x7F8FA0);
    static constexpr eng::Color kAnimalBelly = Rgb(0xD8DEE4);

    static constexpr int kAreaCount = 8;

    // Every named colour above, in declaration order, under its name without the k ("WaterDeep", ...).
    static std::span<const PaletteEntry> Entries();
    // The named colour, or nothing for an unknown name (names are case-sensitive).
    static std::optional<eng::Color> Find(std::string_view name);
    // The coast colours of an area 0..7; throws std::out_of_range for any other index.
    static const AreaColors& Area(int area);
};

}  // namespace content
