#pragma once
// The water look of one area, as fractions 0-1, published to the water shader as one four-float vector
// (dirtiness, opaqueness, temperature, 0). The area progression writes dirtiness as the area is cleaned.

#include "engine/core/Reflection.h"
#include "engine/math/Vector4.h"

struct AreaWaterSettings {
    float dirtiness = 0.0f;
    float opaqueness = 0.0f;
    float temperature = 1.0f;

    eng::Vector4 ToVector() const { return {dirtiness, opaqueness, temperature, 0.0f}; }

    void Fields(eng::FieldVisitor& v) {
        v.Field("dirtiness", dirtiness);
        v.Field("opaqueness", opaqueness);
        v.Field("temperature", temperature);
    }
};
