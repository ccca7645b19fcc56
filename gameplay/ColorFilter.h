#pragma once
// The colour filter of a render volume: the picture is multiplied by it, so white leaves the picture as it
// is and black hides it. The boss's and the credits' fades step it. This build draws the filter with the
// volume profile's vignette override spread over the whole picture (start -1) as a black veil whose opacity
// is one minus the filter's grey level; for the grey filters the fades use, that is the same picture as the
// multiply. A white filter switches the override off, so it never covers another volume's vignette (the
// screen fade's).

#include "engine/math/Color.h"

namespace eng {
class Volume;
}
namespace vantrel {
class Vignette;
}

namespace ColorFilter {

// The volume's profile carries the filter (a vignette override); false without a volume or profile.
bool Has(const eng::Volume* volume);
// The filter's colour; white when the volume has no filter or it is off.
eng::Color Get(const eng::Volume* volume);
// Sets the filter (its grey level is the mean of red, green and blue, clamped to 0-1); nothing without one.
void Set(eng::Volume* volume, const eng::Color& color);
// Makes a vignette override carry a filter: every parameter that shapes it overridden, the veil off.
void Prepare(vantrel::Vignette& vignette);

}  // namespace ColorFilter
