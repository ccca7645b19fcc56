/*
 * Exposes the mask's one setting to a field visitor.
 */
#include "engine/ui/Mask.h"

#include "engine/core/Reflection.h"

namespace eng {

void Mask::Fields(FieldVisitor& v) {
    v.Field("showMaskGraphic", showMaskGraphic);
}

}  // namespace eng
