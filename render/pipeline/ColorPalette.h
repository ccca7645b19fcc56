#pragma once
// The colour palette asset ("Vantrel/Palette"): colour ramps and the colour sets that index into them,
// uploaded to the shaders as three vector arrays (set data, ramp data, ramp colours in linear space).

#include "engine/core/Object.h"
#include "engine/math/Color.h"
#include "engine/math/Vector4.h"

#include <string>
#include <vector>

namespace vantrel {

class ColorPalette : public eng::Object {
public:
    static constexpr int ColorRampCapacity = 64;
    static constexpr int ColorCapacityPerColorRamp = 15;
    static constexpr int MainColorsMin = 1;
    static constexpr int MainColorsMax = 8;
    static constexpr int ShadeColorsMin = 0;
    static constexpr int ShadeColorsMax = 7;
    static constexpr int MaxColorSets = 256;

    struct ColorRamp {
        std::string name = "New Color Ramp";
        // Authored in gamma space; at most the first 15 are uploaded.
        std::vector<eng::Color> colors{eng::Color(0, 0, 0, 1), eng::Color(1, 1, 1, 1)};
    };
    // The editor's gradient preview of a set; the run time never reads it.
    struct Gradient {
        std::vector<eng::Color> keys;
    };
    struct ColorSet {
        std::string name = "New Color Set";
        Gradient preview;
        int rampIndex = 0;
        int rampShift = 0;
        int mainColors = 3;
        int shadeColors = 1;
    };

    std::string name = "Palette";
    std::string GetName() const override { return name; }

    // At most ColorRampCapacity ramps and MaxColorSets sets are uploaded.
    std::vector<ColorRamp> ramps;
    std::vector<ColorSet> sets;
    // Set when the palette is edited; cleared once the upload arrays are rebuilt from it.
    bool hasChanged = false;

    // Each replaces `data` by a zeroed array of the right length when its length is wrong, then writes the
    // entries of the palette's sets / ramps / ramp colours (entries it does not write keep their values).
    void GetColorSetData(std::vector<eng::Vector4>& data) const;   // 256: (ramp, shift, main, shade)
    void GetColorRampData(std::vector<eng::Vector4>& data) const;  // 64: (count, 1 / (count - 1) or 0, 0, 0)
    void GetColorRampColors(std::vector<eng::Vector4>& data) const;  // 960: linear (r, g, b, 0)
};

}  // namespace vantrel
