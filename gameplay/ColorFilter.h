#pragma once
// The colour filter of a render volume: the colour grading multiplies the picture by it, so white leaves the
// picture as it is and black hides it. The boss's and the credits' fades step it. A white filter releases the
// override, so the volume then leaves the filter of the volumes below it (the world's look) as it is.

#include "engine/math/Color.h"

namespace eng {
class Volume;
}
namespace vantrel {
class ColorAdjustments;
}

namespace ColorFilter {

// The volume's profile carries the filter (colour adjustments); false without a volume or profile.
bool Has(const eng::Volume* volume);
// The filter's colour; white when the volume has no filter or it is released.
eng::Color Get(const eng::Volume* volume);
// Sets the filter, each channel clamped to 0-1; nothing without one.
void Set(eng::Volume* volume, const eng::Color& color);
// Makes colour adjustments carry only a filter: every other parameter released, the filter white (released).
void Prepare(vantrel::ColorAdjustments& adjustments);

}  // namespace ColorFilter
