#pragma once
// Where things stand in the default world. The sea is a channel along a coast that runs north (+Z): the land
// lies east of x = 64, open sea west of x = -64. The eight areas follow each other northwards as bands of
// 32 units along Z, matching the oil grid (content/OilGridWorld.h): area i spans z = -16 + 32 i .. 16 + 32 i.
// Each area's gate closes the band's north edge. Everything here is plain data; scene builders include it so
// that the boat, the delivery point, the stations and the areas agree on one map.

#include "content/OilGridWorld.h"
#include "engine/math/Bounds.h"
#include "engine/math/Rect.h"
#include "engine/math/Vector3.h"

#include <array>

namespace content::layout {

inline constexpr int kAreaCount = 8;

// The sea's extent on the X/Z plane (the oil grid's rectangle).
inline constexpr float kSeaMinX = kGridX;
inline constexpr float kSeaMaxX = kGridX + kGridWidth;
inline constexpr float kSeaMinZ = kGridZ;
inline constexpr float kSeaMaxZ = kGridZ + kGridDepth;
// The coast line (east) and the open-sea edge (west); the boat is kept between them.
inline constexpr float kCoastX = kSeaMaxX;
inline constexpr float kOpenSeaX = kSeaMinX;
inline constexpr float kAreaDepth = 32.0f;

// Area i's rectangle on the X/Z plane (x, z, width, depth).
constexpr eng::Rect AreaRect(int area) {
    return {kSeaMinX, kSeaMinZ + kAreaDepth * static_cast<float>(area), kGridWidth, kAreaDepth};
}
// Area i's centre at water level.
constexpr eng::Vector3 AreaCentre(int area) {
    return {0.0f, 0.0f, kSeaMinZ + kAreaDepth * (static_cast<float>(area) + 0.5f)};
}
// Where the middle of each area's oil patch lies (the oil grid paints one patch per area there).
inline constexpr std::array<eng::Vector3, kAreaCount> kOilPatchCentres = {{
    {0.0f, 0.0f, 7.5f},  // the lane's slick (kHarbourSlickMinZ to the gate)
    {-16.0f, 0.0f, 32.0f},
    {16.0f, 0.0f, 63.0f},
    {-9.0f, 0.0f, 97.0f},
    {11.0f, 0.0f, 128.0f},
    {-4.0f, 0.0f, 160.0f},
    {6.0f, 0.0f, 192.0f},
    {0.0f, 0.0f, 224.0f},
}};

// ---- Gates ----
// Gate i closes area i's north edge. It stands with its base at kBarrierStandingY and sinks by
// kBarrierSinkDepth (5 units) when it opens. Gate 7 is the last: the end boss opens it.
inline constexpr float kBarrierStandingY = 0.0f;
inline constexpr float kBarrierSinkDepth = 5.0f;
inline constexpr eng::Vector3 kBarrierSize = {kGridWidth, 6.0f, 1.5f};
constexpr eng::Vector3 BarrierPosition(int area) {
    return {0.0f, kBarrierStandingY, kSeaMinZ + kAreaDepth * static_cast<float>(area + 1)};
}
constexpr eng::Vector3 BarrierSunkPosition(int area) {
    return {0.0f, kBarrierStandingY - kBarrierSinkDepth,
            kSeaMinZ + kAreaDepth * static_cast<float>(area + 1)};
}

// ---- Area markers ----
// A marker is a thin trigger strip across the channel tagged "setLevel1" .. "setLevel8". Each area has one
// just inside its south edge (areas 1-7) and one just inside its north edge (areas 0-6), so crossing a gate
// line in either direction passes the marker of the area the boat sails into last. The boat's start points
// lie clear of every strip.
struct MarkerBox {
    int area;             // 0-7; the tag is "setLevel" + (area + 1)
    eng::Vector3 centre;  // world position
    eng::Vector3 size;    // box collider size
};
inline constexpr float kMarkerDepth = 2.0f;
inline constexpr float kMarkerInset = 3.0f;  // from the gate line to the strip's middle
inline constexpr int kMarkerCount = 14;
constexpr std::array<MarkerBox, kMarkerCount> MarkerBoxes() {
    std::array<MarkerBox, kMarkerCount> boxes{};
    int n = 0;
    for (int area = 0; area < kAreaCount; ++area) {
        const float south = kSeaMinZ + kAreaDepth * static_cast<float>(area);
        const float north = south + kAreaDepth;
        if (area > 0)
            boxes[n++] = {area, {0.0f, 0.0f, south + kMarkerInset}, {kGridWidth, 4.0f, kMarkerDepth}};
        if (area < kAreaCount - 1)
            boxes[n++] = {area, {0.0f, 0.0f, north - kMarkerInset}, {kGridWidth, 4.0f, kMarkerDepth}};
    }
    return boxes;
}

// ---- The harbour at the start (area 0, the south end of the channel) ----
// The harbour lane runs up the channel's middle (x = 0) from the delivery berth at the south sea wall,
// past the boat's start and the speed station, along area 0's slick to the first gate. Sailing straight up
// it fills the tank; reversing straight down it ends in the berth (the sea wall stops the boat there).
inline constexpr eng::Vector3 kBoatStartPosition = {0.0f, 0.0f, -4.0f};
// The delivery zone (a trigger tagged "Delivery") against the south sea wall, and where the coins fly from.
inline constexpr eng::Vector3 kDeliveryPoint = {0.0f, 0.0f, -13.0f};
inline constexpr eng::Vector3 kDeliveryZoneSize = {6.0f, 4.0f, 6.0f};
inline constexpr eng::Vector3 kCoinEmitterPosition = {0.0f, 2.0f, -15.0f};
// Every later area has a delivery dock of its own, beside its oil patch and clear of the area's markers,
// barrels, island and quest item, so the oil of area N is always sold while the boat is in area N (a boat
// sailing back to the harbour would cross the markers of the areas before it). Index = area; area 0's dock
// is the harbour berth above.
inline constexpr std::array<eng::Vector3, kAreaCount> kDeliveryDocks = {{
    kDeliveryPoint,
    {-28.0f, 0.0f, 32.0f},
    {1.0f, 0.0f, 64.0f},
    {-27.0f, 0.0f, 96.0f},
    {-9.0f, 0.0f, 128.0f},
    {-26.0f, 0.0f, 160.0f},
    {-20.0f, 0.0f, 192.0f},
    {-42.0f, 0.0f, 226.0f},
}};
// Where the coins fly from at a dock: above its middle.
inline constexpr eng::Vector3 kDockCoinHeight = {0.0f, 2.0f, 0.0f};
// The three upgrade stations, in the order speed, tank, collector. Each trigger is kStationTriggerSize
// about the station's position. The speed station stands on the lane's west side with its trigger reaching
// onto the lane; the tank and collector stations stand on a pier east of the start.
inline constexpr std::array<eng::Vector3, 3> kStationPositions = {{
    {-2.5f, 0.0f, 3.0f},
    {12.0f, 0.0f, -6.0f},
    {12.0f, 0.0f, 2.0f},
}};
inline constexpr eng::Vector3 kStationTriggerSize = {5.0f, 4.0f, 5.0f};
// Where each station's hut stands, from the station's position (the speed hut stands back off the lane).
inline constexpr std::array<eng::Vector3, 3> kStationHutOffsets = {{
    {-2.0f, 0.0f, 1.0f},
    {0.0f, 0.0f, 1.5f},
    {0.0f, 0.0f, 1.5f},
}};
inline constexpr std::array<const char*, 3> kStationNames = {"Speed", "Tank", "Collector"};
// The recycling centre beside the delivery point: one tank per area in a row along X; the current area's
// tank fills while the boat delivers. A tank's oil mesh rests at local height 0.931 with height scale 0.1.
inline constexpr eng::Vector3 kRecyclingCentre = {-30.0f, 0.0f, -13.0f};
constexpr eng::Vector3 RecyclingTankPosition(int area) {
    return {kRecyclingCentre.x + 2.5f * static_cast<float>(area), 0.0f, kRecyclingCentre.z};
}

// ---- Barrels with animals: sixteen, two per area (animal i lives in area i / 2) ----
constexpr eng::Vector3 BarrelPosition(int index) {
    const int area = index / 2;
    const float side = (index % 2 == 0) ? -1.0f : 1.0f;
    return {side * 40.0f, 0.0f, AreaCentre(area).z + 6.0f * side};
}
inline constexpr int kBarrelCount = 16;

// ---- Quest givers: three, on the coast of areas 3, 5 and 7 (the areas whose quests pay) ----
inline constexpr std::array<int, 3> kQuestAreas = {3, 5, 7};
constexpr eng::Vector3 QuestGiverPosition(int quest) {
    return {kCoastX - 4.0f, 0.0f, AreaCentre(kQuestAreas[static_cast<std::size_t>(quest)]).z};
}
// Where each quest's item floats: in the area before the quest giver's.
constexpr eng::Vector3 QuestItemPosition(int quest) {
    return {-48.0f, 0.0f, AreaCentre(kQuestAreas[static_cast<std::size_t>(quest)] - 1).z};
}

// ---- Hint triggers, in the save game's order: plastic (area 0), water cannon (area 2), snow cannon (area 6)
// ----
struct HintTrigger {
    const char* tag;
    eng::Vector3 centre;
    eng::Vector3 size;
};
inline constexpr std::array<HintTrigger, 3> kHintTriggers = {{
    {"PlasticHint", {-10.0f, 0.0f, -2.0f}, {6.0f, 4.0f, 6.0f}},
    {"WatercannonHint", {0.0f, 0.0f, 56.0f}, {kGridWidth, 4.0f, 2.0f}},
    {"SnowcannonHint", {0.0f, 0.0f, 184.0f}, {kGridWidth, 4.0f, 2.0f}},
}};

// ---- Floating waste per area (positions are generated around the area's centre, clear of its oil) ----
inline constexpr int kPlasticPerArea = 6;
inline constexpr int kOilObjectsPerArea = 4;
inline constexpr int kLandOilPerArea = 3;
// The height of the land cap beside area `area` (the coast steps up from its beach to it).
constexpr float LandTopY(int area) {
    return 1.1f + 0.25f * static_cast<float>(area % 3);
}
// Land-oil patches lie on the beach, just inside the coast.
inline constexpr float kLandOilX = kCoastX - 3.0f;

// ---- Special waste: fire groups, metal and snow fields, in the save game's order ----
// Three fire groups burn on the shore of area 4, each a few fires on the land just past the beach; pieces of
// metal float in areas 5, 6 and 7; a snow field lies on the land of areas 6 and 7.
inline constexpr float kShoreObjectX = kCoastX + 0.5f;  // where the land cap starts
inline constexpr int kFireGroupCount = 3;
inline constexpr int kFiresPerGroup = 3;
constexpr eng::Vector3 FireGroupPosition(int group) {
    return {kShoreObjectX, 0.0f, AreaCentre(4).z - 9.0f + 9.0f * static_cast<float>(group)};
}
// A fire's place inside its group.
constexpr eng::Vector3 FireOffset(int fire) {
    return {0.8f * static_cast<float>(fire % 2), 0.0f, 1.6f * static_cast<float>(fire) - 1.6f};
}
struct MetalSpot {
    int area;
    eng::Vector3 position;
};
inline constexpr std::array<MetalSpot, 15> kMetalSpots = {{
    {5, {-30.0f, 0.0f, 150.0f}},
    {5, {-12.0f, 0.0f, 168.0f}},
    {5, {22.0f, 0.0f, 150.0f}},
    {5, {36.0f, 0.0f, 166.0f}},
    {5, {48.0f, 0.0f, 156.0f}},
    {5, {-44.0f, 0.0f, 170.0f}},
    {6, {-36.0f, 0.0f, 182.0f}},
    {6, {-20.0f, 0.0f, 200.0f}},
    {6, {26.0f, 0.0f, 184.0f}},
    {6, {40.0f, 0.0f, 202.0f}},
    {6, {-48.0f, 0.0f, 196.0f}},
    {7, {-30.0f, 0.0f, 214.0f}},
    {7, {24.0f, 0.0f, 232.0f}},
    {7, {38.0f, 0.0f, 216.0f}},
    {7, {-42.0f, 0.0f, 234.0f}},
}};
// A snow field: a grid of patches on the land, starting at `corner` (its south-west patch), `columns` along
// X and `rows` along Z.
struct SnowField {
    int area;
    eng::Vector3 corner;
    int columns;
    int rows;
    float spacingX;
    float spacingZ;
};
inline constexpr std::array<SnowField, 2> kSnowFields = {{
    {6, {kShoreObjectX, 0.0f, 187.0f}, 6, 6, 1.05f, 1.6f},
    {7, {kShoreObjectX, 0.0f, 215.0f}, 8, 10, 0.9f, 1.4f},
}};
// The reward helicopter shows up this far from the boat.
inline constexpr eng::Vector3 kHelicopterOffset = {2.5f, 2.5f, 3.0f};

// ---- Camera rig ----
// The rig follows the boat from (+0.4, 10, -16.5), looking down 30 degrees.
inline constexpr eng::Vector3 kCameraOffset = {0.4f, 10.0f, -16.5f};
inline constexpr eng::Vector3 kCameraMountEuler = {30.0f, 0.0f, 0.0f};
// The end-screen flight ends high over the harbour's south-west, where the view (looking north, a little
// down, in perspective) takes in the whole channel with its coast.
inline constexpr eng::Vector3 kEndScreenCameraTarget = {-30.0f, 40.0f, -40.0f};
// Entering this trigger (the far north end of area 7, past the last gate) starts the end-screen flight.
inline constexpr eng::Vector3 kEndScreenTriggerPosition = {0.0f, 0.0f, 244.0f};
inline constexpr eng::Vector3 kEndScreenTriggerSize = {kGridWidth, 4.0f, 4.0f};

}  // namespace content::layout
