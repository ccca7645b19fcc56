/*
 * Holds the default world's named colours and per-area coast colours as two constant tables and
 * answers lookups in them. The named table repeats the header's constants under string names, so a
 * colour's value is changed in the header while its name and position are set here. Both tables
 * are built at compile time, so the span and the reference handed out stay valid for the whole
 * program run.
 */
#include "content/Palette.h"

#include <array>
#include <stdexcept>
#include <string>

namespace content {

namespace {

// Nothing ties this table to the header's constants: a colour added there but not here still
// compiles, yet Find and Entries do not know it. Keep the order of the header, since Entries
// promises it.
constexpr PaletteEntry kEntries[] = {
    {"WaterDeep", Palette::kWaterDeep},
    {"WaterShallow", Palette::kWaterShallow},
    {"WaterFoam", Palette::kWaterFoam},
    {"OilBlack", Palette::kOilBlack},
    {"OilBrown", Palette::kOilBrown},
    {"OilSheen", Palette::kOilSheen},
    {"Sand", Palette::kSand},
    {"SandWet", Palette::kSandWet},
    {"GrassLight", Palette::kGrassLight},
    {"GrassDark", Palette::kGrassDark},
    {"Dirt", Palette::kDirt},
    {"RockLight", Palette::kRockLight},
    {"RockDark", Palette::kRockDark},
    {"Snow", Palette::kSnow},
    {"Leaf", Palette::kLeaf},
    {"Bark", Palette::kBark},
    {"WoodLight", Palette::kWoodLight},
    {"WoodDark", Palette::kWoodDark},
    {"Concrete", Palette::kConcrete},
    {"Metal", Palette::kMetal},
    {"MetalDark", Palette::kMetalDark},
    {"Rubber", Palette::kRubber},
    {"Glass", Palette::kGlass},
    {"Window", Palette::kWindow},
    {"HullWhite", Palette::kHullWhite},
    {"HullRed", Palette::kHullRed},
    {"Deck", Palette::kDeck},
    {"Propeller", Palette::kPropeller},
    {"WarningYellow", Palette::kWarningYellow},
    {"SignalRed", Palette::kSignalRed},
    {"White", Palette::kWhite},
    {"CoinGold", Palette::kCoinGold},
    {"StationWall", Palette::kStationWall},
    {"StationSpeed", Palette::kStationSpeed},
    {"StationTank", Palette::kStationTank},
    {"StationCollector", Palette::kStationCollector},
    {"RecycleGreen", Palette::kRecycleGreen},
    {"PlasticBlue", Palette::kPlasticBlue},
    {"FireOrange", Palette::kFireOrange},
    {"FireYellow", Palette::kFireYellow},
    {"AnimalGrey", Palette::kAnimalGrey},
    {"AnimalBelly", Palette::kAnimalBelly},
};

// Coasts from the mild first area round to the grim waters of the last.
constexpr std::array<AreaColors, Palette::kAreaCount> kAreas = {{
    // 1: green meadows
    {Rgb(0x2F8AB8), Rgb(0xE3C98D), Rgb(0xBFA068), Rgb(0x8A6442), Rgb(0x7DBB4B), Rgb(0x5E9C3E), Rgb(0x9C9A92)},
    // 2: lush, bright sand
    {Rgb(0x2FA3B5), Rgb(0xEBD9A6), Rgb(0xC9B27C), Rgb(0x7A5A3A), Rgb(0x5FB548), Rgb(0x3F8F3A), Rgb(0x8E8C84)},
    // 3: autumn woods
    {Rgb(0x3A7FA8), Rgb(0xD9BE86), Rgb(0xB39A66), Rgb(0x8A5A3A), Rgb(0xC9A13E), Rgb(0xB0692E), Rgb(0x9A8E80)},
    // 4: dry grassland
    {Rgb(0x3A8AB0), Rgb(0xE8D2A0), Rgb(0xC6AE7A), Rgb(0xA0744A), Rgb(0xB5B35A), Rgb(0x8F9444), Rgb(0xA89C88)},
    // 5: red cliffs
    {Rgb(0x357FA6), Rgb(0xE0B486), Rgb(0xBD9266), Rgb(0xA8563A), Rgb(0x9AA24E), Rgb(0x77843F), Rgb(0xB06A4A)},
    // 6: pine forest
    {Rgb(0x2C6E96), Rgb(0xCDB98E), Rgb(0xA99872), Rgb(0x6E5A48), Rgb(0x3F7F4A), Rgb(0x2C5E3C), Rgb(0x7E8082)},
    // 7: snow
    {Rgb(0x3E7E9E), Rgb(0xD8D2C4), Rgb(0xB0AA9C), Rgb(0x7C8690), Rgb(0xEEF2F6), Rgb(0xC9D6E0), Rgb(0x8A929A)},
    // 8: the tanker's grey, oily coast
    {Rgb(0x2A5A78), Rgb(0xA8A090), Rgb(0x847E70), Rgb(0x5A5654), Rgb(0x6E7A5A), Rgb(0x545E46), Rgb(0x5E5E5C)},
}};

}  // namespace

std::span<const PaletteEntry> Palette::Entries() {
    return kEntries;
}

// A linear scan over a few dozen entries. Names are compared whole, so "Sand" does not match
// "SandWet".
std::optional<eng::Color> Palette::Find(std::string_view name) {
    for (const PaletteEntry& entry : kEntries) {
        if (entry.name == name) return entry.color;
    }
    return std::nullopt;
}

// The index is checked before the cast to an unsigned type; without the check, -1 would become a
// huge subscript.
const AreaColors& Palette::Area(int area) {
    if (area < 0 || area >= kAreaCount) {
        // The range in the message is fixed text, so it has to change together with kAreaCount.
        throw std::out_of_range("area " + std::to_string(area) + " is outside 0..7");
    }
    // Indices start at 0 while the row notes in the table start at 1: Area(0) is the row noted 1,
    // Area(7) the row noted 8.
    return kAreas[static_cast<std::size_t>(area)];
}

}  // namespace content
