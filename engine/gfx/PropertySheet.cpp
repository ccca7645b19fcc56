/*
 * Converts a stored value to the kind a reader asks for by testing the variant's alternatives in
 * turn. When none converts, the functions return false and leave out untouched, so the caller's
 * fallback applies.
 */
#include "engine/gfx/PropertySheet.h"

#include <cmath>

namespace eng {

bool PropertySheet::ToFloat(const Value& value, float& out) {
    if (const float* f = std::get_if<float>(&value)) {
        out = *f;
        return true;
    }
    if (const int* i = std::get_if<int>(&value)) {
        out = static_cast<float>(*i);
        return true;
    }
    return false;
}

bool PropertySheet::ToInt(const Value& value, int& out) {
    if (const int* i = std::get_if<int>(&value)) {
        out = *i;
        return true;
    }
    if (const float* f = std::get_if<float>(&value)) {
        // Truncation towards zero, saturated; NaN reads as 0.
        if (std::isnan(*f)) {
            out = 0;
        } else if (*f >= 2147483647.0f) {
            // The literal in the test rounds to 2147483648 as a float; the next float below it,
            // 2147483520, still fits an int and takes the plain cast.
            out = 2147483647;
        } else if (*f <= -2147483648.0f) {
            out = -2147483647 - 1;
        } else {
            out = static_cast<int>(*f);
        }
        return true;
    }
    return false;
}

bool PropertySheet::ToVector(const Value& value, Vector4& out) {
    if (const Vector4* v = std::get_if<Vector4>(&value)) {
        out = *v;
        return true;
    }
    if (const Color* c = std::get_if<Color>(&value)) {
        out = {c->r, c->g, c->b, c->a};
        return true;
    }
    float f = 0.0f;
    // ToFloat accepts both scalar kinds, so an int 3 becomes (3, 0, 0, 0).
    if (ToFloat(value, f)) {
        out = {f, 0.0f, 0.0f, 0.0f};
        return true;
    }
    return false;
}

}  // namespace eng
