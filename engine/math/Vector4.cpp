/*
 * Provides checked component access and text output for Vector4, with indexes passed through
 * CheckedIndex before a component is chosen.
 */
#include "engine/math/Vector4.h"
#include "engine/math/MathCheck.h"

#include <ostream>

namespace eng {

float& Vector4::operator[](int i) {
    i = CheckedIndex(i, 4, "Vector4 index out of range");
    // Returns a reference, so callers can write v[2] = 5 to set z.
    return i <= 0 ? x : (i == 1 ? y : (i == 2 ? z : w));
}

float Vector4::operator[](int i) const {
    i = CheckedIndex(i, 4, "Vector4 index out of range");
    return i <= 0 ? x : (i == 1 ? y : (i == 2 ? z : w));
}

std::ostream& operator<<(std::ostream& out, const Vector4& v) {
    return out << '(' << v.x << ", " << v.y << ", " << v.z << ", " << v.w << ')';
}

}  // namespace eng
