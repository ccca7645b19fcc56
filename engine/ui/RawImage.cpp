/*
 * Exposes the texture and its shown part to a field visitor.
 */
#include "engine/ui/RawImage.h"

#include "engine/core/Reflection.h"
#include "engine/gfx/Texture.h"

namespace eng {

void RawImage::Fields(FieldVisitor& v) {
    Graphic::Fields(v);
    v.Field("texture", texture);
    // Passed as x, y, width, height, then rebuilt.
    Vector4 r{uvRect.x, uvRect.y, uvRect.width, uvRect.height};
    v.Field("uvRect", r);
    uvRect = Rect(r.x, r.y, r.z, r.w);
}

}  // namespace eng
