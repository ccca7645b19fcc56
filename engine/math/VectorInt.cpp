/*
 * Provides checked component access and text output for the integer vectors. In both types
 * CheckedIndex runs before a component is chosen, and the non-const operator returns a reference
 * that callers can assign through.
 */
#include "engine/math/VectorInt.h"
#include "engine/math/MathCheck.h"

#include <ostream>

namespace eng {

int& Vector2Int::operator[](int i) {
    i = CheckedIndex(i, 2, "Vector2Int index out of range");
    return i <= 0 ? x : y;
}

int Vector2Int::operator[](int i) const {
    i = CheckedIndex(i, 2, "Vector2Int index out of range");
    return i <= 0 ? x : y;
}

int& Vector3Int::operator[](int i) {
    i = CheckedIndex(i, 3, "Vector3Int index out of range");
    // The last branch covers index 2, the largest that remains once CheckedIndex has clamped i.
    return i <= 0 ? x : (i == 1 ? y : z);
}

int Vector3Int::operator[](int i) const {
    i = CheckedIndex(i, 3, "Vector3Int index out of range");
    return i <= 0 ? x : (i == 1 ? y : z);
}

std::ostream& operator<<(std::ostream& out, const Vector2Int& v) {
    return out << '(' << v.x << ", " << v.y << ')';
}

std::ostream& operator<<(std::ostream& out, const Vector3Int& v) {
    return out << '(' << v.x << ", " << v.y << ", " << v.z << ')';
}

}  // namespace eng
