/*
 * Prints a ray as text, its origin followed by its direction.
 */
#include "engine/math/Ray.h"

#include <ostream>

namespace eng {

std::ostream& operator<<(std::ostream& out, const Ray& ray) {
    return out << "Origin: " << ray.origin << ", Dir: " << ray.direction;
}

}  // namespace eng
