/*
 * Flattens the palette's sets and ramps into Vector4 arrays whose lengths are fixed by the class
 * constants, whatever the palette holds. Position links the arrays: a ramp has the same index in
 * the ramp data and in the colour blocks, and each set stores a ramp index, so reordering ramps
 * changes what the sets refer to.
 */
#include "render/pipeline/ColorPalette.h"

#include "engine/math/Mathf.h"

#include <algorithm>
#include <cstddef>

namespace vantrel {

namespace {

void Fit(std::vector<eng::Vector4>& data, std::size_t length) {
    if (data.size() != length) data.assign(length, eng::Vector4::zero());
}

}  // namespace

void ColorPalette::GetColorSetData(std::vector<eng::Vector4>& data) const {
    Fit(data, MaxColorSets);
    // Sets beyond MaxColorSets are left out rather than growing the array.
    const std::size_t n = std::min<std::size_t>(sets.size(), MaxColorSets);
    for (std::size_t i = 0; i < n; ++i) {
        const ColorSet& set = sets[i];
        data[i] = {static_cast<float>(set.rampIndex), static_cast<float>(set.rampShift),
                   static_cast<float>(set.mainColors), static_cast<float>(set.shadeColors)};
    }
}

void ColorPalette::GetColorRampData(std::vector<eng::Vector4>& data) const {
    Fit(data, ColorRampCapacity);
    const std::size_t n = std::min<std::size_t>(ramps.size(), ColorRampCapacity);
    for (std::size_t i = 0; i < n; ++i) {
        const int count = static_cast<int>(ramps[i].colors.size());
        // The second component is the step between neighbouring colours when the ramp is spread
        // over 0 to 1: 5 colours give 1 / 4 = 0.25. The test for fewer than 2 avoids a division by
        // zero for a single colour.
        data[i] = {static_cast<float>(count), count < 2 ? 0.0f : 1.0f / static_cast<float>(count - 1), 0.0f,
                   0.0f};
    }
}

void ColorPalette::GetColorRampColors(std::vector<eng::Vector4>& data) const {
    Fit(data, static_cast<std::size_t>(ColorRampCapacity) * ColorCapacityPerColorRamp);
    const std::size_t n = std::min<std::size_t>(ramps.size(), ColorRampCapacity);
    for (std::size_t r = 0; r < n; ++r) {
        const std::vector<eng::Color>& colors = ramps[r].colors;
        // Without this limit a long ramp would write into the next ramp's block.
        const std::size_t m = std::min<std::size_t>(colors.size(), ColorCapacityPerColorRamp);
        for (std::size_t c = 0; c < m; ++c) {
            const eng::Color& color = colors[c];
            // Each ramp owns a block of ColorCapacityPerColorRamp entries: if that were 8, colour
            // 3 of ramp 2 would land at 2 * 8 + 3 = 19. Alpha is dropped and the fourth component
            // is 0.
            data[r * ColorCapacityPerColorRamp + c] = {eng::Mathf::GammaToLinearSpace(color.r),
                                                       eng::Mathf::GammaToLinearSpace(color.g),
                                                       eng::Mathf::GammaToLinearSpace(color.b), 0.0f};
        }
    }
}

}  // namespace vantrel
